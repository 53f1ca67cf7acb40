#pragma once

#include "platform/MediationSdk.h"

namespace ads {

/// Subscribes or unsubscribes handlers of the mediation SDK, so that a format attaches and
/// detaches its handlers from one list, in the same order.
class SdkEventBinding {
  public:
    /// `sdk` outlives this; `attach`: subscribe, else unsubscribe.
    SdkEventBinding(platform::MediationSdk& sdk, bool attach) : sdk_(sdk), attach_(attach) {}

    void AdInfo(platform::AdFormat format, platform::AdInfoEvent event,
                const platform::AdInfoHandler& handler) const {
        attach_ ? sdk_.SubscribeAdInfoEvent(format, event, handler)
                : sdk_.UnsubscribeAdInfoEvent(format, event, handler);
    }
    void LoadFailed(platform::AdFormat format, const platform::AdLoadFailedHandler& handler) const {
        attach_ ? sdk_.SubscribeLoadFailed(format, handler)
                : sdk_.UnsubscribeLoadFailed(format, handler);
    }
    void DisplayFailed(platform::AdFormat format,
                       const platform::AdDisplayFailedHandler& handler) const {
        attach_ ? sdk_.SubscribeDisplayFailed(format, handler)
                : sdk_.UnsubscribeDisplayFailed(format, handler);
    }
    void RewardReceived(const platform::AdRewardHandler& handler) const {
        attach_ ? sdk_.SubscribeRewardReceived(handler) : sdk_.UnsubscribeRewardReceived(handler);
    }

  private:
    platform::MediationSdk& sdk_;
    bool attach_;
};

}  // namespace ads
