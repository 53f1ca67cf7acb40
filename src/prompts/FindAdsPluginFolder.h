#pragma once

#include "engine/Component.h"

namespace prompts {

/// A component of the ad test scene with no fields and no behaviour at run time.
class FindAdsPluginFolder : public engine::Component {};

}  // namespace prompts
