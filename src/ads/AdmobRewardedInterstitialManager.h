#pragma once

#include "gameplay/GenericSingletonClass.h"

namespace ads {

/// An app-lifetime singleton shell; it takes part in no behaviour.
class AdmobRewardedInterstitialManager
    : public gameplay::GenericSingletonClass<AdmobRewardedInterstitialManager> {
  private:
    /// Nothing reads or writes it.
    [[maybe_unused]] bool hasGaveReward = false;
};

}  // namespace ads
