#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"
#include "platform/RemoteConfigService.h"

namespace prompts {

/// The sample listener of the ad controller: while enabled, it has a handler on five of the
/// controller's static hooks (reward granted, no rewarded ad, reward cancelled, review dialog
/// requested, remote configuration fetched). It logs the reward outcomes, opens the star rating
/// dialog when the controller's rate-prompt hook asks, and reads one remote value into a field.
///
/// At most one per process: the first one created registers itself as `instance` and survives
/// scene loads; a later one destroys its own object at creation. Main thread only.
class PluginCallbacksTest : public engine::Component {
  public:
    /// The registered sample; none before the first is created and once it is destroyed.
    static inline engine::Ref<PluginCallbacksTest> instance;

    /// Text searched for remote-configuration keys: a key that occurs in it is read.
    std::string dummyRemoteKey;
    /// Receives the value of a matching remote key, truncated toward zero.
    int dummyDefaultRemoteValue = 0;

    /// `instance`; when none is registered, logs an error saying so and returns none.
    static engine::Ref<PluginCallbacksTest> Instance();

    static void Describe(engine::TypeRegistry::Builder<PluginCallbacksTest>& t);

    /// On gaveRewardMethod: logs that the reward was earned.
    void EarnedReward();
    /// On noRewardedVideoMethod: logs that no rewarded ad was there.
    void NoRewardedVideo();
    /// On cancelRewardedAdMethod: logs that the reward was cancelled.
    void CancelRewardedAd();
    /// On reviewDialogMethod: opens the star rating dialog, unless the player has rated the app
    /// (AdConstants::shouldDisplayRateMenu).
    void promptReviewDialog();
    /// On onFirebaseRemoteConfigSuccess: walks every value the RemoteConfigService holds now
    /// (`fetchValue` is not used) and stores, for each key that occurs in dummyRemoteKey, its
    /// value as a number truncated toward zero in dummyDefaultRemoteValue; a later match
    /// overwrites an earlier one. Any error (a value that is not a number or does not fit an
    /// int, no remote-configuration service) ends the walk with the error line "Error Occur: "
    /// and its message, and keeps what was stored before.
    void OnRemoteDataFetched(const platform::RemoteValueList& fetchValue);

  protected:
    void Awake() override;
    /// Adds the five handlers to the controller's hooks; OnDisable removes the same five.
    void OnEnable() override;
    void OnDisable() override;

  private:
    /// The star rating dialog's opener (RATE_KEY has already been checked): logs "Rate event
    /// called", puts the dialog in the scene and takes the MREC view off the screen.
    void OpenRateDialog();
};

}  // namespace prompts
