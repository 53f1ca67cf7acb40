/*
 * Connects the ad controller's static hooks to handlers that log, open the rating dialog or read
 * remote configuration. Awake settles which object is the registered one and keeps it across scene
 * loads. OnEnable and OnDisable add and remove the same handlers, so hook calls arrive only
 * between the two. The rating path goes from promptReviewDialog through OpenRateDialog to
 * RateDialogOpener, and the remote path ends in dummyDefaultRemoteValue.
 */
#include "prompts/PluginCallbacksTest.h"

#include <cmath>
#include <exception>
#include <string>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/serialization/JsonError.h"
#include "prompts/RateDialogOpener.h"

namespace prompts {
namespace {

using ads::AdController;

/// `value` truncated toward zero; throws platform::RemoteValueError when that is not an int.
int TruncatedInt(const std::string& key, double value) {
    // Truncating before the range test means the fraction never decides the outcome: 2147483647.9
    // becomes 2147483647 and passes, 2147483648.0 is refused, and -2.9 becomes -2.
    const double whole = std::trunc(value);
    // Both bounds are exact doubles; NaN fails both tests.
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
        throw platform::RemoteValueError("the value of remote key \"" +
                                         engine::serial::Excerpt(key) +
                                         "\" does not fit an int: give it a whole number from "
                                         "-2147483648 to 2147483647");
    }
    // Converting a double outside the int range is undefined behaviour in C++, so this cast relies
    // on the test above.
    return static_cast<int>(whole);
}

}  // namespace

engine::Ref<PluginCallbacksTest> PluginCallbacksTest::Instance() {
    // The error is only logged; callers still get the empty reference and have to test it before
    // use.
    if (!instance) {
        engine::Log::Error(
            "PluginCallbacksTest instance is null: put a PluginCallbacksTest component in a "
            "scene before asking for it");
    }
    return instance;
}

void PluginCallbacksTest::Describe(engine::TypeRegistry::Builder<PluginCallbacksTest>& t) {
    t.Field("dummyRemoteKey", &PluginCallbacksTest::dummyRemoteKey)
        .Field("dummyDefaultRemoteValue", &PluginCallbacksTest::dummyDefaultRemoteValue)
        .Method<&PluginCallbacksTest::EarnedReward>("EarnedReward")
        .Method<&PluginCallbacksTest::NoRewardedVideo>("NoRewardedVideo")
        .Method<&PluginCallbacksTest::CancelRewardedAd>("CancelRewardedAd")
        .Method<&PluginCallbacksTest::promptReviewDialog>("promptReviewDialog");
}

void PluginCallbacksTest::Awake() {
    // The comparison with `this` lets the registered object pass. A duplicate returns early, so it
    // neither replaces `instance` nor is marked to survive scene loads.
    if (instance && instance.Get() != this) {
        engine().Destroy(gameObject());
        return;
    }
    instance = GetRef<PluginCallbacksTest>();
    engine().DontDestroyOnLoad(gameObject());
}

// Keep this list and the one in OnDisable in step: a handler added here but not removed there
// would stay on its hook while the component is disabled.
void PluginCallbacksTest::OnEnable() {
    AdController::SubscribeGaveRewardMethod(
        AdController::rewardedVideoWatched::Bind<&PluginCallbacksTest::EarnedReward>(this, Life()));
    AdController::SubscribeNoRewardedVideoMethod(
        AdController::NoRewardedAd::Bind<&PluginCallbacksTest::NoRewardedVideo>(this, Life()));
    AdController::SubscribeCancelRewardedAdMethod(
        AdController::cancelRewardedAd::Bind<&PluginCallbacksTest::CancelRewardedAd>(this, Life()));
    AdController::SubscribeReviewDialogMethod(
        AdController::reviewDialog::Bind<&PluginCallbacksTest::promptReviewDialog>(this, Life()));
    AdController::SubscribeOnFirebaseRemoteConfigSuccess(
        AdController::FirebaseRemoteConfig::Bind<&PluginCallbacksTest::OnRemoteDataFetched>(
            this, Life()));
}

void PluginCallbacksTest::OnDisable() {
    // A delegate is identified by its target and operation, so these remove the ones added.
    AdController::UnsubscribeGaveRewardMethod(
        AdController::rewardedVideoWatched::Bind<&PluginCallbacksTest::EarnedReward>(this));
    AdController::UnsubscribeNoRewardedVideoMethod(
        AdController::NoRewardedAd::Bind<&PluginCallbacksTest::NoRewardedVideo>(this));
    AdController::UnsubscribeCancelRewardedAdMethod(
        AdController::cancelRewardedAd::Bind<&PluginCallbacksTest::CancelRewardedAd>(this));
    AdController::UnsubscribeReviewDialogMethod(
        AdController::reviewDialog::Bind<&PluginCallbacksTest::promptReviewDialog>(this));
    AdController::UnsubscribeOnFirebaseRemoteConfigSuccess(
        AdController::FirebaseRemoteConfig::Bind<&PluginCallbacksTest::OnRemoteDataFetched>(this));
}

void PluginCallbacksTest::EarnedReward() {
    engine::Log::Info("========== Earned Reward =================");
}

void PluginCallbacksTest::NoRewardedVideo() {
    engine::Log::Info(
        "=========================================================== No "
        "Rewards===========================================================");
}

void PluginCallbacksTest::CancelRewardedAd() {
    engine::Log::Info("========== Cancel Reward =================");
}

void PluginCallbacksTest::promptReviewDialog() {
    // RateDialogOpener::Open tests the same condition again, so the dialog stays closed for a
    // player who has rated even when Open is called from elsewhere.
    if (!adpolicy::AdConstants::shouldDisplayRateMenu()) {
        return;
    }
    OpenRateDialog();
}

void PluginCallbacksTest::OpenRateDialog() {
    RateDialogOpener::Open(engine());
}

void PluginCallbacksTest::OnRemoteDataFetched(const platform::RemoteValueList& /*fetchValue*/) {
    engine::Log::Info("==============> Firebase Data Fetched => User Side <==============");
    // The service lookup is inside the try as well, so its failure is logged like a bad value
    // instead of travelling back into the code that raised the hook.
    try {
        const platform::RemoteValueList values =
            engine().services().Require<platform::RemoteConfigService>().AllValues();
        // With dummyRemoteKey "speed_level", the keys "speed" and "level" both match and the one
        // visited later wins, while "speed_level_2" does not match. An empty dummyRemoteKey
        // matches no key that has any characters.
        for (const auto& [key, value] : values) {
            // The configured text contains the key, not the other way round.
            if (dummyRemoteKey.find(key) != std::string::npos) {
                // The assignment happens only after both the conversion to a number and the range
                // check have succeeded, so a throwing value leaves the field as it was.
                dummyDefaultRemoteValue = TruncatedInt(key, value.DoubleValue());
            }
        }
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("Error Occur: ") + e.what());
    }
}

}  // namespace prompts
