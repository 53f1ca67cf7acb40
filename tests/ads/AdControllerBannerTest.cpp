// What every format does alike (initialisation, staying off, readiness, retries, analytics,
// tear-down) is in AdControllerFormatsTest.cpp and AdControllerFormatsReportsTest.cpp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdController.h"
#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"

namespace {

using ads::AdController;
using ads::AdControllerProbe;
using platform::AdFormat;
using platform::BannerPosition;
using platform::MediationError;
using platform::MediationErrorCode;
using BannerAdTypes = AdController::BannerAdTypes;

// Drives the controller's banner and MREC views against a fake mediation SDK. A test starts a
// controller, initialises a view through AdControllerProbe, which registers handlers and creates
// the view, then fires load, failure, click or payment events and compares the recorded SDK calls,
// the log and the view's state. A show request stays in flight until the next load result, and the
// availability queries depend on that. The views differ on failure: the banner schedules another
// load, the MREC view only counts. Ad units, switches and preferences outlive a controller, so
// loops over cases set them up anew.
constexpr const char* kBannerUnit = "0123456789abcdef";
constexpr const char* kMRecUnit = "0123456789abc";

// The tests compare whole log lines, so the dashes and spaces in these texts are part of what is
// checked.
const std::string kLoading = "-------- Loading Banner ad --------";
const std::string kShowing = "-------- Showing Banner ad --------";
const std::string kLoaded = "-------- Banner ad loaded --------";

/// Only the banner and MREC units, as given; empty ones switch their view off.
void SetUnits(const std::string& banner, const std::string& mrec) {
    ads::AdsIds::Values ids;
    ids.BannerAdUnitId = banner;
    ids.MRECBannerAdUnitId = mrec;
    ids.RewardedAdUnitId = mrec;
    ads::AdsIds::Set(ids);
}

/// A controller whose SDK has reported its start, with the banner and MREC units set.
class BannerTest : public testing_support::AdControllerTest {
  protected:
    // The units are in place before a test body starts its controller; tests that need other units
    // call SetUnits() again first.
    BannerTest() { SetUnits(kBannerUnit, kMRecUnit); }

    /// The SDK calls other than subscriptions, in order.
    std::vector<std::string> ViewCalls() const {
        std::vector<std::string> out;
        for (const fakes::RecordedCall& call : mediation.calls.Calls()) {
            // rfind() with position 0 can match only at the start, so it works as a prefix test.
            // Both prefixes are needed, since "Unsubscribe" does not begin with "Subscribe".
            if (call.op.rfind("Subscribe", 0) != 0 && call.op.rfind("Unsubscribe", 0) != 0) {
                out.push_back(call.Line());
            }
        }
        return out;
    }

    void FailBannerLoad(MediationErrorCode code = MediationErrorCode::NoFill) {
        mediation.FireLoadFailed(AdFormat::Banner, kBannerUnit, MediationError{code, "no ad"});
    }

    /// Runs frames until `seconds` of game time have passed and returns how many banner loads
    /// reached the SDK meanwhile.
    int BannerLoadsWithin(double seconds) {
        // Returns a difference, so loads made earlier in the test do not count and the call log
        // need not be cleared. With steps of 0.05 s, 2.1 s of game time is about 42 frames.
        const int before = mediation.calls.Count("LoadBanner");
        RunFor(seconds, 0.05);
        return mediation.calls.Count("LoadBanner") - before;
    }
};

// --- Creation ---------------------------------------------------------------------------------

struct CreationCase {
    const char* name;
    bool smart;
    bool adaptive;
    bool background;
    BannerPosition position;
    int screenWidth;
    // The exact SDK calls expected, in order. The width comes before the creation, the extra
    // parameter and the background colour after it.
    std::vector<std::string> calls;
};

// The width is 320 unless the full-width setting is on, in which case it is the screen's width.
// The 240-wide case shows that 320 is not reduced to fit a narrower screen. The adaptive setting
// adds a parameter but leaves the width alone.
TEST_F(BannerTest, BannerIsCreatedAtItsAnchorWithTheSettingsItAsksFor) {
    const std::string u = kBannerUnit;
    const CreationCase cases[] = {
        {"plain",
         false,
         false,
         false,
         BannerPosition::TopLeft,
         1080,
         {"SetBannerWidth(" + u + ", 320)", "CreateBanner(" + u + ", TopLeft)"}},
        {"plain on a narrow screen",
         false,
         false,
         false,
         BannerPosition::BottomCenter,
         240,
         {"SetBannerWidth(" + u + ", 320)", "CreateBanner(" + u + ", BottomCenter)"}},
        {"full width",
         true,
         false,
         false,
         BannerPosition::BottomCenter,
         1080,
         {"SetBannerWidth(" + u + ", 1080)", "CreateBanner(" + u + ", BottomCenter)"}},
        {"adaptive",
         false,
         true,
         false,
         BannerPosition::TopRight,
         1080,
         {"SetBannerWidth(" + u + ", 320)", "CreateBanner(" + u + ", TopRight)",
          "SetBannerExtraParameter(" + u + ", adaptive_banner, true)"}},
        {"everything",
         true,
         true,
         true,
         BannerPosition::CenterLeft,
         720,
         {"SetBannerWidth(" + u + ", 720)", "CreateBanner(" + u + ", CenterLeft)",
          "SetBannerExtraParameter(" + u + ", adaptive_banner, true)",
          "SetBannerBackgroundColor(" + u + ", 0, 0, 0, 1)"}},
    };
    for (const CreationCase& cc : cases) {
        SCOPED_TRACE(cc.name);
        ResetAllStatics();
        // The empty MREC unit keeps that view out of the case, so the recorded calls belong to the
        // banner alone.
        SetUnits(kBannerUnit, "");
        AdController& c = Started();
        // The settings have to be in place before InitializeBannerAds(), which reads them while it
        // creates the view.
        c.isSmartBanner = cc.smart;
        c.isAdaptiveBanner = cc.adaptive;
        c.shouldHaveBannerBg = cc.background;
        c.bannerPosition = cc.position;
        device.screenWidth = cc.screenWidth;

        // Taken as a baseline, because only the handlers that the initialisation adds are of
        // interest.
        const int handlersBefore = mediation.TotalSubscriberCount(AdFormat::Banner);
        AdControllerProbe::InitializeBannerAds(c);

        // No LoadBanner appears in any expected list: without showBannerOnIntialization, creating
        // the view does not request an ad.
        EXPECT_EQ(ViewCalls(), cc.calls);
        // The banner listens for four events: loaded, load failed, clicked and revenue paid.
        EXPECT_EQ(mediation.TotalSubscriberCount(AdFormat::Banner), handlersBefore + 4);
        EXPECT_EQ(log_.Texts(),
                  std::vector<std::string>{"-------- Initializing Banner ad --------"});
        EXPECT_FALSE(AdControllerProbe::BannerShowing(c));
        // The controller is destroyed and a frame is run before the next case, so that events
        // fired there do not reach two controllers.
        engine().Destroy(c.gameObject());
        Frame();
    }
}

// --- First load, show and hide ----------------------------------------------------------------

TEST_F(BannerTest, FirstLoadIsShownWhenTheSettingAsksAndLaterLoadsAreNot) {
    // With the setting on, initialisation ends by requesting a load. The show itself waits for the
    // result, so the log has the loaded line before the showing line.
    AdController& c = Started();
    c.showBannerOnIntialization = true;
    AdControllerProbe::InitializeBannerAds(c);
    EXPECT_EQ(ViewCalls().back(), std::string("LoadBanner(") + kBannerUnit + ")");
    EXPECT_EQ(log_.Texts().back(), kLoading);
    EXPECT_TRUE(AdControllerProbe::BannerInFlight(c));

    mediation.calls.Clear();
    log_.Clear();
    mediation.FireLoaded(AdFormat::Banner, kBannerUnit);
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{kLoaded, kShowing}));
    EXPECT_EQ(ViewCalls(),
              std::vector<std::string>{std::string("ShowBanner(") + kBannerUnit + ")"});
    EXPECT_TRUE(AdControllerProbe::BannerShowing(c));
    // The setting doubles as a one-time request: the first result clears it, and that is why the
    // refresh below shows nothing.
    EXPECT_FALSE(c.showBannerOnIntialization);

    // A refresh reports a new load; it does not show again.
    mediation.calls.Clear();
    mediation.FireLoaded(AdFormat::Banner, kBannerUnit);
    EXPECT_TRUE(ViewCalls().empty());
}

// Whatever the first result is, it uses up the request. After a failure the retry may load an ad,
// but it is not shown by itself, because by then the user may be somewhere a banner does not
// belong.
TEST_F(BannerTest, FirstLoadOutcomeEndsTheShowOnFirstLoadRequest) {
    struct Case {
        const char* name;
        bool failFirst;
        bool adsOffBeforeLoad;
        int expectedShows;
    };
    const Case cases[] = {
        {"first load succeeds", false, false, 1},
        {"first load fails, the retry succeeds", true, false, 0},
        // The show goes through the routing, which holds while ads are off.
        {"ads switched off before the first load", false, true, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetAllStatics();
        // The last case switches ads off, so each case states its starting value.
        prefs.SetInt("ADS_KEY", 1);
        SetUnits(kBannerUnit, "");
        AdController& c = Started();
        c.showBannerOnIntialization = true;
        AdControllerProbe::InitializeBannerAds(c);
        if (k.failFirst) {
            FailBannerLoad();
            EXPECT_FALSE(c.showBannerOnIntialization);
            // The first retry is due about 2 s after the failure, so a window of 2.1 s holds
            // exactly one load.
            EXPECT_EQ(BannerLoadsWithin(2.1), 1);
        }
        if (k.adsOffBeforeLoad) {
            SwitchAdsOff();
        }
        mediation.FireLoaded(AdFormat::Banner, kBannerUnit);
        // The count covers this case alone; the show made in the first case must not be carried
        // into the second, which expects 0.
        EXPECT_EQ(mediation.calls.Count("ShowBanner"), k.expectedShows);
        EXPECT_FALSE(c.showBannerOnIntialization);
        engine().Destroy(c.gameObject());
        Frame();
    }
}

// Loading and showing are separate here: even a load result that arrives unasked does not put the
// banner on screen.
TEST_F(BannerTest, WithoutTheSettingTheBannerWaitsForAShowRequest) {
    AdController& c = Started();
    AdControllerProbe::InitializeBannerAds(c);
    EXPECT_EQ(mediation.calls.Count("LoadBanner"), 0);
    mediation.FireLoaded(AdFormat::Banner, kBannerUnit);
    EXPECT_EQ(mediation.calls.Count("ShowBanner"), 0);
}

TEST_F(BannerTest, ShowAndHideToggleTheSameBanner) {
    AdController& c = Started();
    AdControllerProbe::InitializeBannerAds(c);
    mediation.FireLoaded(AdFormat::Banner, kBannerUnit);
    EXPECT_TRUE(c.IsBannerAdAvailable());
    mediation.calls.Clear();
    log_.Clear();

    const std::string u = kBannerUnit;
    // BANNER and ADAPTIVE both lead to the one banner unit, whereas IDLE_NATIVE reaches no view.
    // The four requests below therefore give three SDK calls: show, hide, show.
    c.ShowBannerAd(BannerAdTypes::BANNER, false);
    EXPECT_FALSE(c.IsBannerAdAvailable());  // a show is in flight until the next load result
    AdControllerProbe::HideBanner(c);
    EXPECT_FALSE(AdControllerProbe::BannerShowing(c));
    c.ShowBannerAd(BannerAdTypes::ADAPTIVE, true);
    c.ShowBannerAd(BannerAdTypes::IDLE_NATIVE, false);

    EXPECT_EQ(ViewCalls(),
              (std::vector<std::string>{"ShowBanner(" + u + ")", "HideBanner(" + u + ")",
                                        "ShowBanner(" + u + ")"}));
    EXPECT_EQ(log_.Texts(),
              (std::vector<std::string>{kShowing, "-------- Hiding Banner ad --------", kShowing}));
    EXPECT_EQ(mediation.calls.Count("CreateBanner"), 0);

    mediation.FireLoaded(AdFormat::Banner, kBannerUnit);
    EXPECT_TRUE(c.IsBannerAdAvailable());
    // The load result both ends the request in flight and marks the banner as showing again after
    // the earlier hide.
    EXPECT_TRUE(AdControllerProbe::BannerShowing(c));
}

// The first five flags are inputs, the last four the expected answers. Ready needs ads on, the
// view's own switch on and the SDK started; available needs the same and no request in flight.
// Only the second case, with its requests in flight, separates the two.
struct QueryCase {
    const char* name;
    bool adsOn;
    bool bannerSwitch;
    bool mrecSwitch;
    bool sdkStarted;
    bool inFlight;
    bool bannerReady;
    bool bannerAvailable;
    bool mrecReady;
    bool mrecAvailable;
};

TEST_F(BannerTest, ViewQueriesFollowTheSwitchesAndTheRequestsInFlight) {
    const QueryCase cases[] = {
        {"all on, idle", true, true, true, true, false, true, true, true, true},
        {"request in flight", true, true, true, true, true, true, false, true, false},
        {"ads off", false, true, true, true, false, false, false, false, false},
        {"banner switch off", true, false, true, true, false, false, false, true, true},
        {"MREC switch off", true, true, false, true, false, true, true, false, false},
        {"SDK not started", true, true, true, false, false, false, false, false, false},
    };
    // One controller serves all cases, so each case has to set every input again, including those
    // it does not vary.
    AdController& c = Started();
    AdControllerProbe::InitializeBannerAds(c);
    AdControllerProbe::InitializeMRecAds(c);
    for (const QueryCase& q : cases) {
        SCOPED_TRACE(q.name);
        prefs.SetInt("ADS_KEY", q.adsOn ? 1 : 0);
        adpolicy::AdConstants::showBannerAd = q.bannerSwitch;
        adpolicy::AdConstants::showNativeBannerAd = q.mrecSwitch;
        c.isSdkInitialized = q.sdkStarted;
        // A load result clears both requests; a show request sets them again.
        mediation.FireLoaded(AdFormat::Banner, kBannerUnit);
        mediation.FireLoaded(AdFormat::MRec, kMRecUnit);
        if (q.inFlight) {
            // A show request is dropped while ads are off, so they are turned on for the two
            // requests and the case's own value is restored afterwards.
            prefs.SetInt("ADS_KEY", 1);
            c.ShowBannerAd(BannerAdTypes::BANNER, false);
            c.ShowBannerAd(BannerAdTypes::NATIVE, false);
            prefs.SetInt("ADS_KEY", q.adsOn ? 1 : 0);
        }
        EXPECT_EQ(c.IsBannerAdReadyToLoad(), q.bannerReady);
        EXPECT_EQ(c.IsBannerAdAvailable(), q.bannerAvailable);
        EXPECT_EQ(c.IsMRecBannerAdReadToLoad(), q.mrecReady);
        EXPECT_EQ(c.IsMRecBannerAdAvailable(), q.mrecAvailable);
    }
    // The last case left both switches on and no request in flight. With the SDK flag and the
    // preference restored, the missing ad units are the only reason left for the answers to be
    // false.
    ads::AdsIds::Clear();
    c.isSdkInitialized = true;
    prefs.SetInt("ADS_KEY", 1);
    EXPECT_FALSE(c.IsBannerAdReadyToLoad());
    EXPECT_FALSE(c.IsMRecBannerAdAvailable());
}

// --- Failures and retries ---------------------------------------------------------------------

TEST_F(BannerTest, RetriesGoOnWhileAdsAreSwitchedOff) {
    // The retry does not consult the user's ads preference; only showing does. A banner can
    // therefore be loaded while ads are off, without appearing.
    AdController& c = Started();
    AdControllerProbe::InitializeBannerAds(c);
    SwitchAdsOff();
    FailBannerLoad();
    EXPECT_EQ(BannerLoadsWithin(2.1), 1);
}

TEST_F(BannerTest, RefreshFailuresKeepOnePendingRetry) {
    AdController& c = Started();
    AdControllerProbe::InitializeBannerAds(c);
    // The view's own refresh fails while a retry is already waiting: the later wait holds.
    FailBannerLoad();
    // The first failure at 0 s sets a retry for about 2 s. The second, at 1 s, replaces it with a
    // wait of 4 s, due at about 5 s.
    RunFor(1.0, 0.05);
    FailBannerLoad();
    // This window runs from 1 s to 4.9 s and so spans the 2 s mark, where the first retry would
    // have fired had it not been replaced. The next one, up to 5.1 s, catches the single load.
    EXPECT_EQ(BannerLoadsWithin(3.9), 0);
    EXPECT_EQ(BannerLoadsWithin(0.2), 1);
    // No second chain: nothing else loads, however long the wait.
    EXPECT_EQ(BannerLoadsWithin(200.0), 0);
    // The retry that reached the SDK got no result, so the count stays at the two failures. Only
    // another failure would raise it and schedule a further load.
    EXPECT_EQ(AdControllerProbe::BannerRetryAttempt(c), 2);
}

// --- Notifications and analytics --------------------------------------------------------------

TEST_F(BannerTest, ClicksAndPaymentsAreLoggedPerView) {
    // Both views are initialised together, so an event handled by the wrong view would show up as
    // the wrong text. The amount paid does not appear in the line.
    AdController& c = Started();
    AdControllerProbe::InitializeBannerAds(c);
    AdControllerProbe::InitializeMRecAds(c);
    log_.Clear();
    mediation.calls.Clear();
    platform::AdInfo info;
    info.revenue = 0.002;
    mediation.FireClicked(AdFormat::Banner, kBannerUnit);
    mediation.FireRevenuePaid(AdFormat::Banner, kBannerUnit, info);
    mediation.FireClicked(AdFormat::MRec, kMRecUnit);
    mediation.FireRevenuePaid(AdFormat::MRec, kMRecUnit, info);
    EXPECT_EQ(log_.Texts(),
              (std::vector<std::string>{
                  "-------- Banner ad clicked --------", "-------- Banner ad revenue paid --------",
                  "-------- MRec ad clicked --------", "-------- MRec ad revenue paid --------"}));
    // Neither a click nor a payment makes the controller call the SDK, so a view on screen is not
    // disturbed.
    EXPECT_TRUE(ViewCalls().empty());
}

// --- MREC -------------------------------------------------------------------------------------

TEST_F(BannerTest, MRecViewIsCreatedWhateverTheAdSwitchesSay) {
    struct Case {
        const char* name;
        bool adsOn;
        bool mrecSwitch;
    };
    const Case cases[] = {
        {"all on", true, true},
        {"ads off for this user", false, true},
        {"MREC switched off", true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ResetAllStatics();
        SetUnits("", kMRecUnit);
        AdController& c = Started();
        prefs.SetInt("ADS_KEY", k.adsOn ? 1 : 0);
        adpolicy::AdConstants::showNativeBannerAd = k.mrecSwitch;
        c.NativeBannerPos = BannerPosition::BottomRight;

        AdControllerProbe::InitializeMRecAds(c);

        // All calls are compared here, subscriptions included. The handlers are registered before
        // CreateMRec, so no result of the creation can arrive unheard.
        EXPECT_EQ(
            mediation.calls.Lines(),
            (std::vector<std::string>{
                "SubscribeAdInfoEvent(MRec, Loaded)", "SubscribeLoadFailed(MRec)",
                "SubscribeAdInfoEvent(MRec, Clicked)", "SubscribeAdInfoEvent(MRec, RevenuePaid)",
                std::string("CreateMRec(") + kMRecUnit + ", BottomRight)"}));
        // The two spaces before the closing dashes belong to the expected text.
        EXPECT_EQ(log_.Texts(),
                  std::vector<std::string>{"-------- Initializing MRec Banner Ad  --------"});
        EXPECT_FALSE(AdControllerProbe::MRecShowing(c));
        engine().Destroy(c.gameObject());
        Frame();
    }
}

// Without a unit the view is not even subscribed to. A show request must leave nothing in flight,
// since no load result would ever come to clear it.
TEST_F(BannerTest, MRecFormatIsOffWithoutItsAdUnit) {
    SetUnits(kBannerUnit, "");
    AdController& c = Started();
    AdControllerProbe::InitializeMRecAds(c);
    c.ShowBannerAd(BannerAdTypes::NATIVE, false);
    EXPECT_TRUE(mediation.calls.Calls().empty());
    EXPECT_TRUE(log_.Texts().empty());
    EXPECT_FALSE(AdControllerProbe::MRecInFlight(c));
}

// The switch affects the readiness queries but not an explicit show request; the user's ads
// preference does stop one.
TEST_F(BannerTest, MRecShowsOnRequestEvenWithItsSwitchOff) {
    AdController& c = Started();
    AdControllerProbe::InitializeMRecAds(c);
    mediation.FireLoaded(AdFormat::MRec, kMRecUnit);
    EXPECT_TRUE(AdControllerProbe::MRecShowing(c));
    adpolicy::AdConstants::showNativeBannerAd = false;
    mediation.calls.Clear();
    log_.Clear();

    c.ShowBannerAd(BannerAdTypes::NATIVE, false);
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{std::string("ShowMRec(") + kMRecUnit + ")"});
    ASSERT_EQ(log_.Lines().size(), 1u);
    // This line is a warning, unlike the usual texts, and ends in a space, so the type and the
    // exact text are both checked.
    EXPECT_EQ(log_.Lines()[0].text, "$$Tag: Showing MRec ");
    EXPECT_EQ(log_.Lines()[0].type, engine::LogType::Warning);
    // A request takes the view out of the showing state, even though it was showing before. The
    // next load result sets it again and ends the request.
    EXPECT_FALSE(AdControllerProbe::MRecShowing(c));
    EXPECT_TRUE(AdControllerProbe::MRecInFlight(c));

    log_.Clear();
    mediation.FireLoaded(AdFormat::MRec, kMRecUnit);
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{"-------- MRec ad loaded --------"});
    EXPECT_TRUE(AdControllerProbe::MRecShowing(c));
    EXPECT_FALSE(AdControllerProbe::MRecInFlight(c));

    // Hiding logs nothing; with ads off a show request does nothing, a hide still hides.
    log_.Clear();
    mediation.calls.Clear();
    // Hiding has to work with ads off, so that a view already on screen can be removed after the
    // user switches them off.
    prefs.SetInt("ADS_KEY", 0);
    c.ShowBannerAd(BannerAdTypes::NATIVE, false);
    AdControllerProbe::HideMRec(c);
    EXPECT_EQ(ViewCalls(), std::vector<std::string>{std::string("HideMRec(") + kMRecUnit + ")"});
    EXPECT_TRUE(log_.Texts().empty());
    EXPECT_FALSE(AdControllerProbe::MRecShowing(c));
}

// The show request puts something in flight for the first failure to clear. The count rises by one
// with each failure, but unlike the banner no retry follows from it.
TEST_F(BannerTest, MRecLoadFailureIsCountedAndSchedulesNothing) {
    AdController& c = Started();
    AdControllerProbe::InitializeMRecAds(c);
    c.ShowBannerAd(BannerAdTypes::NATIVE, false);
    mediation.calls.Clear();
    log_.Clear();
    for (int i = 1; i <= 3; ++i) {
        mediation.FireLoadFailed(AdFormat::MRec, kMRecUnit,
                                 MediationError{MediationErrorCode::NoNetwork, ""});
        EXPECT_EQ(c.mRecRetryAttempt, i);
    }
    EXPECT_FALSE(AdControllerProbe::MRecInFlight(c));
    EXPECT_FALSE(AdControllerProbe::MRecShowing(c));
    // The error code is logged by its name, and the empty message leaves no trace in the line.
    EXPECT_EQ(log_.Count("-------- MRec ad failed to load with error code: NoNetwork --------"), 3);
    // A long wait of 200 s, in steps of 0.25 s, would reveal even a late retry.
    RunFor(200.0, 0.25);
    EXPECT_TRUE(mediation.calls.Calls().empty());

    mediation.FireLoaded(AdFormat::MRec, kMRecUnit);
    // A single successful load sets the count from 3 back to 0.
    EXPECT_EQ(c.mRecRetryAttempt, 0);
}

}  // namespace
