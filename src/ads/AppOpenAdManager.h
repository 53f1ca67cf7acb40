#pragma once

namespace ads {

/// An empty shell kept with the ad controller; it takes part in no behaviour.
class AppOpenAdManager {};

}  // namespace ads
