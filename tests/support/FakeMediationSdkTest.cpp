/*
 * Tests the fake mediation SDK itself, since other tests rely on how it delivers notifications.
 * Listeners append a tagged line to one shared list, so a single comparison shows who was called,
 * with what and in which order. The cases cover routing by format and event, unsubscribing in the
 * middle of a fire, and readiness with a call armed to fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FakeMediationSdk.h"

namespace {

using platform::AdFormat;
using platform::AdInfoEvent;
using ::testing::ElementsAre;

// A component-like listener: its identity is (target, method), as the ad controller's is.
struct Listener {
    // Points to the fixture's list, shared by both listeners, so the order between them is
    // visible.
    std::vector<std::string>* seen = nullptr;
    std::string tag;
    void OnAdInfo(const std::string& adUnit, const platform::AdInfo& info) {
        seen->push_back(tag + ":" + adUnit + ":" + info.networkName);
    }
    void OnLoadFailed(const std::string& adUnit, const platform::MediationError& error) {
        seen->push_back(tag + ":" + adUnit + ":" + platform::ToString(error.code));
    }
};

class FakeMediationSdkTest : public ::testing::Test {
  protected:
    // Builds a new delegate on each call. Unsubscribing with a second one works because delegates
    // compare by target and method, not by object.
    static platform::AdInfoHandler OnAdInfo(Listener& l) {
        return platform::AdInfoHandler::Bind<&Listener::OnAdInfo>(&l);
    }
    fakes::FakeMediationSdk sdk;
    std::vector<std::string> seen;
    Listener first{&seen, "first"};
    Listener second{&seen, "second"};
};

TEST_F(FakeMediationSdkTest, FireReachesOnlyThatFormatAndEventInSubscriptionOrder) {
    // Four ad-info subscriptions that differ in listener, format or event, so a fire sent to the
    // wrong list would add a line to seen.
    sdk.SubscribeAdInfoEvent(AdFormat::Interstitial, AdInfoEvent::Loaded, OnAdInfo(first));
    sdk.SubscribeAdInfoEvent(AdFormat::Interstitial, AdInfoEvent::Loaded, OnAdInfo(second));
    sdk.SubscribeAdInfoEvent(AdFormat::Rewarded, AdInfoEvent::Loaded, OnAdInfo(first));
    sdk.SubscribeAdInfoEvent(AdFormat::Interstitial, AdInfoEvent::Hidden, OnAdInfo(first));
    sdk.SubscribeLoadFailed(AdFormat::Interstitial,
                            platform::AdLoadFailedHandler::Bind<&Listener::OnLoadFailed>(&second));

    platform::AdInfo info;
    info.networkName = "NetA";
    sdk.FireLoaded(AdFormat::Interstitial, "inter", info);
    sdk.FireLoadFailed(AdFormat::Interstitial, "inter", {platform::MediationErrorCode::NoFill, ""});
    sdk.FireLoadFailed(AdFormat::Rewarded, "reward", {});  // nobody listens

    EXPECT_THAT(seen, ElementsAre("first:inter:NetA", "second:inter:NetA", "second:inter:NoFill"));
    // Two Loaded, one Hidden and one load-failed subscription make 4; the Rewarded one is left
    // out.
    EXPECT_EQ(sdk.TotalSubscriberCount(AdFormat::Interstitial), 4);
    EXPECT_THAT(sdk.calls.LinesOf("SubscribeAdInfoEvent"),
                ElementsAre("SubscribeAdInfoEvent(Interstitial, Loaded)",
                            "SubscribeAdInfoEvent(Interstitial, Loaded)",
                            "SubscribeAdInfoEvent(Rewarded, Loaded)",
                            "SubscribeAdInfoEvent(Interstitial, Hidden)"));
}

TEST_F(FakeMediationSdkTest, UnsubscribeDuringAFireTakesEffectFromTheNextFire) {
    // A handler that unsubscribes `first` while the fire runs, before `first`'s turn.
    auto remover = platform::AdInfoHandler::Lambda([&](const std::string&, const auto&) {
        sdk.UnsubscribeAdInfoEvent(AdFormat::Banner, AdInfoEvent::Loaded, OnAdInfo(first));
    });
    // The remover must be subscribed first, because handlers run in subscription order and it has
    // to act before first is reached.
    sdk.SubscribeAdInfoEvent(AdFormat::Banner, AdInfoEvent::Loaded, remover);
    sdk.SubscribeAdInfoEvent(AdFormat::Banner, AdInfoEvent::Loaded, OnAdInfo(first));
    // The same method on another target is another delegate: `second` stays.
    sdk.SubscribeAdInfoEvent(AdFormat::Banner, AdInfoEvent::Loaded, OnAdInfo(second));

    // This fire still calls first, already removed by then, and second; the next calls second
    // alone. In the second fire the remover finds nothing left to remove.
    sdk.FireLoaded(AdFormat::Banner, "banner");
    sdk.FireLoaded(AdFormat::Banner, "banner");

    EXPECT_THAT(seen, ElementsAre("first:banner:", "second:banner:", "second:banner:"));
    // Unsubscribing what is not subscribed changes nothing.
    sdk.UnsubscribeAdInfoEvent(AdFormat::Banner, AdInfoEvent::Loaded, OnAdInfo(first));
    // The two that remain are the remover and second.
    EXPECT_EQ(sdk.SubscriberCount(AdFormat::Banner, AdInfoEvent::Loaded), 2);
}

TEST_F(FakeMediationSdkTest, ReadyAnswersPerFormatAndArmedCallThrowsAfterRecording) {
    // Only Rewarded is set, so the other two formats show the default answer of false.
    sdk.SetReady(AdFormat::Rewarded, true);
    EXPECT_TRUE(sdk.IsRewardedAdReady("reward"));
    EXPECT_FALSE(sdk.IsInterstitialReady("inter"));
    EXPECT_FALSE(sdk.IsAppOpenAdReady("open"));

    // Armed for one call: the first load throws, the second goes through. Both appear in the
    // record below, which shows that the line is written before the exception is thrown.
    sdk.calls.ThrowOn("LoadInterstitial", "network stack crashed", 1);
    EXPECT_THROW(sdk.LoadInterstitial("inter"), std::runtime_error);
    sdk.LoadInterstitial("inter");
    sdk.ShowRewardedAd("reward", "reward_test", std::nullopt);
    EXPECT_THAT(
        sdk.calls.Lines(),
        ElementsAre("IsRewardedAdReady(reward)", "IsInterstitialReady(inter)",
                    "IsAppOpenAdReady(open)", "LoadInterstitial(inter)", "LoadInterstitial(inter)",
                    "ShowRewardedAd(reward, reward_test, none)"));
}

}  // namespace
