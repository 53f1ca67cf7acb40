// What every ad format does the same way at start, one table over the formats: attaching its
// handlers and loading at initialisation, staying off when it cannot start, readiness and
// availability, and a format switched off at start. Each row carries the format's own outcome
// where the formats differ: the rewarded ad does not ask the user's ads switch, the app-open ad
// shows on resume without its handlers. The load retries, the analysis and revenue events and
// the tear-down are in AdControllerFormatsReportsTest.cpp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdFormatsFixture.h"

namespace {

using namespace testing_support::ad_formats;

// --- Initialisation ---------------------------------------------------------------------------

struct InitCase {
    const Format& f;
    /// The SDK calls of the initialisation, in order: the subscriptions come first.
    std::vector<std::string> calls;
    std::vector<std::string> lines;
    /// A load is in flight: the MREC view loads by itself.
    bool loads;
    /// The first load's answer is logged so; none: not followed here.
    const char* loadedLine;
};

TEST_F(FormatsTest, InitialisationStartsPacingAttachesTheHandlersAndLoads) {
    const std::string i = kInterstitialUnit;
    const std::string r = kRewardedUnit;
    const std::string a = kAppOpenUnit;
    const std::string b = kBannerUnit;
    const std::string m = kMRecUnit;
    const InitCase cases[] = {
        {kInterstitial,
         {"SubscribeAdInfoEvent(Interstitial, Loaded)", "SubscribeLoadFailed(Interstitial)",
          "SubscribeDisplayFailed(Interstitial)", "SubscribeAdInfoEvent(Interstitial, Hidden)",
          "SubscribeAdInfoEvent(Interstitial, RevenuePaid)", "LoadInterstitial(" + i + ")"},
         {"-------- Initializing interstitial Ad --------"},
         true,
         "-------- Interstitial loaded --------"},
        {kRewarded,
         {"SubscribeAdInfoEvent(Rewarded, Loaded)", "SubscribeLoadFailed(Rewarded)",
          "SubscribeDisplayFailed(Rewarded)", "SubscribeAdInfoEvent(Rewarded, Displayed)",
          "SubscribeAdInfoEvent(Rewarded, Clicked)", "SubscribeAdInfoEvent(Rewarded, Hidden)",
          "SubscribeRewardReceived()", "SubscribeAdInfoEvent(Rewarded, RevenuePaid)",
          "LoadRewardedAd(" + r + ")"},
         {"-------- Initializing Rewarded Ad --------"},
         true,
         "-------- Rewarded ad loaded --------"},
        {kAppOpen,
         {"SubscribeAdInfoEvent(AppOpen, Hidden)", "SubscribeAdInfoEvent(AppOpen, Loaded)",
          "SubscribeLoadFailed(AppOpen)", "SubscribeDisplayFailed(AppOpen)",
          "SubscribeAdInfoEvent(AppOpen, RevenuePaid)", "LoadAppOpenAd(" + a + ")"},
         {"-------- Initializing App Open Ad --------"},
         true,
         "=============> Loaded App Open Ads <==============="},
        // The banner's handlers are attached before the banner is created; its first load is
        // also its first show, so it is not followed here.
        {kBanner,
         {"SubscribeAdInfoEvent(Banner, Loaded)", "SubscribeLoadFailed(Banner)",
          "SubscribeAdInfoEvent(Banner, Clicked)", "SubscribeAdInfoEvent(Banner, RevenuePaid)",
          "SetBannerWidth(" + b + ", 320)", "CreateBanner(" + b + ", TopLeft)",
          "LoadBanner(" + b + ")"},
         {"-------- Initializing Banner ad --------", "-------- Loading Banner ad --------"},
         true,
         nullptr},
        {kMRec,
         {"SubscribeAdInfoEvent(MRec, Loaded)", "SubscribeLoadFailed(MRec)",
          "SubscribeAdInfoEvent(MRec, Clicked)", "SubscribeAdInfoEvent(MRec, RevenuePaid)",
          "CreateMRec(" + m + ", TopLeft)"},
         {"-------- Initializing MRec Banner Ad  --------"},
         false,
         nullptr},
    };
    for (const InitCase& k : cases) {
        SCOPED_TRACE(k.f.name);
        Fresh();
        AdController& c = Started();
        RunFor(3.0);
        c.showBannerOnIntialization = true;
        k.f.initialise(c);
        EXPECT_EQ(mediation.calls.Lines(), k.calls);
        EXPECT_EQ(log_.Texts(), k.lines);
        if (k.f.pacingMark) {
            EXPECT_EQ(k.f.pacingMark(c), engine().time().Now());
        }
        // The first load is in flight until it is answered, like every later one, and given up
        // by the watchdog if its answer is lost.
        EXPECT_EQ(k.f.inFlight(c), k.loads);
        if (k.f.watchdog) {
            EXPECT_TRUE(c.IsInvoking(k.f.watchdog));
        }
        if (k.loadedLine) {
            LoadSucceeds(k.f);
            EXPECT_EQ(log_.Texts().back(), k.loadedLine);
            EXPECT_FALSE(k.f.inFlight(c));
            if (k.f.watchdog) {
                EXPECT_FALSE(c.IsInvoking(k.f.watchdog));
            }
        }
        Drop(c);
    }
}

// --- Conditions -------------------------------------------------------------------------------

enum class Condition {
    Met,
    NoAdUnit,
    AdsOffForThisUser,
    FormatSwitchedOff,
    SdkNotStarted,
    NoAdReadyInTheSdk,
    LoadInFlight,
};

const char* NameOf(Condition k) {
    switch (k) {
        case Condition::Met:
            return "every condition met";
        case Condition::NoAdUnit:
            return "no ad unit";
        case Condition::AdsOffForThisUser:
            return "ads off for this user";
        case Condition::FormatSwitchedOff:
            return "format switched off";
        case Condition::SdkNotStarted:
            return "SDK not started";
        case Condition::NoAdReadyInTheSdk:
            return "no ad ready in the SDK";
        case Condition::LoadInFlight:
            return "a load in flight";
    }
    return "";
}

void Arrange(FormatsTest& t, AdController& c, const Format& f, Condition k) {
    switch (k) {
        case Condition::Met:
            break;
        case Condition::NoAdUnit:
            ads::AdsIds::Clear();
            break;
        case Condition::AdsOffForThisUser:
            t.SwitchAdsOff();
            break;
        case Condition::FormatSwitchedOff:
            *f.formatSwitch = false;
            break;
        case Condition::SdkNotStarted:
            c.isSdkInitialized = false;
            break;
        case Condition::NoAdReadyInTheSdk:
            t.SetReady(f, false);
            break;
        case Condition::LoadInFlight:
            f.startLoad(c);
            break;
    }
}

struct OffAtStartCase {
    const Format& f;
    Condition condition;
    /// False: the format starts all the same.
    bool staysOff;
};

TEST_F(FormatsTest, FormatStaysOffWhenItIsNotReadyAtStart) {
    const OffAtStartCase cases[] = {
        {kInterstitial, Condition::NoAdUnit, true},
        {kInterstitial, Condition::AdsOffForThisUser, true},
        {kInterstitial, Condition::FormatSwitchedOff, true},
        {kInterstitial, Condition::SdkNotStarted, true},
        {kRewarded, Condition::NoAdUnit, true},
        // The player asks for rewarded ads: the user's ads switch does not stop them.
        {kRewarded, Condition::AdsOffForThisUser, false},
        {kRewarded, Condition::FormatSwitchedOff, true},
        {kRewarded, Condition::SdkNotStarted, true},
        {kAppOpen, Condition::NoAdUnit, true},
        {kAppOpen, Condition::AdsOffForThisUser, true},
        {kAppOpen, Condition::FormatSwitchedOff, true},
        {kAppOpen, Condition::SdkNotStarted, true},
        {kBanner, Condition::NoAdUnit, true},
        {kBanner, Condition::AdsOffForThisUser, true},
        {kBanner, Condition::FormatSwitchedOff, true},
        {kBanner, Condition::SdkNotStarted, true},
    };
    for (const OffAtStartCase& k : cases) {
        SCOPED_TRACE(std::string(k.f.name) + ", " + NameOf(k.condition));
        Fresh();
        AdController& c = Started();
        c.showBannerOnIntialization = true;
        Arrange(*this, c, k.f, k.condition);
        EXPECT_NE(k.f.readyToLoad(c), k.staysOff);
        k.f.initialise(c);
        if (k.staysOff) {
            EXPECT_TRUE(mediation.calls.Calls().empty());
            EXPECT_TRUE(log_.Texts().empty());
            EXPECT_EQ(mediation.TotalSubscriberCount(k.f.format), 0);
            if (k.f.pacingMark) {
                EXPECT_EQ(k.f.pacingMark(c), engine::DateTime::MinValue());
            }
        } else {
            EXPECT_GT(mediation.TotalSubscriberCount(k.f.format), 0);
            EXPECT_EQ(Loads(k.f), 1);
        }
        Drop(c);
    }
}

struct ReadinessCase {
    const Format& f;
    Condition condition;
    bool readyToLoad;
    bool available;
};

TEST_F(FormatsTest, ReadinessAndAvailabilityNeedEveryCondition) {
    const ReadinessCase cases[] = {
        {kInterstitial, Condition::Met, true, true},
        {kInterstitial, Condition::NoAdUnit, false, false},
        {kInterstitial, Condition::AdsOffForThisUser, false, false},
        {kInterstitial, Condition::FormatSwitchedOff, false, false},
        {kInterstitial, Condition::SdkNotStarted, false, false},
        {kInterstitial, Condition::NoAdReadyInTheSdk, true, false},
        {kInterstitial, Condition::LoadInFlight, false, true},
        {kRewarded, Condition::Met, true, true},
        {kRewarded, Condition::NoAdUnit, false, false},
        // The player asks for rewarded ads: the user's ads switch is not asked.
        {kRewarded, Condition::AdsOffForThisUser, true, true},
        {kRewarded, Condition::FormatSwitchedOff, false, false},
        {kRewarded, Condition::SdkNotStarted, false, false},
        {kRewarded, Condition::NoAdReadyInTheSdk, true, false},
        {kRewarded, Condition::LoadInFlight, false, true},
        {kAppOpen, Condition::Met, true, true},
        {kAppOpen, Condition::NoAdUnit, false, false},
        {kAppOpen, Condition::AdsOffForThisUser, false, false},
        {kAppOpen, Condition::FormatSwitchedOff, false, false},
        {kAppOpen, Condition::SdkNotStarted, false, false},
        {kAppOpen, Condition::NoAdReadyInTheSdk, true, false},
        {kAppOpen, Condition::LoadInFlight, false, true},
    };
    for (const ReadinessCase& k : cases) {
        SCOPED_TRACE(std::string(k.f.name) + ", " + NameOf(k.condition));
        Fresh();
        *k.f.pacing = 5;
        AdController& c = Initialised(k.f);
        LoadSucceeds(k.f);
        // Shows are paced from the initialisation; loads are not.
        RunFor(4.5);
        EXPECT_TRUE(k.f.readyToLoad(c));
        EXPECT_FALSE(k.f.available(c));
        RunFor(1.0);
        Arrange(*this, c, k.f, k.condition);
        EXPECT_EQ(k.f.readyToLoad(c), k.readyToLoad);
        EXPECT_EQ(k.f.available(c), k.available);
        Drop(c);
    }
}

// --- Switched off at start --------------------------------------------------------------------

struct OffThenOnCase {
    const Format& f;
    /// Switches the format off for its initialisation; on again after it.
    void (*off)(FormatsTest&);
    void (*on)(FormatsTest&);
    /// Logged at each of the first two requests, with no ad ready.
    std::string refusedLine;
    /// Those two requests leave a load in flight.
    bool inFlight;
    /// Loads after the two requests with no ad ready, after one with an ad ready, and after two
    /// more a minute later.
    std::vector<int> loads;
    /// Shows after the request with an ad ready, and after each of the two a minute later.
    std::vector<int> shows;
    /// A full-screen ad was shown (AdConstants::IsAdWasShowing) after the request with an ad
    /// ready.
    bool adWasShowing;
    /// What the game heard from all of them.
    std::vector<std::string> heard;
};

TEST_F(FormatsTest, FormatOffAtStartNeverShowsAnAdWhoseCloseItCannotHear) {
    const OffThenOnCase cases[] = {
        // Ads were off at start-up and the user switches them on later: the one load the SDK
        // gets may come back ready, but no handler would turn the sound on at its close. No
        // answer is heard either, so the load stays in flight until its watchdog gives it up.
        {kInterstitial,
         [](FormatsTest& t) { t.SwitchAdsOff(); },
         [](FormatsTest& t) { t.SwitchAdsOn(); },
         "-------- Interstitial Ad is not ready yet --------",
         true,
         {1, 1, 2},
         {0, 0, 0},
         false,
         {}},
        {kRewarded,
         [](FormatsTest&) { AdConstants::showRewardedAd = false; },
         [](FormatsTest&) { AdConstants::showRewardedAd = true; },
         "-------- Rewarded Ad is not ready yet --------",
         true,
         {1, 1, 2},
         {0, 0, 0},
         false,
         {"no ad", "no ad", "no ad", "no ad", "no ad"}},
        // The app-open ad shows on resume, switch or not. Its close would not be heard, so it
        // does not take the screen from the other full-screen ads; no answer could clear an
        // in-flight mark, so none is kept and each request loads. The resume right after the
        // show is skipped once, as after every full-screen ad.
        {kAppOpen,
         [](FormatsTest&) { AdConstants::showApplovinAppOpen = false; },
         [](FormatsTest&) { AdConstants::showApplovinAppOpen = true; },
         "Load App Open Ad",
         false,
         {2, 2, 2},
         {1, 1, 2},
         true,
         {}},
    };
    for (const OffThenOnCase& k : cases) {
        SCOPED_TRACE(k.f.name);
        Fresh();
        AdController& c = Started();
        k.off(*this);
        k.f.initialise(c);
        EXPECT_TRUE(mediation.calls.Calls().empty());
        EXPECT_EQ(mediation.TotalSubscriberCount(k.f.format), 0);
        k.on(*this);
        const auto shows = [&] { return mediation.calls.Count(k.f.showCall); };

        k.f.request(*this, c);
        k.f.request(*this, c);
        EXPECT_EQ(log_.Count(k.refusedLine), 2);
        EXPECT_EQ(Loads(k.f), k.loads[0]);
        EXPECT_EQ(k.f.inFlight(c), k.inFlight);
        SetReady(k.f, true);
        RunFor(5.0);
        EXPECT_TRUE(k.f.available(c));
        k.f.request(*this, c);
        EXPECT_EQ(shows(), k.shows[0]);
        EXPECT_EQ(AdConstants::IsAdWasShowing, k.adWasShowing);
        EXPECT_FALSE(AdConstants::resumeFromAds);
        EXPECT_EQ(Loads(k.f), k.loads[1]);

        RunFor(60.0);
        k.f.request(*this, c);
        EXPECT_EQ(shows(), k.shows[1]);
        k.f.request(*this, c);
        EXPECT_EQ(shows(), k.shows[2]);
        EXPECT_EQ(Loads(k.f), k.loads[2]);
        EXPECT_EQ(listener.calls, k.heard);
        Drop(c);
    }
}

}  // namespace
