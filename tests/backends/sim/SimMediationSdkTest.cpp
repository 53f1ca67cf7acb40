/*
 * Checks the simulated mediation SDK from outside: initialisation, load outcomes, full-screen
 * shows, refreshing views, loss of network, threads and the call record. A typical test sets rates
 * and times, builds a simulator, makes a call, and then advances simulated time to just before and
 * just after the moment an answer is due. Notifications are delivered by a frame and not inside
 * the call that causes them, which is why many checks expect silence first and run Frame or RunFor
 * next. Loops reuse one fixture, so `heard` has to be cleared between cases.
 */
#include "backends/sim/SimMediationSdk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "backends/sim/SimMediationSdkFixture.h"
#include "support/FakeDeviceInfo.h"

namespace {

using nlohmann::ordered_json;
using platform::AdFormat;
using platform::AdInfo;
using platform::AdInfoEvent;
using platform::MediationErrorCode;
using platform::sim::MediationSettings;
using platform::sim::RewardOrder;
using platform::sim::SimMediationSdk;

using testing_support::sim_mediation::Heard;
using testing_support::sim_mediation::kEvents;
using testing_support::sim_mediation::kFormats;
using testing_support::sim_mediation::kFullScreen;

// Adds nothing to the fixture but a suite name. The network and concurrency suites below derive
// from it and so get the same helpers.
class SimMediationSdkTest : public testing_support::sim_mediation::SimMediationSdkFixture {};

TEST_F(SimMediationSdkTest, InitialisationCompletesOnceAfterItsDelay) {
    for (double delay : {0.0, 0.5, 3.0}) {
        // A delay of 0 is included because the answer must still wait for a later frame rather
        // than arrive inside InitializeSdk.
        mediation.initializationSeconds = delay;
        mediation.countryCode = "DE";
        auto sdk = Make();
        std::vector<platform::MediationSdkConfiguration> answers;
        sdk->SubscribeSdkInitialized(platform::SdkInitializedHandler::Lambda(
            [&](const platform::MediationSdkConfiguration& c) { answers.push_back(c); }));
        sdk->InitializeSdk();
        // The second call comes while the first is pending. It must not produce a second answer,
        // which the count of 1 below checks.
        sdk->InitializeSdk();
        // Loads asked before the notification fail; they never wait for it.
        sdk->LoadInterstitial("inter");
        EXPECT_TRUE(answers.empty()) << delay;
        if (delay > 0.0) {
            // The two steps bracket the due time: for a delay of 3.0 the clock stops at 2.95 with
            // no answer, then reaches 3.05 with one. A delay of 0 skips the first step, as nothing
            // lies before it.
            RunFor(delay - 0.05);
            EXPECT_TRUE(answers.empty()) << delay;
            EXPECT_FALSE(sdk->IsInitialized());
        }
        RunFor(0.1);
        ASSERT_EQ(answers.size(), 1u) << delay;
        EXPECT_EQ(answers[0].countryCode, "DE");
        EXPECT_TRUE(sdk->IsInitialized());
        // A subscriber after the fact is not called, and nothing comes twice.
        int late = 0;
        sdk->SubscribeSdkInitialized(platform::SdkInitializedHandler::Lambda(
            [&](const platform::MediationSdkConfiguration&) { ++late; }));
        // Runs for longer than another full delay, so an answer started by the duplicate
        // InitializeSdk or by the late subscription would show up here.
        RunFor(delay + 3.0);
        EXPECT_EQ(answers.size(), 1u);
        EXPECT_EQ(late, 0);
        ASSERT_FALSE(heard.empty());
        // This is the answer to the load asked before initialisation was done. It is the first
        // entry because no other ad request was made.
        EXPECT_EQ(heard.front().what, "LoadFailed Interstitial");
        EXPECT_EQ(heard.front().code, MediationErrorCode::SdkNotInitialized);
        heard.clear();
    }
}

TEST_F(SimMediationSdkTest, LoadsAnswerWithinTheLatencyRangeAsConfigured) {
    struct Case {
        double fillRate;
        double loadErrorRate;
        const char* loadErrorCode;
        std::string expected;
        MediationErrorCode code;
    };
    // The last two rows fix the precedence: a load error wins over the fill rate. With a fill rate
    // of 0 and an error rate of 1, the answer is the configured NetworkTimeout and not NoFill.
    const Case cases[] = {
        {1.0, 0.0, "NetworkError", "Loaded", MediationErrorCode::Unspecified},
        {0.0, 0.0, "NetworkError", "LoadFailed", MediationErrorCode::NoFill},
        {1.0, 1.0, "NoNetwork", "LoadFailed", MediationErrorCode::NoNetwork},
        {0.0, 1.0, "NetworkTimeout", "LoadFailed", MediationErrorCode::NetworkTimeout},
    };
    for (const Case& c : cases) {
        // MRec is left out because the Load helper would send it to LoadBanner.
        for (AdFormat format :
             {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
            Unit(format).fillRate = c.fillRate;
            Unit(format).loadErrorRate = c.loadErrorRate;
            Unit(format).loadErrorCode = c.loadErrorCode;
            Unit(format).loadLatencyMinSeconds = 1.0;
            Unit(format).loadLatencyMaxSeconds = 2.0;
            auto sdk = MakeInitialized();
            if (format == AdFormat::Banner) {
                // A banner has to exist before it can be loaded. It is created hidden and so asks
                // for nothing itself, which leaves the explicit Load as the one request.
                sdk->CreateBanner("unit", platform::BannerPosition::BottomCenter);
            }
            heard.clear();
            Load(*sdk, format, "unit");
            // With a latency between 1 and 2 s, nothing may arrive by 0.95 s, and the answer must
            // be there by 0.95 + 1.1 = 2.05 s.
            RunFor(0.95);
            EXPECT_TRUE(heard.empty()) << c.expected << " " << ToString(format);
            RunFor(1.1);
            ASSERT_EQ(heard.size(), 1u) << ToString(format);
            EXPECT_EQ(heard[0].what, c.expected + " " + ToString(format));
            EXPECT_EQ(heard[0].code, c.code);
            if (format != AdFormat::Banner) {
                // After a failed load no ad may be ready. Banners are skipped because Ready covers
                // full-screen formats alone.
                EXPECT_EQ(Ready(*sdk, format, "unit"), c.expected == "Loaded");
            }
        }
    }
}

TEST_F(SimMediationSdkTest, OutcomesDependOnlyOnTheSeed) {
    Unit(AdFormat::Interstitial).fillRate = 0.5;
    Unit(AdFormat::Interstitial).loadErrorRate = 0.2;
    Unit(AdFormat::Interstitial).loadErrorCode = "NoNetwork";
    // Each run builds a new simulator from the seed and turns 60 loads into a string with one
    // letter per load, so two runs can be compared as a whole.
    const auto run = [&](std::uint64_t seed) {
        heard.clear();
        auto sdk = MakeInitialized(seed);
        std::string outcomes;
        for (int i = 0; i < 60; ++i) {
            LoadAndWait(*sdk, AdFormat::Interstitial, "inter");
            // LoadAndWait has let the answer arrive, so the last entry belongs to the load just
            // made. Anything that is neither a fill, a NoFill nor the configured NoNetwork becomes
            // '?', which the last check rejects.
            outcomes += heard.back().what == "Loaded Interstitial"           ? 'L'
                        : heard.back().code == MediationErrorCode::NoFill    ? 'F'
                        : heard.back().code == MediationErrorCode::NoNetwork ? 'E'
                                                                             : '?';
        }
        return outcomes;
    };
    const std::string first = run(5);
    // The same seed must give the same 60 letters on a fresh simulator, and a different seed must
    // change at least one of them.
    EXPECT_EQ(run(5), first);
    EXPECT_NE(run(6), first);
    // Every outcome occurs at these rates, and nothing else does.
    EXPECT_NE(first.find('L'), std::string::npos) << first;
    EXPECT_NE(first.find('F'), std::string::npos) << first;
    EXPECT_NE(first.find('E'), std::string::npos) << first;
    EXPECT_EQ(first.find('?'), std::string::npos) << first;
}

TEST_F(SimMediationSdkTest, ShownFullScreenAdReportsAndClosesAfterItsDuration) {
    for (AdFormat format : kFullScreen) {
        Unit(format).showSeconds = 4.0;
        Unit(format).networkName = "NetB";
        Unit(format).revenue = 0.0125;
        Unit(format).revenuePrecision = "exact";
        auto sdk = MakeInitialized();
        LoadAndWait(*sdk, format, "fs");
        ASSERT_TRUE(Ready(*sdk, format, "fs"));
        heard.clear();

        Show(*sdk, format, "fs", "LevelComplete");
        EXPECT_TRUE(heard.empty()) << "notifications never arrive inside the call";
        EXPECT_FALSE(Ready(*sdk, format, "fs")) << "the shown ad is used up";
        // The ad counts as on screen as soon as Show returns, one frame before its Displayed
        // notification is delivered.
        const auto onScreen = sdk->AdOnScreen();
        ASSERT_TRUE(onScreen);
        EXPECT_EQ(onScreen->format, format);
        EXPECT_EQ(onScreen->adUnit, "fs");
        EXPECT_EQ(onScreen->networkName, "NetB");
        Frame();
        const std::string name = ToString(format);
        // A single frame delivers both, with Displayed ahead of RevenuePaid. The indexes into
        // `heard` below rely on this order.
        ASSERT_EQ(Said(), (std::vector<std::string>{"Displayed " + name, "RevenuePaid " + name}));
        const AdInfo& paid = heard[1].info;
        EXPECT_EQ(paid.adUnitIdentifier, "fs");
        EXPECT_EQ(paid.format, name);
        EXPECT_EQ(paid.networkName, "NetB");
        EXPECT_EQ(paid.revenue, 0.0125);
        EXPECT_EQ(paid.revenuePrecision, "exact");
        EXPECT_EQ(paid.placement, "LevelComplete");

        // The ad lasts 4 s. After 2 s about 2 s are left, with 0.05 s allowed for the frame steps;
        // at 3.9 s nothing new has been heard; at 4.1 s the ad is gone.
        RunFor(2.0);
        ASSERT_TRUE(sdk->AdOnScreen());
        EXPECT_NEAR(sdk->AdOnScreen()->secondsLeft, 2.0, 0.05);
        RunFor(1.9);
        EXPECT_EQ(heard.size(), 2u);
        RunFor(0.2);
        EXPECT_FALSE(sdk->AdOnScreen());
        const std::string closing = format == AdFormat::Rewarded ? "Reward" : "Hidden " + name;
        // At least 3, not exactly 3, because a rewarded ad adds both a reward and a Hidden. The
        // first of the two is checked here, and the next test covers their order.
        ASSERT_GE(heard.size(), 3u);
        EXPECT_EQ(heard[2].what, closing);
        heard.clear();
    }
}

TEST_F(SimMediationSdkTest, RewardAndHiddenComeInTheConfiguredOrder) {
    struct Case {
        const char* order;
        double closesEarlyRate;
        bool userCloses;
        std::vector<std::string> expected;
        // Seconds from the show to the close. This is the full 10 s, the 3 s of an early exit, or
        // the 1 s after which the test closes the ad itself.
        double closedAfter;
    };
    const std::string hidden = "Hidden Rewarded";
    // The order setting changes which notifications come and in what sequence, not when the ad
    // leaves the screen. Even with HiddenMissing, AdOnScreen must be empty afterwards.
    const Case cases[] = {
        {"RewardBeforeHidden", 0.0, false, {"Reward", hidden}, 10.0},
        {"RewardAfterHidden", 0.0, false, {hidden, "Reward"}, 10.0},
        {"HiddenMissing", 0.0, false, {"Reward"}, 10.0},
        {"RewardTwice", 0.0, false, {"Reward", "Reward", hidden}, 10.0},
        {"HiddenTwice", 0.0, false, {"Reward", hidden, hidden}, 10.0},
        // A user who leaves early earns nothing, whatever the order.
        {"RewardBeforeHidden", 1.0, false, {hidden}, 3.0},
        {"RewardAfterHidden", 1.0, false, {hidden}, 3.0},
        {"RewardBeforeHidden", 0.0, true, {hidden}, 1.0},
    };
    for (const Case& c : cases) {
        Unit(AdFormat::Rewarded).rewardOrder = c.order;
        Unit(AdFormat::Rewarded).closesEarlyRate = c.closesEarlyRate;
        Unit(AdFormat::Rewarded).closesEarlySeconds = 3.0;
        Unit(AdFormat::Rewarded).showSeconds = 10.0;
        auto sdk = MakeInitialized();
        LoadAndWait(*sdk, AdFormat::Rewarded, "rw");
        Show(*sdk, AdFormat::Rewarded, "rw");
        Frame();
        // Drops Displayed and RevenuePaid, so what remains to compare is the closing sequence.
        heard.clear();
        if (c.userCloses) {
            RunFor(c.closedAfter);
            EXPECT_TRUE(heard.empty()) << c.order;
            // Closes the ad at 1 s of its 10. Like other notifications, Hidden waits for the next
            // frame.
            sdk->CloseShownAd();
            Frame();
        } else {
            // Brackets the closing time: for a 10 s show, silence at 9.9 s and the whole sequence
            // by 10.1 s.
            RunFor(c.closedAfter - 0.1);
            EXPECT_TRUE(heard.empty()) << c.order;
            RunFor(0.2);
        }
        EXPECT_EQ(Said(), c.expected) << c.order << " early " << c.closesEarlyRate;
        EXPECT_FALSE(sdk->AdOnScreen()) << c.order;
        // Nothing more comes later.
        RunFor(15.0);
        EXPECT_EQ(Said(), c.expected) << c.order;
        heard.clear();
    }
}

TEST_F(SimMediationSdkTest, ShowsThatCannotHappenReportADisplayFailure) {
    struct Case {
        const char* name;
        bool initialise;
        bool load;
        bool anotherOnScreen;
        double displayErrorRate;
        MediationErrorCode code;
        // Whether the interstitial can still be shown after the failure. A show refused because
        // another ad is up leaves the loaded ad in place, while a failed display uses it up.
        bool readyAfter;
    };
    const Case cases[] = {
        {"not initialised", false, false, false, 0.0, MediationErrorCode::SdkNotInitialized, false},
        {"nothing loaded", true, false, false, 0.0, MediationErrorCode::AdNotReady, false},
        {"another on screen", true, true, true, 0.0, MediationErrorCode::AdAlreadyShowing, true},
        {"network fails", true, true, false, 1.0, MediationErrorCode::NoNetwork, false},
    };
    for (const Case& c : cases) {
        Unit(AdFormat::Interstitial).displayErrorRate = c.displayErrorRate;
        Unit(AdFormat::Interstitial).displayErrorCode = "NoNetwork";
        // The app-open ad is the one that blocks the screen, so its own show must succeed.
        Unit(AdFormat::AppOpen).displayErrorRate = 0.0;
        auto sdk = c.initialise ? MakeInitialized() : Make();
        if (c.load) {
            LoadAndWait(*sdk, AdFormat::Interstitial, "inter");
        }
        if (c.anotherOnScreen) {
            LoadAndWait(*sdk, AdFormat::AppOpen, "open");
            Show(*sdk, AdFormat::AppOpen, "open");
        }
        // Delivers what the preparation raised, such as the app-open ad's Displayed, so that the
        // clear below removes it and heard[0] is the failure under test.
        Frame();
        heard.clear();
        Show(*sdk, AdFormat::Interstitial, "inter", "Menu");
        EXPECT_TRUE(heard.empty()) << c.name;
        Frame();
        ASSERT_FALSE(heard.empty()) << c.name;
        EXPECT_EQ(heard[0].what, "DisplayFailed Interstitial") << c.name;
        EXPECT_EQ(heard[0].code, c.code) << c.name;
        // The placement given to Show must come back with the failure, even where no ad was loaded
        // to take details from.
        EXPECT_EQ(heard[0].info.placement, "Menu") << c.name;
        EXPECT_EQ(Ready(*sdk, AdFormat::Interstitial, "inter"), c.readyAfter) << c.name;
        // In the blocked case the app-open ad is rightly still on screen, so an empty screen is
        // expected in the other cases alone.
        if (!c.anotherOnScreen) {
            EXPECT_FALSE(sdk->AdOnScreen()) << c.name;
        }
        heard.clear();
    }
}

TEST_F(SimMediationSdkTest, ViewsRefreshOnlyWhileOnScreen) {
    for (AdFormat format : {AdFormat::Banner, AdFormat::MRec}) {
        // A refresh of 10 s and a fixed latency of 1 s make every later time in this test
        // computable. The interval counts from the previous answer: loaded at 1 s, asked again at
        // 11 s, loaded at 12 s.
        Unit(format).refreshSeconds = 10.0;
        Unit(format).loadLatencyMinSeconds = 1.0;
        Unit(format).loadLatencyMaxSeconds = 1.0;
        auto sdk = MakeInitialized();
        const std::string name = ToString(format);
        if (format == AdFormat::Banner) {
            sdk->CreateBanner("view", platform::BannerPosition::BottomCenter);
        } else {
            sdk->CreateMRec("view", platform::BannerPosition::Centered);
        }
        const auto show = [&] {
            format == AdFormat::Banner ? sdk->ShowBanner("view") : sdk->ShowMRec("view");
        };
        const auto hide = [&] {
            format == AdFormat::Banner ? sdk->HideBanner("view") : sdk->HideMRec("view");
        };
        // Created hidden, it asks for nothing.
        RunFor(60.0);
        EXPECT_TRUE(heard.empty()) << name;

        // On screen without an ad, it loads one and pays for the impression; then it refreshes.
        show();
        RunFor(1.1);
        EXPECT_EQ(Said(), (std::vector<std::string>{"Loaded " + name, "RevenuePaid " + name}));
        ASSERT_EQ(sdk->VisibleViews().size(), 1u);
        EXPECT_EQ(sdk->VisibleViews()[0].networkName, "SandboxNetwork");
        heard.clear();
        RunFor(25.0);  // Loads at 12 s and 23 s after the show.
        EXPECT_EQ(Said(), (std::vector<std::string>{"Loaded " + name, "RevenuePaid " + name,
                                                    "Loaded " + name, "RevenuePaid " + name}));
        heard.clear();

        hide();
        EXPECT_TRUE(sdk->VisibleViews().empty());
        RunFor(60.0);
        EXPECT_TRUE(heard.empty()) << name << ": a hidden view makes no requests";

        // Shown again with its ad, which was already paid for: the refresh resumes.
        show();
        // The resumed refresh waits its full 10 s and then 1 s for the load, so 11.1 s holds
        // exactly one new ad. A second payment for the old ad would appear as an extra RevenuePaid
        // ahead of it.
        RunFor(11.1);
        EXPECT_EQ(Said(), (std::vector<std::string>{"Loaded " + name, "RevenuePaid " + name}));
        heard.clear();
        hide();
    }
}

TEST_F(SimMediationSdkTest, HiddenBannerAnswersItsLoadAndPaysWhenShown) {
    auto sdk = MakeInitialized();
    // Loading a view that was never created is refused with InvalidAdUnit by the next frame,
    // without waiting for a load latency.
    sdk->LoadBanner("never-created");
    Frame();
    ASSERT_EQ(Said(), (std::vector<std::string>{"LoadFailed Banner"}));
    EXPECT_EQ(heard[0].code, MediationErrorCode::InvalidAdUnit);
    heard.clear();

    // The width is set before the banner exists and the colour after. Both must reach the view
    // description checked at the end.
    sdk->SetBannerWidth("banner", 320.0f);
    sdk->CreateBanner("banner", platform::BannerPosition::TopCenter);
    sdk->SetBannerBackgroundColor("banner", platform::AdColor{0.0f, 0.0f, 0.0f, 1.0f});
    sdk->LoadBanner("banner");
    RunFor(Unit(AdFormat::Banner).loadLatencyMaxSeconds + 0.1);
    EXPECT_EQ(Said(), (std::vector<std::string>{"Loaded Banner"}));
    // While hidden, the loaded banner neither refreshes nor pays, so the count stays at 1 even
    // after 100 s.
    RunFor(100.0);
    EXPECT_EQ(heard.size(), 1u);
    sdk->ShowBanner("banner");
    // Showing the banner makes the impression payable, but the notification still waits for the
    // next frame.
    EXPECT_EQ(heard.size(), 1u);
    Frame();
    EXPECT_EQ(Said(), (std::vector<std::string>{"Loaded Banner", "RevenuePaid Banner"}));
    // What a window needs to draw it.
    const auto views = sdk->VisibleViews();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].position, platform::BannerPosition::TopCenter);
    EXPECT_EQ(views[0].widthPixels, 320.0f);
    EXPECT_EQ(views[0].background, (platform::AdColor{0.0f, 0.0f, 0.0f, 1.0f}));
}

// --- The device's network ------------------------------------------------------------------

class SimMediationSdkNetworkTest : public SimMediationSdkTest {
  protected:
    // Takes effect for simulators that were given `&phone`. They see the change while running, so
    // a test can cut the network in the middle of a load.
    void SetOnline(bool online) {
        phone.reachability = online ? platform::NetworkReachability::ReachableViaCarrierDataNetwork
                                    : platform::NetworkReachability::NotReachable;
    }
    /// Shows the view of `format` (creating it first when asked) or loads the full-screen ad.
    void Request(SimMediationSdk& sdk, AdFormat format, bool create) {
        // `create` matters for views alone and is true on the first request for a unit; later
        // requests show the view that already exists.
        if (format == AdFormat::Banner) {
            if (create) {
                sdk.CreateBanner("unit", platform::BannerPosition::BottomCenter);
            }
            sdk.ShowBanner("unit");
        } else if (format == AdFormat::MRec) {
            if (create) {
                sdk.CreateMRec("unit", platform::BannerPosition::Centered);
            }
            sdk.ShowMRec("unit");
        } else {
            Load(sdk, format, "unit");
        }
    }
    void Hide(SimMediationSdk& sdk, AdFormat format) {
        // For view formats alone: anything other than Banner is treated as an MRec, so callers
        // check IsView first or loop over views.
        format == AdFormat::Banner ? sdk.HideBanner("unit") : sdk.HideMRec("unit");
    }
    static bool IsView(AdFormat format) {
        return format == AdFormat::Banner || format == AdFormat::MRec;
    }

    // Simulators are handed a pointer to this, so it must live as long as they do. As a fixture
    // member it outlasts the simulators held in test bodies.
    fakes::FakeDeviceInfo phone;
};

TEST_F(SimMediationSdkNetworkTest, OfflineEveryLoadFailsWithNoNetworkAndFillsAgainOnceOnline) {
    for (AdFormat format : kFormats) {
        SCOPED_TRACE(ToString(format));
        heard.clear();
        const std::string name = ToString(format);
        Unit(format).loadLatencyMinSeconds = 1.0;
        Unit(format).loadLatencyMaxSeconds = 1.0;
        SetOnline(false);
        // Initialisation completes without a network. Otherwise the load below would report
        // SdkNotInitialized in place of NoNetwork.
        auto sdk = MakeInitialized(11, &phone);

        Request(*sdk, format, /*create=*/true);
        RunFor(1.1);
        ASSERT_EQ(Said(), std::vector<std::string>{"LoadFailed " + name});
        EXPECT_EQ(heard[0].code, MediationErrorCode::NoNetwork);
        if (IsView(format)) {
            // The view itself is on screen although its load failed. An empty network name is how
            // it tells that it holds no ad.
            ASSERT_EQ(sdk->VisibleViews().size(), 1u);
            EXPECT_TRUE(sdk->VisibleViews()[0].networkName.empty()) << "no ad on the view";
            // Hidden so that the request made online is a new show, which starts a load at once
            // rather than at the next refresh.
            Hide(*sdk, format);
        } else {
            EXPECT_FALSE(Ready(*sdk, format, "unit"));
        }
        heard.clear();

        SetOnline(true);
        Request(*sdk, format, /*create=*/false);
        RunFor(1.1);
        // A view is already on screen when its ad arrives and pays straight away. A full-screen ad
        // is merely ready and pays when shown.
        if (IsView(format)) {
            EXPECT_EQ(Said(), (std::vector<std::string>{"Loaded " + name, "RevenuePaid " + name}));
        } else {
            EXPECT_EQ(Said(), std::vector<std::string>{"Loaded " + name});
            EXPECT_TRUE(Ready(*sdk, format, "unit"));
        }
    }
}

TEST_F(SimMediationSdkNetworkTest, ALoadUnderWayWhenTheNetworkGoesFailsAtItsAnswer) {
    for (AdFormat format : kFormats) {
        SCOPED_TRACE(ToString(format));
        heard.clear();
        Unit(format).loadLatencyMinSeconds = 2.0;
        Unit(format).loadLatencyMaxSeconds = 2.0;
        SetOnline(true);
        auto sdk = MakeInitialized(11, &phone);
        Request(*sdk, format, /*create=*/true);
        // The load is asked online at 0 s, the network goes at 1 s, and the answer is due at 2 s.
        // NoNetwork at 2.1 s shows that reachability counts when the load answers, not just when
        // it starts.
        RunFor(1.0);
        SetOnline(false);
        RunFor(1.1);
        ASSERT_EQ(Said(), std::vector<std::string>{std::string("LoadFailed ") + ToString(format)});
        EXPECT_EQ(heard[0].code, MediationErrorCode::NoNetwork);
    }
}

TEST_F(SimMediationSdkNetworkTest, ViewOnScreenKeepsItsAdOfflineAndNothingPaysUntilOnline) {
    for (AdFormat format : {AdFormat::Banner, AdFormat::MRec}) {
        SCOPED_TRACE(ToString(format));
        heard.clear();
        const std::string name = ToString(format);
        Unit(format).refreshSeconds = 10.0;
        Unit(format).loadLatencyMinSeconds = 1.0;
        Unit(format).loadLatencyMaxSeconds = 1.0;
        SetOnline(true);
        auto sdk = MakeInitialized(11, &phone);
        Request(*sdk, format, /*create=*/true);
        RunFor(1.1);
        ASSERT_EQ(Said(), (std::vector<std::string>{"Loaded " + name, "RevenuePaid " + name}));
        heard.clear();

        // Each refresh while offline fails; the ad on screen stays and pays nothing.
        SetOnline(false);
        // The first ad came at 1 s, so refreshes answer at 12 s and 23 s, and the clock now
        // reaches about 26.1 s. That gives two failures, and shows that a failed refresh still
        // schedules the next one.
        RunFor(25.0);
        EXPECT_EQ(Said(), (std::vector<std::string>{"LoadFailed " + name, "LoadFailed " + name}));
        ASSERT_EQ(sdk->VisibleViews().size(), 1u);
        EXPECT_EQ(sdk->VisibleViews()[0].networkName, "SandboxNetwork");
        heard.clear();

        SetOnline(true);
        // After the failure at 23 s the next request goes out at 33 s and answers at 34 s. Running
        // on from 26.1 s to 37.1 s takes in that one ad.
        RunFor(11.0);
        EXPECT_EQ(Said(), (std::vector<std::string>{"Loaded " + name, "RevenuePaid " + name}));
        heard.clear();

        // An ad loaded while hidden and shown offline is paid for at its first show online.
        Hide(*sdk, format);
        // The Banner format goes on alone here, since this part needs a load asked for while the
        // view is hidden and uses LoadBanner for it.
        if (format == AdFormat::Banner) {
            sdk->LoadBanner("unit");
            RunFor(1.1);
            ASSERT_EQ(Said(), std::vector<std::string>{"Loaded Banner"});
            heard.clear();
            SetOnline(false);
            Request(*sdk, format, /*create=*/false);
            // Far shorter than the refresh interval, so a refresh cannot add a notification, and a
            // payment made offline would stand out.
            RunFor(0.5);
            EXPECT_TRUE(heard.empty()) << testing::PrintToString(Said());
            Hide(*sdk, format);
            SetOnline(true);
            Request(*sdk, format, /*create=*/false);
            Frame();
            // Just the payment, with no new Loaded: the ad loaded while hidden is still on the
            // view, and the offline show did not use up its one payment.
            EXPECT_EQ(Said(), std::vector<std::string>{"RevenuePaid Banner"});
        }
    }
}

TEST_F(SimMediationSdkNetworkTest, FullScreenAdLoadedBeforeTheNetworkWentShowsWithoutPay) {
    for (AdFormat format : kFullScreen) {
        SCOPED_TRACE(ToString(format));
        heard.clear();
        const std::string name = ToString(format);
        Unit(format).showSeconds = 5.0;
        // Rules out an early exit, so the ad runs its full 5 s and 5.5 s is enough to see it
        // close.
        Unit(format).closesEarlyRate = 0.0;
        SetOnline(true);
        auto sdk = MakeInitialized(11, &phone);
        LoadAndWait(*sdk, format, "unit");
        heard.clear();

        SetOnline(false);
        Show(*sdk, format, "unit");
        RunFor(5.5);
        std::vector<std::string> said = Said();
        // Counts single names rather than comparing the whole list, because a rewarded ad also
        // reports its reward and the same checks must hold for the three formats.
        EXPECT_EQ(std::count(said.begin(), said.end(), "Displayed " + name), 1);
        EXPECT_EQ(std::count(said.begin(), said.end(), "RevenuePaid " + name), 0);
        EXPECT_EQ(std::count(said.begin(), said.end(), "Hidden " + name), 1);
        heard.clear();

        // Online again: the next ad loads, shows and pays.
        SetOnline(true);
        // The unpaid show used up the first ad, so a new one has to be loaded before anything can
        // be shown again.
        LoadAndWait(*sdk, format, "unit");
        Show(*sdk, format, "unit");
        Frame();
        said = Said();
        EXPECT_EQ(std::count(said.begin(), said.end(), "RevenuePaid " + name), 1);
        RunFor(5.5);
    }
}

// Named for the thread-sanitiser run, which picks the concurrent tests.
class SimMediationSdkConcurrent : public SimMediationSdkTest {};

TEST_F(SimMediationSdkConcurrent, NotificationsRaisedOnWorkerThreadsReachHandlersOnTheMainThread) {
    const std::thread::id mainThread = std::this_thread::get_id();
    // Long enough that the ad cannot run out during the frames below, however many the click loop
    // needs. Clicks need an ad on screen.
    Unit(AdFormat::Interstitial).showSeconds = 100000.0;
    auto sdk = MakeInitialized();
    LoadAndWait(*sdk, AdFormat::Interstitial, "inter");
    Show(*sdk, AdFormat::Interstitial, "inter");
    Frame();
    heard.clear();

    std::thread network([&] { sdk->Click(AdFormat::Interstitial); });
    // Joining first makes sure the click has been raised, so an empty `heard` means it is waiting
    // for a frame and not that the worker was slow.
    network.join();
    EXPECT_TRUE(heard.empty()) << "posted, not run on the worker";
    Frame();
    ASSERT_EQ(Said(), (std::vector<std::string>{"Clicked Interstitial"}));
    heard.clear();

    // Clicks raised while the main loop runs its frames all arrive, each on the main thread.
    constexpr int kClicks = 200;
    // Atomic because the worker sets it while the main thread reads it in the loop.
    std::atomic<bool> done{false};
    std::thread clicker([&] {
        for (int i = 0; i < kClicks; ++i) {
            sdk->Click(AdFormat::Interstitial);
        }
        done = true;
    });
    while (!done) {
        Frame();
    }
    clicker.join();
    // Clicks raised after the loop's last frame are still waiting, and this frame delivers them.
    // Without it the count could fall short of 200.
    Frame();
    EXPECT_EQ(heard.size(), static_cast<std::size_t>(kClicks));

    // Closing is also called from a worker, and its Hidden must come through a frame in the same
    // way.
    std::thread user([&] { sdk->CloseShownAd(); });
    user.join();
    Frame();
    EXPECT_EQ(heard.back().what, "Hidden Interstitial");
    // Checks the 200 clicks and the final Hidden. Each entry holds the id of the thread its
    // handler ran on, which must be the one that runs the frames.
    for (const Heard& h : heard) {
        EXPECT_EQ(h.thread, mainThread) << h.what;
    }
    EXPECT_FALSE(sdk->AdOnScreen());
}

TEST_F(SimMediationSdkTest, EveryCallAndNotificationIsRecordedWithItsFrame) {
    mediation.initializationSeconds = 0.5;
    // Built directly and not with Make, whose own subscriptions would come first: a subscription
    // such as SubscribeSdkInitialized is itself a recorded call.
    SimMediationSdk sdk(timers, file, mediation, 3);
    // Moves the frame count on before the first call, so that records[0] can be expected in frame
    // 1.
    Frame();
    sdk.SetHasUserConsent(true);
    sdk.SetDoNotSell(false);
    sdk.SetSdkKey("secret-key-value");
    sdk.SubscribeSdkInitialized(
        platform::SdkInitializedHandler::Lambda([](const platform::MediationSdkConfiguration&) {}));
    sdk.InitializeSdk();
    const std::int64_t askedIn = engine().time().frameCount();
    RunFor(0.6);
    sdk.LoadInterstitial("inter");
    RunFor(2.1);
    const bool ready = sdk.IsInterstitialReady("inter");
    ASSERT_TRUE(ready);
    sdk.ShowInterstitial("inter", std::string("LevelComplete"), std::nullopt);
    // Read before the next frame runs. The call must carry this number and the Displayed it causes
    // the following one, shownIn + 1.
    const std::int64_t shownIn = engine().time().frameCount();
    Frame();

    const auto records = Records();
    std::vector<std::string> names;
    for (const ordered_json& r : records) {
        EXPECT_EQ(r["service"], "MediationSdk");
        ASSERT_TRUE(r["frame"].is_number_integer());
        // A record holds either a "call" or a "notification" key, and the prefix keeps the two
        // kinds apart in the list compared below.
        names.push_back(r.contains("call")
                            ? "call " + r["call"].get<std::string>()
                            : "notification " + r["notification"].get<std::string>());
    }
    // Loaded, Displayed and RevenuePaid are listed although this test subscribed to none of them:
    // notifications are recorded whether or not someone listens.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "call SetHasUserConsent", "call SetDoNotSell", "call SetSdkKey",
                         "call SubscribeSdkInitialized", "call InitializeSdk",
                         "notification SdkInitialized", "call LoadInterstitial",
                         "notification Loaded", "call IsInterstitialReady", "call ShowInterstitial",
                         "notification Displayed", "notification RevenuePaid"}));
    // Stops the test here if the count is off, since the checks below use fixed positions: 4 is
    // InitializeSdk, 5 its answer, 9 the show, 10 and 11 what the show raised.
    ASSERT_EQ(records.size(), 12u);
    EXPECT_EQ(records[0]["frame"], 1);
    EXPECT_EQ(records[4]["frame"], askedIn);
    EXPECT_GT(records[5]["frame"].get<std::int64_t>(), askedIn);
    EXPECT_EQ(records[9]["frame"], shownIn);
    EXPECT_EQ(records[9]["placement"], "LevelComplete");
    // An argument passed as nullopt is written as JSON null and not left out of the record.
    EXPECT_TRUE(records[9]["customData"].is_null());
    EXPECT_EQ(records[10]["frame"], shownIn + 1);
    EXPECT_EQ(records[11]["networkName"], "SandboxNetwork");
    EXPECT_EQ(records[11]["revenuePrecision"], "publisher_defined");
    EXPECT_EQ(records[8]["ready"], true);
    // The key is a build setting: it reaches neither the record nor the log.
    EXPECT_EQ(records[2]["keyGiven"], true);
    for (const std::string& line : log_.Texts()) {
        EXPECT_EQ(line.find("secret-key-value"), std::string::npos) << line;
    }
    // Each part of the record must also be readable in the log. Record 7, the Loaded notification,
    // stands as an example: its JSON text appears there exactly once.
    EXPECT_EQ(log_.Count("SimMediationSdk: " + records[7].dump()), 1);
}

TEST_F(SimMediationSdkTest, PendingAnswersAreDroppedWithTheSdk) {
    auto sdk = MakeInitialized();
    sdk->LoadInterstitial("inter");
    // Called with no ad on screen, so it must do nothing: no Hidden may be heard at the end.
    sdk->CloseShownAd();
    // Destroyed while the load is still pending. An answer delivered after this would come from an
    // object that no longer exists, so the simulator has to cancel it.
    sdk.reset();
    RunFor(5.0);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
