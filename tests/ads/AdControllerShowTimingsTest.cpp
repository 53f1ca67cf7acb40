// The full-screen formats against the timings players meet: long end cards, a trip to the store,
// closes that come late, twice or never, and reports of one show that arrive while another is on
// screen. Each case is a script of requests, notifications and waits over the scripted SDK.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"
#include "analytics/FbRemoteValues.h"

namespace {

using adpolicy::AdConstants;
using ads::AdController;
using ads::AdControllerProbe;
using platform::AdFormat;
using platform::MediationError;
using platform::MediationErrorCode;

// The same three constants go into AdsIds and into the scripted SDK's reports, so a report names
// the unit the controller was set up with. They must differ from one another.
constexpr const char* kInterstitialUnit = "fedcba9876543210";
constexpr const char* kRewardedUnit = "0a1b2c3d4e5f6";
constexpr const char* kAppOpenUnit = "0123456789abcdef";

// Read from the controller so that the scripts follow a changed limit. Waits of kLost - 5 and
// kLost + 5 fall on either side of it. The limit has to stay above 130 seconds, because the store
// trip case still expects the screen to be taken after that wait.
constexpr double kLost = AdController::kLostCloseSeconds;

// Requests, SDK reports, waits and checks share one list, so a script can check the state between
// two notifications and not only at its end.
enum class Do {
    /// The player asks for the rewarded ad.
    RequestRewarded,
    /// The level-end ad break asks for the interstitial.
    RequestInterstitial,
    /// The app comes back to the foreground.
    Resume,
    /// The SDK reports the reward (rewarded only).
    Reward,
    /// The SDK reports the close.
    Close,
    /// The SDK reports a display failure.
    DisplayFails,
    /// Real seconds pass, at 2 frames a second.
    Wait,
    /// A full-screen ad holds the screen (AdConstants::resumeFromAds), or not.
    ExpectScreenTaken,
    ExpectScreenFree,
    /// So many reward decisions have been made so far.
    ExpectDecisions,
};

// An aggregate that the helpers below fill by position: a reordered field would silently change
// what their braces mean.
struct Step {
    Do what;
    AdFormat format = AdFormat::Rewarded;
    /// Wait: seconds; ExpectDecisions: the count.
    double value = 0.0;
    /// The show the notification names; 0: none named.
    std::uint64_t showId = 0;
};

// Whatever is not Rewarded becomes an interstitial request, AppOpen included. An app-open ad is
// asked for with a Do::Resume step instead.
Step Request(AdFormat f) {
    return {f == AdFormat::Rewarded ? Do::RequestRewarded : Do::RequestInterstitial, f};
}
// The 0.0 only fills the place of value, so that id lands in showId.
Step Note(Do what, AdFormat f, std::uint64_t id = 0) {
    return {what, f, 0.0, id};
}
Step Wait(double seconds) {
    return {Do::Wait, AdFormat::Rewarded, seconds};
}
// The value matters to ExpectDecisions alone, which compares it as a whole number. The format is a
// filler here, as it is in Wait.
Step Expect(Do what, double value = 0.0) {
    return {what, AdFormat::Rewarded, value};
}

// One script and its two results. Refused requests leave no entry in shows, so a script may hold
// more requests than the counts add up to.
struct TimingCase {
    const char* name;
    std::vector<Step> steps;
    /// What the game heard, in order: sound off/on and the reward decisions.
    std::vector<std::string> heard;
    /// Show calls made: interstitial, rewarded, app-open.
    std::vector<int> shows;
};

class ShowTimingsTest : public testing_support::AdControllerTest {
  protected:
    ShowTimingsTest() { SetUnits(); }

    // Run again after every ResetAllStatics, before the controller of the next case is started.
    static void SetUnits() {
        ads::AdsIds::Values ids;
        ids.InterstitialAdUnitId = kInterstitialUnit;
        ids.RewardedAdUnitId = kRewardedUnit;
        ids.MRECBannerAdUnitId = kRewardedUnit;
        ids.AppOpenAdUnitId_MAX = kAppOpenUnit;
        ads::AdsIds::Set(ids);
    }

    /// Every full-screen format started, loaded and past its pacing; the SDK keeps an ad of
    /// each ready however many are shown.
    AdController& AllLoaded() {
        // The cases of a table run inside one test and share its fixture, so the statics and the
        // listener's record are cleared first. Prefs, units and subscriptions are then put in
        // place before Started(), so the controller finds them from its first step.
        ResetAllStatics();
        prefs.SetInt("ADS_KEY", 1);
        SetUnits();
        listener.calls.clear();
        ListenToEverything();
        AdController& c = Started();
        AdControllerProbe::InitializeInterstitialAds(c);
        AdControllerProbe::InitializeRewardedAds(c);
        AdControllerProbe::InitializeAppOpenAds(c);
        for (const auto& [format, unit] : {std::pair{AdFormat::Interstitial, kInterstitialUnit},
                                           std::pair{AdFormat::Rewarded, kRewardedUnit},
                                           std::pair{AdFormat::AppOpen, kAppOpenUnit}}) {
            // Readiness stays on for the rest of the case, since no step of a script turns it off.
            // A second request can therefore show an ad without another loaded report, and a
            // refusal comes from the controller's own rules, not from an empty SDK.
            mediation.SetReady(format, true);
            mediation.FireLoaded(format, unit);
        }
        RunFor(3.0);
        // Drops the calls made during the set-up, so the show counts at the end belong to the
        // script alone.
        mediation.calls.Clear();
        return c;
    }

    static const char* UnitOf(AdFormat f) {
        return f == AdFormat::Interstitial ? kInterstitialUnit
               : f == AdFormat::Rewarded   ? kRewardedUnit
                                           : kAppOpenUnit;
    }

    int Decisions() const {
        int n = 0;
        for (const std::string& call : listener.calls) {
            // Each comparison adds 0 or 1. Sound changes and "no ad" are not decisions and add
            // nothing.
            n += call == "gave" || call == "cancelled";
        }
        return n;
    }

    // Carries out one step, either by driving the controller or the SDK or by checking the state
    // at that moment. The scripts number shows from 1 in each case and across formats: an
    // interstitial shown first is 1 and the rewarded ad after it is 2. A step without an id sends
    // 0, a report that names no show.
    void Play(AdController& c, const Step& s) {
        platform::AdInfo info;
        info.showId = s.showId;
        const std::string unit = UnitOf(s.format);
        switch (s.what) {
            case Do::RequestRewarded:
                AdControllerProbe::ShowRewardedAd(c, "DoubleCoins");
                break;
            case Do::RequestInterstitial:
                AdControllerProbe::ShowInterstitial(c, "LevelComplete");
                break;
            case Do::Resume:
                // The app has to go to the background first, so that the second call is a real
                // return to the foreground.
                engine().SetApplicationPaused(true);
                engine().SetApplicationPaused(false);
                break;
            case Do::Reward:
                mediation.FireRewardReceived(unit, platform::AdReward{"coins", 10}, info);
                break;
            case Do::Close:
                mediation.FireHidden(s.format, unit, info);
                break;
            case Do::DisplayFails:
                mediation.FireDisplayFailed(
                    s.format, unit, MediationError{MediationErrorCode::AdDisplayFailed, ""}, info);
                break;
            case Do::Wait:
                // Half-second frames keep the waits past kLost short to run. Wait(0.5) is then a
                // single frame, still within the grace for a late reward, while the Wait(2) that
                // ends the released show case must outlast that grace.
                RunFor(s.value, 0.5);
                break;
            case Do::ExpectScreenTaken:
                EXPECT_TRUE(AdConstants::resumeFromAds);
                break;
            case Do::ExpectScreenFree:
                EXPECT_FALSE(AdConstants::resumeFromAds);
                break;
            case Do::ExpectDecisions:
                EXPECT_EQ(Decisions(), static_cast<int>(s.value));
                break;
        }
    }
};

// Plays each script on a controller of its own, then compares what the game heard and how many
// shows the SDK was asked for.
TEST_F(ShowTimingsTest, OnlyEachShowsOwnCloseEndsItAndDecidesItsReward) {
    const AdFormat I = AdFormat::Interstitial;
    const AdFormat R = AdFormat::Rewarded;
    const AdFormat A = AdFormat::AppOpen;
    // In the released show case, show 1 earns its reward but its close is lost, so after kLost the
    // sound returns with no decision. Show 2 turns the sound off. The close naming show 1 then
    // delivers "gave" with no "sound on", as show 2 still holds the screen. The close of show 2
    // brings the sound back, and with no reward for it the wait ends in "cancelled". In the
    // app-open case the one "sound off" is the interstitial's: the app-open show itself leaves the
    // sound alone, and the first interstitial request is refused.
    const TimingCase cases[] = {
        {"a trip to the store: the reward and the close come after two minutes",
         {Request(R), Wait(130), Expect(Do::ExpectScreenTaken), Note(Do::Reward, R),
          Note(Do::Close, R)},
         {"sound off", "sound on", "gave"},
         {0, 1, 0}},
        {"a long end card: the close comes 30 s after the reward; no interstitial over it",
         {Request(R), Wait(5), Note(Do::Reward, R), Wait(30), Expect(Do::ExpectScreenTaken),
          Expect(Do::ExpectDecisions, 0), Request(I), Note(Do::Close, R), Request(I)},
         {"sound off", "sound on", "gave", "sound off"},
         {1, 1, 0}},
        {"the reward just after the close still counts",
         {Request(R), Note(Do::Close, R), Wait(0.5), Note(Do::Reward, R)},
         {"sound off", "sound on", "gave"},
         {0, 1, 0}},
        {"a lost rewarded close: the screen and sound come back, the late close decides",
         {Request(R), Note(Do::Reward, R), Wait(kLost - 5), Expect(Do::ExpectScreenTaken), Wait(10),
          Expect(Do::ExpectScreenFree), Expect(Do::ExpectDecisions, 0), Note(Do::Close, R),
          Note(Do::Close, R)},
         {"sound off", "sound on", "gave"},
         {0, 1, 0}},
        {"a lost interstitial close does not end the format",
         {Request(I), Wait(kLost + 5), Expect(Do::ExpectScreenFree), Request(I)},
         {"sound off", "sound on", "sound off"},
         {2, 0, 0}},
        {"a lost app-open close does not block the other formats",
         {{Do::Resume, A},
          Expect(Do::ExpectScreenTaken),
          Request(I),
          Wait(kLost + 5),
          Expect(Do::ExpectScreenFree),
          Request(I)},
         {"sound off"},
         {1, 0, 1}},
        {"a repeated interstitial close or a stray failure leaves the rewarded ad alone",
         {Request(I), Note(Do::Close, I, 1), Wait(3), Request(R), Note(Do::Close, I, 1),
          Note(Do::DisplayFails, I), Expect(Do::ExpectScreenTaken), Request(I),
          Note(Do::Reward, R, 2), Note(Do::Close, R, 2)},
         {"sound off", "sound on", "sound off", "sound on", "gave"},
         {1, 1, 0}},
        {"a late repeat of the last rewarded close is not the close of the one on screen",
         {Request(R), Note(Do::Reward, R, 1), Note(Do::Close, R, 1), Wait(3), Request(R),
          Note(Do::Close, R, 1), Wait(2), Expect(Do::ExpectScreenTaken),
          Expect(Do::ExpectDecisions, 1), Note(Do::Reward, R, 2), Note(Do::Close, R, 2)},
         {"sound off", "sound on", "gave", "sound off", "sound on", "gave"},
         {0, 2, 0}},
        {"a released show's own close decides it while the next one is on screen",
         {Request(R), Note(Do::Reward, R, 1), Wait(kLost + 5), Request(R), Note(Do::Close, R, 1),
          Expect(Do::ExpectScreenTaken), Note(Do::Close, R, 2), Wait(2)},
         {"sound off", "sound on", "sound off", "gave", "sound on", "cancelled"},
         {0, 2, 0}},
        {"a display failure of the show on screen ends it; a repeat changes nothing",
         {Request(R), Note(Do::DisplayFails, R, 1), Wait(3), Request(I),
          Note(Do::DisplayFails, R, 1), Expect(Do::ExpectScreenTaken)},
         {"sound off", "sound on", "sound off"},
         {1, 1, 0}},
    };
    for (const TimingCase& k : cases) {
        SCOPED_TRACE(k.name);
        AdController& c = AllLoaded();
        for (std::size_t i = 0; i < k.steps.size(); ++i) {
            // Counts from 1, so a failure message gives the case name and the position of the step
            // in its script.
            SCOPED_TRACE("step " + std::to_string(i + 1));
            Play(c, k.steps[i]);
        }
        // A rewarded display failure also delivers "no ad". The table is about sound and
        // decisions, so that entry is left out before comparing.
        std::vector<std::string> heard;
        for (const std::string& call : listener.calls) {
            if (call != "no ad") {
                heard.push_back(call);
            }
        }
        EXPECT_EQ(heard, k.heard);
        EXPECT_EQ((std::vector<int>{mediation.calls.Count("ShowInterstitial"),
                                    mediation.calls.Count("ShowRewardedAd"),
                                    mediation.calls.Count("ShowAppOpenAd")}),
                  k.shows);
        // Each case lets go of its controller before the next one resets the statics and starts
        // another.
        Drop(c);
    }
}

// Checks both sides of the load watchdog for each format: with a limit of 60 seconds, the requests
// come at 59 and at 61. The first must not start a load, the second must.
TEST_F(ShowTimingsTest, ALostLoadAnswerIsGivenUpAfterAMinuteForEveryFormat) {
    struct LoadCase {
        const char* name;
        AdFormat format;
        const char* loadCall;
    };
    const LoadCase cases[] = {
        {"interstitial", AdFormat::Interstitial, "LoadInterstitial"},
        {"rewarded", AdFormat::Rewarded, "LoadRewardedAd"},
        {"app-open", AdFormat::AppOpen, "LoadAppOpenAd"},
    };
    for (const LoadCase& k : cases) {
        SCOPED_TRACE(k.name);
        // AllLoaded is no use here, because it answers the first loads and this test needs them
        // left open.
        ResetAllStatics();
        prefs.SetInt("ADS_KEY", 1);
        SetUnits();
        AdController& c = Started();
        AdControllerProbe::InitializeInterstitialAds(c);
        AdControllerProbe::InitializeRewardedAds(c);
        AdControllerProbe::InitializeAppOpenAds(c);
        // Each first load's answer is lost; the requests below ask for a load again. The
        // watchdog counts game time, which runs with frames of 0.25 s.
        const auto ask = [&] {
            // With no ad ready the request shows nothing, but it makes the controller ask for a
            // load unless one is still in flight.
            switch (k.format) {
                case AdFormat::Interstitial:
                    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
                    break;
                case AdFormat::Rewarded:
                    AdControllerProbe::ShowRewardedAd(c, "DoubleCoins");
                    break;
                default:
                    engine().SetApplicationPaused(true);
                    engine().SetApplicationPaused(false);
                    break;
            }
        };
        // The initialisation itself asked for this load. The call record is not cleared within the
        // case, so the later count of 2 includes it.
        ASSERT_EQ(mediation.calls.Count(k.loadCall), 1);
        RunFor(AdController::kLoadWatchdogSeconds - 1.0, 0.25);
        ask();
        EXPECT_EQ(mediation.calls.Count(k.loadCall), 1);
        RunFor(2.0, 0.25);
        ask();
        EXPECT_EQ(mediation.calls.Count(k.loadCall), 2);
        // A late answer of the first load is handled as usual and the format serves again.
        mediation.SetReady(k.format, true);
        // The report carries only format and unit, so nothing in it tells which of the two loads
        // it answers.
        mediation.FireLoaded(k.format, UnitOf(k.format));
        RunFor(3.0, 0.25);
        ask();
        const char* showCall = k.format == AdFormat::Interstitial ? "ShowInterstitial"
                               : k.format == AdFormat::Rewarded   ? "ShowRewardedAd"
                                                                  : "ShowAppOpenAd";
        // Exactly one show over the whole case also proves that the two earlier requests showed
        // nothing.
        EXPECT_EQ(mediation.calls.Count(showCall), 1);
        Drop(c);
    }
}

}  // namespace
