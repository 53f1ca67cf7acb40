// The ad layer's invariants, each shown catching a planted break: a fake SDK behind the recorder,
// and handlers that stand for the controller, changing a planted controller state as the
// controller would (or, for the break, would not).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/AdLayerState.h"
#include "app/AdInvariants.h"
#include "app/AdTimeline.h"
#include "app/RecordingMediationSdk.h"
#include "support/EngineFixture.h"
#include "support/FakeMediationSdk.h"

namespace {

using app::AdInvariants;
using platform::AdFormat;
using platform::AdInfoEvent;
using Rule = AdInvariants::Rule;

const std::string kUnit = "unit";
const platform::MediationError kNoFill{platform::MediationErrorCode::NoFill, "none"};

class AdInvariantsTest : public testing_support::EngineFixture {
  protected:
    AdInvariantsTest() {
        state.interstitialDelaySeconds = 5.0;
        state.rewardedDelaySeconds = 2.0;
    }

    ads::AdLayerState::Format& Planted(AdFormat format) { return state.of(format); }

    /// A handler, subscribed through the recorder as the controller's are, that runs `act`.
    void On(AdFormat format, AdInfoEvent event, std::function<void()> act) {
        layer.SubscribeAdInfoEvent(
            format, event,
            platform::AdInfoHandler::Lambda(
                [act](const std::string&, const platform::AdInfo&) { act(); }));
    }
    void OnLoadFailed(AdFormat format, std::function<void()> act) {
        layer.SubscribeLoadFailed(
            format, platform::AdLoadFailedHandler::Lambda(
                        [act](const std::string&, const platform::MediationError&) { act(); }));
    }
    void OnDisplayFailed(AdFormat format, std::function<void()> act) {
        layer.SubscribeDisplayFailed(format,
                                     platform::AdDisplayFailedHandler::Lambda(
                                         [act](const std::string&, const platform::MediationError&,
                                               const platform::AdInfo&) { act(); }));
    }

    /// The SDK reports its start, which the controller notes.
    void StartSdk() {
        layer.SubscribeSdkInitialized(platform::SdkInitializedHandler::Lambda(
            [this](const platform::MediationSdkConfiguration&) { state.sdkInitialized = true; }));
        sdk.FireSdkInitialized();
    }

    /// A full-screen show as the controller makes it: the sound off (but for an app-open ad),
    /// the screen taken, the show begun, then the show call.
    void Show(AdFormat format) {
        if (format != AdFormat::AppOpen) {
            checks.GameSound(false);
        } else {
            state.adWasShowing = true;
        }
        state.screenTaken = true;
        Planted(format).showing = true;
        ++Planted(format).showSerial;
        Planted(format).lastReport = clock_.RealSeconds();
        switch (format) {
            case AdFormat::Interstitial:
                layer.ShowInterstitial(kUnit, "LevelComplete", std::nullopt);
                break;
            case AdFormat::Rewarded:
                layer.ShowRewardedAd(kUnit, "Reward", std::nullopt);
                break;
            default:
                layer.ShowAppOpenAd(kUnit, std::nullopt, std::nullopt);
                break;
        }
    }

    /// The end of a full-screen show as the controller makes it at a close.
    void EndShow(AdFormat format, bool closed) {
        Planted(format).showing = false;
        state.screenTaken = false;
        if (format != AdFormat::AppOpen) {
            checks.GameSound(true);
            state.adWasShowing = state.adWasShowing || closed;
        }
    }

    /// The controller's close handlers for the full-screen formats, sound ones.
    void HandleCloses() {
        for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
            On(format, AdInfoEvent::Hidden, [this, format] { EndShow(format, true); });
            OnDisplayFailed(format, [this, format] { EndShow(format, false); });
        }
    }

    void EndFrame(double seconds = kFrame) {
        Frame(seconds);
        checks.EndFrame();
    }
    void RunFor(double seconds) {
        for (double t = 0.0; t < seconds; t += 0.25) {
            EndFrame(0.25);
        }
    }

    std::vector<Rule> Broken() const {
        std::vector<Rule> rules;
        for (const AdInvariants::Violation& v : checks.violations()) {
            rules.push_back(v.rule);
        }
        return rules;
    }

    fakes::FakeMediationSdk sdk;
    ads::AdLayerState state;
    bool controllerExists = true;
    app::AdTimeline timeline{engine().time()};
    AdInvariants checks{engine().time(), timeline, [this]() -> std::optional<ads::AdLayerState> {
                            if (!controllerExists) {
                                return std::nullopt;
                            }
                            return state;
                        }};
    app::RecordingMediationSdk layer{sdk, timeline, &checks};
};

// --- One load in flight ----------------------------------------------------------------------

TEST_F(AdInvariantsTest, ASecondLoadWhileTheControllersFlagIsSetIsCaughtPerFullScreenFormat) {
    struct Case {
        AdFormat format;
        std::function<void(platform::MediationSdk&)> load;
    };
    const Case cases[] = {
        {AdFormat::Interstitial, [](platform::MediationSdk& s) { s.LoadInterstitial(kUnit); }},
        {AdFormat::Rewarded, [](platform::MediationSdk& s) { s.LoadRewardedAd(kUnit); }},
        {AdFormat::AppOpen, [](platform::MediationSdk& s) { s.LoadAppOpenAd(kUnit); }},
    };
    StartSdk();
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::ToString(c.format));
        const std::size_t before = checks.violationCount();
        // The controller answers its load: the flag is cleared by the loaded handler.
        On(c.format, AdInfoEvent::Loaded, [this, c] { Planted(c.format).loadInFlight = false; });
        Planted(c.format).loadInFlight = true;
        c.load(layer);
        sdk.FireLoaded(c.format, kUnit);
        // A sound load after the answer: nothing is broken.
        Planted(c.format).loadInFlight = true;
        c.load(layer);
        EXPECT_EQ(checks.violationCount(), before);
        // The planted break: a load that does not wait for the one in flight.
        c.load(layer);
        ASSERT_EQ(checks.violationCount(), before + 1);
        EXPECT_EQ(checks.violations().back().rule, Rule::OneLoadInFlight);
        EXPECT_EQ(checks.violations().back().format, c.format);
        Planted(c.format).loadInFlight = false;
        EndFrame();
    }
}

TEST_F(AdInvariantsTest, TheWatchdogsReleaseEndsTheLoadInFlight) {
    StartSdk();
    Planted(AdFormat::Rewarded).loadInFlight = true;
    layer.LoadRewardedAd(kUnit);
    // The watchdog clears the flag after its minute of game time; the next load is sound.
    RunFor(AdInvariants::kLoadWatchdogSeconds - 1.0);
    Planted(AdFormat::Rewarded).loadInFlight = false;
    EndFrame();
    Planted(AdFormat::Rewarded).loadInFlight = true;
    layer.LoadRewardedAd(kUnit);
    EXPECT_TRUE(Broken().empty());
    // A load without an answer that the controller releases and loads again in one step.
    RunFor(AdInvariants::kLoadWatchdogSeconds);
    layer.LoadRewardedAd(kUnit);
    EXPECT_EQ(std::count(Broken().begin(), Broken().end(), Rule::OneLoadInFlight), 0);
    // An app-open load made without its handlers keeps no flag: each request loads.
    Planted(AdFormat::AppOpen).loadInFlight = false;
    layer.LoadAppOpenAd(kUnit);
    layer.LoadAppOpenAd(kUnit);
    EXPECT_EQ(std::count(Broken().begin(), Broken().end(), Rule::OneLoadInFlight), 0);
}

// --- Sound and time scale --------------------------------------------------------------------

TEST_F(AdInvariantsTest, AnAdThatEndsWithTheSoundOffOrTheTimeScaleChangedIsCaught) {
    StartSdk();
    RunFor(6.0);
    // A close handler that forgets the sound (the planted break), for the interstitial.
    On(AdFormat::Interstitial, AdInfoEvent::Hidden, [this] {
        Planted(AdFormat::Interstitial).showing = false;
        state.screenTaken = false;
    });
    Show(AdFormat::Interstitial);
    EndFrame();
    sdk.FireHidden(AdFormat::Interstitial, kUnit);
    EXPECT_EQ(Broken(), std::vector<Rule>{Rule::SoundAndTimeRestored});

    // A rewarded ad under which the time scale was set to 0 and left there.
    HandleCloses();
    checks.GameSound(true);
    Show(AdFormat::Rewarded);
    engine().time().SetTimeScale(0.0f);
    sdk.FireHidden(AdFormat::Rewarded, kUnit);
    EXPECT_EQ(Broken(),
              (std::vector<Rule>{Rule::SoundAndTimeRestored, Rule::SoundAndTimeRestored}));
    engine().time().SetTimeScale(1.0f);

    // Sound ones: the rewarded ad's close turns the sound back on; an app-open ad leaves it.
    RunFor(3.0);
    Show(AdFormat::Rewarded);
    sdk.FireHidden(AdFormat::Rewarded, kUnit);
    RunFor(1.0);
    state.adWasShowing = false;
    EndFrame();
    Show(AdFormat::AppOpen);
    sdk.FireHidden(AdFormat::AppOpen, kUnit);
    EXPECT_EQ(Broken().size(), 2u);
}

TEST_F(AdInvariantsTest, TheLostCloseGuardsReleaseMustGiveTheSoundBackToo) {
    StartSdk();
    RunFor(6.0);
    Show(AdFormat::Interstitial);
    // The controller releases the show (a sequence, not a notification) but leaves the sound.
    RunFor(2.0);
    Planted(AdFormat::Interstitial).showing = false;
    state.screenTaken = false;
    EndFrame();
    EXPECT_EQ(Broken(), std::vector<Rule>{Rule::SoundAndTimeRestored});
}

// --- Reward decisions ------------------------------------------------------------------------

TEST_F(AdInvariantsTest, ASecondRewardDecisionForOneShowIsCaught) {
    StartSdk();
    HandleCloses();
    RunFor(3.0);
    // A show that fails to display is never decided.
    Show(AdFormat::Rewarded);
    sdk.FireDisplayFailed(AdFormat::Rewarded, kUnit, kNoFill);
    RunFor(3.0);
    Show(AdFormat::Rewarded);
    sdk.FireHidden(AdFormat::Rewarded, kUnit);
    checks.RewardDecided(true);
    EXPECT_TRUE(Broken().empty());
    // The planted break: a repeated close decides again.
    checks.RewardDecided(false);
    EXPECT_EQ(Broken(), std::vector<Rule>{Rule::OneRewardDecision});
}

// --- App-open after another ad ---------------------------------------------------------------

TEST_F(AdInvariantsTest, AnAppOpenAdOnTheFirstAttemptAfterAnotherFullScreenAdIsCaught) {
    struct Case {
        const char* name;
        /// The close sets the layer's skip flag.
        bool closeSetsFlag;
        /// An app-open attempt consumes the flag before the app-open ad shows.
        bool attemptConsumes;
        bool broken;
    };
    const Case cases[] = {
        {"the attempt after the close skips, the next shows", true, true, false},
        {"the close forgets the flag", false, false, true},
        {"the show path does not consume the flag", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state = ads::AdLayerState{};
        AdInvariants fresh{engine().time(), timeline,
                           [this] { return std::optional<ads::AdLayerState>(state); }};
        app::RecordingMediationSdk through{sdk, timeline, &fresh};
        const platform::SdkInitializedHandler started = platform::SdkInitializedHandler::Lambda(
            [](const platform::MediationSdkConfiguration&) {});
        through.SubscribeSdkInitialized(started);
        sdk.FireSdkInitialized();
        const platform::AdInfoHandler close = platform::AdInfoHandler::Lambda(
            [this, &fresh, c](const std::string&, const platform::AdInfo&) {
                Planted(AdFormat::Interstitial).showing = false;
                fresh.GameSound(true);
                state.adWasShowing = c.closeSetsFlag;
            });
        through.SubscribeAdInfoEvent(AdFormat::Interstitial, AdInfoEvent::Hidden, close);
        Frames(60);
        fresh.GameSound(false);
        Planted(AdFormat::Interstitial).showing = true;
        ++Planted(AdFormat::Interstitial).showSerial;
        through.ShowInterstitial(kUnit, "LevelComplete", std::nullopt);
        sdk.FireHidden(AdFormat::Interstitial, kUnit);
        fresh.EndFrame();
        if (c.attemptConsumes) {
            state.adWasShowing = false;
            fresh.EndFrame();
        }
        // The attempt that shows sets the flag before its show call.
        state.adWasShowing = true;
        through.ShowAppOpenAd(kUnit, std::nullopt, std::nullopt);
        std::vector<Rule> rules;
        for (const AdInvariants::Violation& v : fresh.violations()) {
            rules.push_back(v.rule);
        }
        EXPECT_EQ(rules,
                  c.broken ? std::vector<Rule>{Rule::NoAppOpenRightAfterAd} : std::vector<Rule>{});
        through.UnsubscribeAdInfoEvent(AdFormat::Interstitial, AdInfoEvent::Hidden, close);
        through.UnsubscribeSdkInitialized(started);
    }
}

// --- One full-screen ad ----------------------------------------------------------------------

TEST_F(AdInvariantsTest, AFullScreenShowOverAnotherIsCaughtUntilTheOtherHasEnded) {
    StartSdk();
    HandleCloses();
    RunFor(6.0);
    Show(AdFormat::Rewarded);
    // The planted break: an interstitial show while the rewarded ad is up.
    Show(AdFormat::Interstitial);
    ASSERT_EQ(Broken(), std::vector<Rule>{Rule::OneFullScreenAd});
    EXPECT_NE(checks.violations()[0].text.find("while the Rewarded ad is on screen"),
              std::string::npos);
    sdk.FireHidden(AdFormat::Interstitial, kUnit);
    sdk.FireHidden(AdFormat::Rewarded, kUnit);
    // Once both have ended (and an app-open attempt has skipped), an app-open ad may show.
    state.adWasShowing = false;
    EndFrame();
    Show(AdFormat::AppOpen);
    EXPECT_EQ(Broken().size(), 1u);
}

// --- Pacing ----------------------------------------------------------------------------------

TEST_F(AdInvariantsTest, AShowSoonerThanItsDelayAfterTheStartOrTheLastCloseIsCaught) {
    struct Case {
        AdFormat format;
        double delay;
    };
    for (const Case& c : {Case{AdFormat::Interstitial, 5.0}, Case{AdFormat::Rewarded, 2.0}}) {
        SCOPED_TRACE(platform::ToString(c.format));
        const std::size_t before = checks.violationCount();
        HandleCloses();
        StartSdk();
        // Too soon after the SDK's start.
        RunFor(c.delay - 1.0);
        Show(c.format);
        sdk.FireHidden(c.format, kUnit);
        ASSERT_EQ(checks.violationCount(), before + 1);
        EXPECT_EQ(checks.violations().back().rule, Rule::PacingKept);
        // Exactly the delay after the close: sound.
        RunFor(c.delay);
        Show(c.format);
        sdk.FireHidden(c.format, kUnit);
        EXPECT_EQ(checks.violationCount(), before + 1);
        // Too soon after the close.
        RunFor(c.delay / 2.0);
        Show(c.format);
        sdk.FireHidden(c.format, kUnit);
        EXPECT_EQ(checks.violationCount(), before + 2);
        RunFor(c.delay);
    }
}

TEST_F(AdInvariantsTest, TheAppOpenShowHasNoPacing) {
    StartSdk();
    HandleCloses();
    Show(AdFormat::AppOpen);
    sdk.FireHidden(AdFormat::AppOpen, kUnit);
    state.adWasShowing = false;
    EndFrame();
    Show(AdFormat::AppOpen);
    EXPECT_TRUE(Broken().empty());
}

// --- Loads before the SDK's start ------------------------------------------------------------

TEST_F(AdInvariantsTest, InterstitialRewardedAndBannerLoadsBeforeTheSdksStartAreCaught) {
    struct Case {
        const char* name;
        std::function<void(platform::MediationSdk&)> call;
        bool broken;
    };
    const Case cases[] = {
        {"interstitial", [](platform::MediationSdk& s) { s.LoadInterstitial(kUnit); }, true},
        {"rewarded", [](platform::MediationSdk& s) { s.LoadRewardedAd(kUnit); }, true},
        {"banner load", [](platform::MediationSdk& s) { s.LoadBanner(kUnit); }, true},
        {"banner creation",
         [](platform::MediationSdk& s) {
             s.CreateBanner(kUnit, platform::BannerPosition::TopLeft);
         },
         true},
        // The app-open show path loads with no test at all.
        {"app-open", [](platform::MediationSdk& s) { s.LoadAppOpenAd(kUnit); }, false},
        {"MREC creation",
         [](platform::MediationSdk& s) { s.CreateMRec(kUnit, platform::BannerPosition::TopLeft); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = checks.violationCount();
        c.call(layer);
        ASSERT_EQ(checks.violationCount(), before + (c.broken ? 1 : 0));
        if (c.broken) {
            EXPECT_EQ(checks.violations().back().rule, Rule::NoLoadBeforeSdk);
        }
    }
    StartSdk();
    const std::size_t before = checks.violationCount();
    for (const Case& c : cases) {
        c.call(layer);
        EndFrame();
    }
    EXPECT_EQ(checks.violationCount(), before);
}

// --- Main thread -----------------------------------------------------------------------------

TEST_F(AdInvariantsTest, ANotificationDeliveredOnAWorkerThreadIsCaughtAndMarkedInTheTimeline) {
    StartSdk();
    On(AdFormat::Interstitial, AdInfoEvent::Loaded, [] {});
    sdk.FireLoaded(AdFormat::Interstitial, kUnit);
    EXPECT_TRUE(Broken().empty());
    std::thread worker([this] { sdk.FireLoaded(AdFormat::Interstitial, kUnit); });
    worker.join();
    EXPECT_EQ(Broken(), std::vector<Rule>{Rule::MainThreadDelivery});
    const std::vector<app::AdTimelineEntry> entries = timeline.Entries(AdFormat::Interstitial);
    ASSERT_FALSE(entries.empty());
    EXPECT_FALSE(entries.back().mainThread);
    EXPECT_NE(entries.back().Line().find(", worker, notification Interstitial: Loaded"),
              std::string::npos)
        << entries.back().Line();
}

// --- The hidden banner -----------------------------------------------------------------------

TEST_F(AdInvariantsTest, AHiddenBannerPutUpByARefreshIsCaughtButItsFirstLoadMayShowIt) {
    StartSdk();
    int results = 0;
    // The controller's loaded handler, planted to put the banner up at every load result.
    On(AdFormat::Banner, AdInfoEvent::Loaded, [this, &results] {
        ++results;
        layer.ShowBanner(kUnit);
    });
    layer.CreateBanner(kUnit, platform::BannerPosition::BottomCenter);
    // The first load result may show it (the banner set to show on its first load).
    sdk.FireLoaded(AdFormat::Banner, kUnit);
    EXPECT_TRUE(Broken().empty());
    // Shown by the game: a refresh that calls show again changes nothing visible.
    sdk.FireLoaded(AdFormat::Banner, kUnit);
    EXPECT_TRUE(Broken().empty());
    // Hidden by the game, then a refresh puts it up.
    layer.HideBanner(kUnit);
    sdk.FireLoaded(AdFormat::Banner, kUnit);
    EXPECT_EQ(Broken(), std::vector<Rule>{Rule::HiddenBannerStaysHidden});
    EXPECT_EQ(results, 3);
}

// --- No dead format --------------------------------------------------------------------------

TEST_F(AdInvariantsTest, AFlagOrAShowOrTheScreenLeftTakenByALostNotificationIsCaughtOnce) {
    StartSdk();
    // A load whose answer is lost and whose flag nothing releases.
    Planted(AdFormat::Interstitial).loadInFlight = true;
    layer.LoadInterstitial(kUnit);
    RunFor(AdInvariants::kLoadWatchdogSeconds + 2.0);
    EXPECT_EQ(Broken(), std::vector<Rule>{Rule::NoDeadFormat});
    RunFor(10.0);
    EXPECT_EQ(Broken().size(), 1u);
    Planted(AdFormat::Interstitial).loadInFlight = false;

    // A show whose close is lost and that nothing releases.
    Show(AdFormat::Rewarded);
    RunFor(AdInvariants::kLostCloseSeconds + 2.0);
    EXPECT_EQ(Broken(), (std::vector<Rule>{Rule::NoDeadFormat, Rule::NoDeadFormat}));
    // The screen left taken by a show that ended without giving it back.
    Planted(AdFormat::Rewarded).showing = false;
    checks.GameSound(true);
    EndFrame();
    EndFrame();
    EXPECT_EQ(Broken(),
              (std::vector<Rule>{Rule::NoDeadFormat, Rule::NoDeadFormat, Rule::NoDeadFormat}));
    ASSERT_EQ(checks.violations().size(), 3u);
    EXPECT_EQ(checks.violations()[2].format, std::nullopt);
}

TEST_F(AdInvariantsTest, AShowWithNotificationsWithinTheGuardTimeIsNotDead) {
    StartSdk();
    RunFor(6.0);
    Show(AdFormat::Interstitial);
    for (int i = 0; i < 3; ++i) {
        RunFor(AdInvariants::kLostCloseSeconds / 2.0);
        Planted(AdFormat::Interstitial).lastReport = clock_.RealSeconds();
    }
    EXPECT_TRUE(Broken().empty());
}

// --- Reports ---------------------------------------------------------------------------------

TEST_F(AdInvariantsTest, AViolationCarriesTheTwentyTimelineEntriesAroundItAndIsCounted) {
    StartSdk();
    for (int i = 0; i < 30; ++i) {
        layer.SetBannerWidth(kUnit, static_cast<float>(i));
    }
    Planted(AdFormat::Interstitial).loadInFlight = true;
    layer.LoadInterstitial(kUnit);
    layer.LoadInterstitial(kUnit);
    std::vector<AdInvariants::Violation> found = checks.violations();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0].contextComplete);
    for (int i = 0; i < 30; ++i) {
        layer.SetBannerWidth(kUnit, static_cast<float>(100 + i));
    }
    checks.EndFrame();
    found = checks.violations();
    ASSERT_TRUE(found[0].contextComplete);
    ASSERT_EQ(found[0].context.size(), 20u);
    EXPECT_NE(found[0].context[8].find("LoadInterstitial"), std::string::npos);
    EXPECT_NE(found[0].context[9].find("LoadInterstitial"), std::string::npos);
    EXPECT_NE(found[0].context[19].find("SetBannerWidth 109"), std::string::npos);
    EXPECT_EQ(checks.SummaryLine(), "invariants: 1 violation (OneLoadInFlight 1)");
}

TEST_F(AdInvariantsTest, ACleanRunSaysSoInOneLine) {
    StartSdk();
    EndFrame();
    EXPECT_EQ(checks.SummaryLine(), "invariants: 0 violations");
}

}  // namespace
