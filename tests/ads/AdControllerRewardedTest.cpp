// What every format does alike (initialisation, staying off, readiness, retries, analytics,
// tear-down) is in AdControllerFormatsTest.cpp and AdControllerFormatsReportsTest.cpp.

#include "ads/AdController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"

namespace {

using adpolicy::AdConstants;
using ads::AdController;
using ads::AdControllerProbe;
using platform::AdFormat;
using platform::MediationError;
using platform::MediationErrorCode;
using testing_support::AdControllerTest;
using testing_support::Listener;

// One value of the reward flag, with the single listener call and the single log line it must
// produce.
struct RewardCase {
    bool sawRewarded;
    const char* delivered;
    const char* line;
};

TEST_F(AdControllerTest, DecideForRewardGrantsOrCancelsByTheRewardFlag) {
    const RewardCase cases[] = {
        {true, "gave", "-------- Gave Reward --------"},
        {false, "cancelled", "-------- Reward Skipped --------"},
    };
    AdController& c = Create();
    AdController::SubscribeGaveRewardMethod(
        AdController::rewardedVideoWatched::Bind<&Listener::Gave>(&listener));
    AdController::SubscribeCancelRewardedAdMethod(
        AdController::cancelRewardedAd::Bind<&Listener::Cancelled>(&listener));
    // Both rows run on one controller, which shows that DecideForReward reads the flag anew on
    // each call. The records are cleared per row so that each can be compared with a one-entry
    // list; a decision that notified both subscribers or logged twice would fail.
    for (const RewardCase& rc : cases) {
        listener.calls.clear();
        log_.Clear();
        adpolicy::AdConstants::sawRewarded = rc.sawRewarded;
        c.DecideForReward();
        EXPECT_EQ(listener.calls, std::vector<std::string>{rc.delivered});
        EXPECT_EQ(log_.Texts(), std::vector<std::string>{rc.line});
    }
}

// The interstitial mark moves to the current time when two things hold: the reward is granted and
// the reset switch is on. Three decisions, five seconds apart, separate the cases: granted with
// the switch at its default keeps MinValue, granted with it on writes the current time, skipped
// with it still on keeps the earlier mark.
TEST_F(AdControllerTest, GrantedRewardRestartsInterstitialPacingOnlyWhenAsked) {
    adpolicy::AdConstants::sawRewarded = true;
    AdController& c = Create();
    RunFor(5.0);
    c.DecideForReward();
    EXPECT_EQ(c.currentTime_Interstitial, engine::DateTime::MinValue());

    c.shouldResetIntersititialTimeOnReward = true;
    RunFor(5.0);
    c.DecideForReward();
    EXPECT_EQ(c.currentTime_Interstitial, engine().time().Now());
    // Rules out a clock that itself stands at MinValue, for which the equality above would hold
    // without any write.
    EXPECT_GT(c.currentTime_Interstitial, engine::DateTime::MinValue());

    // A skipped reward leaves the mark alone.
    const engine::DateTime mark = c.currentTime_Interstitial;
    adpolicy::AdConstants::sawRewarded = false;
    // Moves the clock away from the mark; without this an unwanted write of the current time would
    // go unnoticed.
    RunFor(5.0);
    c.DecideForReward();
    EXPECT_EQ(c.currentTime_Interstitial, mark);
}

TEST_F(AdControllerTest, NoAdAvailableShowsTheAlertAndNotifies) {
    AdController& c = Create();
    log_.Clear();
    AdController::SubscribeNoRewardedVideoMethod(
        AdController::NoRewardedAd::Bind<&Listener::NoAd>(&listener));
    c.NoAdAvailable();

    EXPECT_EQ(log_.Texts(), std::vector<std::string>{"-------- No Rewarded Ad Available --------"});
    EXPECT_EQ(alerts.calls.Lines(),
              std::vector<std::string>{"ShowAlert(Try Later, Ad is Not Available right now.)"});
    // Asserted, not just expected, because the next lines dereference it. The popup carries no
    // buttons of its own and has one subscriber, the handler that the dismissal takes off below.
    ASSERT_TRUE(alerts.Latest());
    EXPECT_TRUE(alerts.Latest()->Buttons().empty());
    EXPECT_EQ(alerts.Latest()->SubscriberCount(), 1);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"no ad"});

    // Dismissal only takes the handler off; the popup stays stored.
    alerts.DismissLatest(0);
    EXPECT_EQ(alerts.Latest()->SubscriberCount(), 0);
    EXPECT_TRUE(AdControllerProbe::AlertKept(c));
    // Still the one line checked above, so the dismissal itself logs nothing.
    EXPECT_EQ(log_.Texts().size(), 1u);
}

TEST_F(AdControllerTest, NoAdAvailableWithoutAPopupStillLogsAndNotifies) {
    AdController& c = Create();
    AdController::SubscribeNoRewardedVideoMethod(
        AdController::NoRewardedAd::Bind<&Listener::NoAd>(&listener));
    // The next attempt to show an alert gives no popup. The attempt is still recorded, but the
    // controller has nothing to keep, and neither the log line nor the notification may depend on
    // it.
    alerts.FailNextShows(1);
    c.NoAdAvailable();
    EXPECT_EQ(log_.Count("-------- No Rewarded Ad Available --------"), 1);
    EXPECT_EQ(alerts.calls.Count("ShowAlert"), 1);
    EXPECT_FALSE(AdControllerProbe::AlertKept(c));
    EXPECT_EQ(listener.calls, std::vector<std::string>{"no ad"});

    // No alert service at all counts the same.
    engine().services().Set<platform::NativeAlert>(nullptr);
    c.NoAdAvailable();
    // The listener was not cleared after the first request, so the two entries are one for each
    // request.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"no ad", "no ad"}));
}

// --- The rewarded format over the scripted SDK -------------------------------------------------

constexpr const char* kUnit = "0a1b2c3d4e5f6";

const std::string kNotReady = "-------- Rewarded Ad is not ready yet --------";
const std::string kNoAd = "-------- No Rewarded Ad Available --------";
const std::string kLoaded = "-------- Rewarded ad loaded --------";
const std::string kDismissed = "-------- Rewarded ad dismissed --------";
const std::string kReceived = "-------- Rewarded ad received reward --------";
const std::string kGave = "-------- Gave Reward --------";
const std::string kSkipped = "-------- Reward Skipped --------";
const std::string kSoundOff = "-------- Game Sound => OFF --------";
const std::string kSoundOn = "-------- Game Sound => ON --------";
const std::string kWatchdog = "resetRewardedAdisbeingLoaded";
const std::string kIgnoredClose =
    "-------- Rewarded ad dismissed for no show of ours on screen: ignored --------";

/// The rewarded unit and the interstitial's, so that the two formats can meet.
void SetUnits() {
    ads::AdsIds::Values ids;
    ids.RewardedAdUnitId = kUnit;
    ids.MRECBannerAdUnitId = kUnit;
    ids.InterstitialAdUnitId = "fedcba9876543210";
    ads::AdsIds::Set(ids);
}

/// A controller whose SDK has reported its start, with a listener on every notification a
/// rewarded ad can give: the reward decision, the unavailable ad and the game sound.
class RewardedTest : public AdControllerTest {
  protected:
    RewardedTest() {
        SetUnits();
        ListenToEverything();
    }

    /// Starts every case of a table afresh.
    void Fresh() {
        ResetAllStatics();
        prefs.SetInt("ADS_KEY", 1);
        SetUnits();
        listener.calls.clear();
        ListenToEverything();
    }

    /// Started and initialised, its first load answered by an ad ready to show, and the pacing
    /// from the initialisation over.
    AdController& Loaded() {
        AdController& c = Started();
        AdControllerProbe::InitializeRewardedAds(c);
        LoadSucceeds();
        // Pacing counts from the initialisation, and the extra half second puts the clock clearly
        // past its end. A test that changes AdDelayReward has to do so before it calls Loaded. The
        // records are cleared afterwards, so the first load is not counted: a later Loads() of 1
        // means one reload.
        RunFor(AdConstants::AdDelayReward + 0.5);
        mediation.calls.Clear();
        log_.Clear();
        return c;
    }

    // Readiness and the report are separate in the scripted SDK. Readiness is set first so that it
    // already holds while the loaded handler runs, and it stays on until a test turns it off, even
    // during a show.
    void LoadSucceeds() {
        mediation.SetReady(AdFormat::Rewarded, true);
        mediation.FireLoaded(AdFormat::Rewarded, kUnit);
    }
    // Reports the failure alone and leaves the SDK's readiness answer as it was. The code can be
    // chosen because it appears in the controller's log line.
    void LoadFails(MediationErrorCode code = MediationErrorCode::NoFill) {
        mediation.FireLoadFailed(AdFormat::Rewarded, kUnit, MediationError{code, "no fill"});
    }
    void Show(AdController& c, const std::string& placement = "DoubleCoins") {
        AdControllerProbe::ShowRewardedAd(c, placement);
    }
    /// The user earns the reward of the ad on screen.
    void Reward() { mediation.FireRewardReceived(kUnit, platform::AdReward{"coins", 10}); }
    /// The ad closes; the SDK has no ad ready until the next load answers.
    void Close() {
        mediation.SetReady(AdFormat::Rewarded, false);
        mediation.FireHidden(AdFormat::Rewarded, kUnit);
    }
    // As in Close, readiness goes off before the report, so whatever the handler does in response
    // already sees an SDK without an ad.
    void DisplayFails() {
        mediation.SetReady(AdFormat::Rewarded, false);
        mediation.FireDisplayFailed(AdFormat::Rewarded, kUnit,
                                    MediationError{MediationErrorCode::AdDisplayFailed, ""});
    }
    /// Past the wait for a late reward.
    void PastTheGrace() { RunFor(AdController::kLateRewardGraceSeconds + 0.1); }

    int Shows() const { return mediation.calls.Count("ShowRewardedAd"); }
    int Loads() const { return mediation.calls.Count("LoadRewardedAd"); }
    /// The decisions delivered so far.
    std::vector<std::string> Decisions() const {
        std::vector<std::string> out;
        for (const std::string& call : listener.calls) {
            if (call == "gave" || call == "cancelled") {
                out.push_back(call);
            }
        }
        return out;
    }
};

// --- The user's ads switch ---------------------------------------------------------------------

TEST_F(RewardedTest, AWholeRoundGoesThroughWithTheUsersAdsSwitchOff) {
    AdController& c = Loaded();
    SwitchAdsOff();
    Show(c);
    Reward();
    Close();
    EXPECT_EQ(Shows(), 1);
    EXPECT_EQ(Decisions(), std::vector<std::string>{"gave"});
}

// --- Show and the reward decision ---------------------------------------------------------------

TEST_F(RewardedTest, ShowMutesTheGameMarksTheScreenAndHandsThePlacementToTheSdk) {
    AdController& c = Loaded();
    // Raised by hand so that the false at the end proves that Show cleared the flag.
    AdConstants::sawRewarded = true;
    Show(c, "DoubleCoins");
    EXPECT_EQ(
        mediation.calls.LinesOf("ShowRewardedAd"),
        std::vector<std::string>{std::string("ShowRewardedAd(") + kUnit + ", DoubleCoins, none)"});
    EXPECT_EQ(listener.calls, std::vector<std::string>{"sound off"});
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{kSoundOff});
    EXPECT_TRUE(AdConstants::resumeFromAds);
    // A reward left over from an earlier ad does not count for this one.
    EXPECT_FALSE(AdConstants::sawRewarded);
}

/// One ad's notifications after the show: 'R' a reward, 'H' a close, 'W' a wait past the late
/// reward's grace, 'w' a wait within it.
struct OrderCase {
    const char* name;
    const char* script;
    // Must hold at least one entry: the test also compares the last one with the last listener
    // call, and back() on an empty vector is undefined.
    std::vector<std::string> decisions;
};

TEST_F(RewardedTest, EachCloseDecidesTheRewardOnceWhateverTheOrderOfTheNotifications) {
    const OrderCase cases[] = {
        {"reward, then close", "RHW", {"gave"}},
        {"closed early", "HW", {"cancelled"}},
        {"reward just after the close", "HwRW", {"gave"}},
        {"reward long after the close", "HWRW", {"cancelled"}},
        {"reward twice, close twice", "RRHHW", {"gave"}},
        {"close twice, then the reward", "HHwRW", {"gave"}},
        {"close, wait, close again", "HWHW", {"cancelled"}},
    };
    for (const OrderCase& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        AdController& c = Loaded();
        Show(c);
        for (const char* step = k.script; *step; ++step) {
            switch (*step) {
                case 'R':
                    Reward();
                    break;
                case 'H':
                    Close();
                    break;
                case 'W':
                    PastTheGrace();
                    break;
                case 'w':
                    RunFor(AdController::kLateRewardGraceSeconds / 2);
                    break;
            }
        }
        EXPECT_EQ(Decisions(), k.decisions);
        // The sound went off once and on once; the decision came after the sound.
        EXPECT_EQ(listener.calls.front(), "sound off");
        EXPECT_EQ(std::count(listener.calls.begin(), listener.calls.end(), "sound on"), 1);
        EXPECT_EQ(listener.calls.back(), k.decisions.back());
        // The first close is the show's; a repeated one is only logged as ignored.
        EXPECT_EQ(log_.Count(kDismissed), 1);
        EXPECT_EQ(log_.Count(kIgnoredClose),
                  std::count(k.script, k.script + std::strlen(k.script), 'H') - 1);
        EXPECT_FALSE(AdConstants::resumeFromAds);
        EXPECT_TRUE(AdConstants::IsAdWasShowing);
        Drop(c);
    }
}

TEST_F(RewardedTest, RewardBeforeTheCloseIsGrantedAtTheClose) {
    AdController& c = Loaded();
    Show(c);
    Reward();
    EXPECT_TRUE(Decisions().empty());
    log_.Clear();
    // No time passes between the close and the checks: a reward that is already marked needs no
    // grace, so the sound and the grant come within the close report itself.
    Close();
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{kDismissed, kSoundOn, kGave}));
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"sound off", "sound on", "gave"}));
    // The next ad is asked for at once.
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(AdControllerProbe::RewardedPacingMark(c), engine().time().Now());
}

TEST_F(RewardedTest, CloseWithoutTheRewardCancelsOnceTheGraceIsOverEvenWithTheGameStopped) {
    AdController& c = Loaded();
    Show(c);
    // The game stopped its clock for the ad; the answer must come all the same.
    engine().time().SetTimeScale(0.0f);
    Close();
    EXPECT_TRUE(Decisions().empty());
    EXPECT_EQ(listener.calls.back(), "sound on");
    // The checks sit 0.1 seconds on either side of the end of the grace, and the time scale is
    // still zero, so the wait cannot be running on scaled game time.
    RunFor(AdController::kLateRewardGraceSeconds - 0.1);
    EXPECT_TRUE(Decisions().empty());
    RunFor(0.2);
    EXPECT_EQ(Decisions(), std::vector<std::string>{"cancelled"});
    EXPECT_EQ(log_.Count(kSkipped), 1);
    // A reward that comes later still grants nothing and stays marked until the next show.
    Reward();
    PastTheGrace();
    EXPECT_EQ(Decisions(), std::vector<std::string>{"cancelled"});
    EXPECT_TRUE(AdConstants::sawRewarded);
}

TEST_F(RewardedTest, RequestWhileTheAdIsOnScreenIsTheSameRequest) {
    AdController& c = Loaded();
    Show(c);
    Reward();
    log_.Clear();
    // A second tap on the reward button; the SDK still answers that it has an ad ready.
    Show(c);
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{"-------- Rewarded Ad is already showing "
                                                     "--------"});
    EXPECT_EQ(Shows(), 1);
    // A new show clears this flag. Clearing it for a repeated request would lose the reward
    // already earned, and the close below would wait for another instead of granting.
    EXPECT_TRUE(AdConstants::sawRewarded);
    EXPECT_TRUE(alerts.calls.Calls().empty());
    Close();
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"sound off", "sound on", "gave"}));
}

TEST_F(RewardedTest, NewShowDecidesTheCloseStillWaitingForItsReward) {
    // Set before Loaded, which waits out the delay. With a delay above zero the shows made right
    // after a close would be refused by pacing and could not meet a close that is still waiting.
    AdConstants::AdDelayReward = 0;
    AdController& c = Loaded();
    Show(c);
    Close();
    // Refused requests (no ad ready yet) leave the wait alone: its reward still counts.
    Show(c);
    EXPECT_EQ(listener.calls.back(), "no ad");
    Reward();
    EXPECT_EQ(Decisions(), std::vector<std::string>{"gave"});

    // A request that shows decides the waiting close first, then the new ad has its own flag.
    LoadSucceeds();
    Show(c);
    ASSERT_EQ(Shows(), 2);
    Close();
    LoadSucceeds();
    listener.calls.clear();
    // The second ad closed without a reward and no time has passed since, so its grace is still
    // running. This show settles it as cancelled before muting the game for the third ad; left
    // open, it could take the third ad's reward for its own.
    Show(c);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"cancelled", "sound off"}));
    EXPECT_EQ(Shows(), 3);
    Reward();
    Close();
    // Long enough for the second ad's wait to run out as well, so a wait that had not been ended
    // would add a third decision here.
    PastTheGrace();
    EXPECT_EQ(Decisions(), (std::vector<std::string>{"cancelled", "gave"}));
}

TEST_F(RewardedTest, RefusedRequestShowsTheAlertNotifiesAndAsksForALoad) {
    AdController& c = Started();
    AdControllerProbe::InitializeRewardedAds(c);
    // Ends the first load, so that the refused request is free to ask for another. No time passes
    // in this test, so the load counted below cannot be the scheduled retry.
    LoadFails();
    mediation.calls.Clear();
    log_.Clear();
    AdConstants::sawRewarded = true;
    Show(c);
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{kNotReady, kNoAd}));
    EXPECT_EQ(mediation.calls.Lines(),
              (std::vector<std::string>{std::string("IsRewardedAdReady(") + kUnit + ")",
                                        std::string("LoadRewardedAd(") + kUnit + ")"}));
    EXPECT_EQ(alerts.calls.Count("ShowAlert"), 1);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"no ad"});
    EXPECT_FALSE(AdConstants::sawRewarded);
    EXPECT_FALSE(AdConstants::resumeFromAds);
}

// --- Pacing -----------------------------------------------------------------------------------

TEST_F(RewardedTest, ShowsArePacedByAdDelayRewardFromTheInitialisationAndFromEachClose) {
    // With a delay of 10, the request 9.5 seconds after the initialisation is refused and the one
    // at 10.5 shows. The ad stays up for 15 seconds, so pacing counted from the show would be over
    // at the close; yet 9.5 seconds after the close the request is refused, and at 10.5 it shows.
    // With 0 there is no time before the end of the delay, so the refusals are skipped.
    for (int delay : {0, 2, 10}) {
        SCOPED_TRACE(delay);
        Fresh();
        AdConstants::AdDelayReward = delay;
        AdController& c = Started();
        AdControllerProbe::InitializeRewardedAds(c);
        LoadSucceeds();
        if (delay > 0) {
            RunFor(delay - 0.5);
            Show(c);
            EXPECT_EQ(Shows(), 0);
            RunFor(1.0);
        }
        Show(c);
        ASSERT_EQ(Shows(), 1);
        // The ad stays up longer than the delay: pacing counts from the close.
        RunFor(delay + 5.0);
        Reward();
        Close();
        LoadSucceeds();
        // The sound calls, the grant and the alert of the first refusal are recorded by now, so
        // both records start over for the exact checks on the second refusal.
        listener.calls.clear();
        alerts.calls.Clear();
        if (delay > 0) {
            RunFor(delay - 0.5);
            Show(c);
            EXPECT_EQ(Shows(), 1);
            EXPECT_EQ(listener.calls, std::vector<std::string>{"no ad"});
            EXPECT_EQ(alerts.calls.Count("ShowAlert"), 1);
            RunFor(1.0);
        }
        Show(c);
        EXPECT_EQ(Shows(), 2);
        alerts.calls.Clear();
        Drop(c);
    }
}

// --- Display failure ----------------------------------------------------------------------------

TEST_F(RewardedTest, DisplayFailureTurnsTheSoundOnTellsTheGameNoAdAndReloads) {
    AdController& c = Loaded();
    Show(c);
    log_.Clear();
    DisplayFails();
    EXPECT_EQ(log_.Texts(),
              (std::vector<std::string>{
                  "-------- Rewarded ad failed to display with error code: AdDisplayFailed "
                  "--------",
                  kSoundOn, kNoAd}));
    // The game gets the unavailable answer in place of a reward decision, and the sound that the
    // show turned off is back on before it.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"sound off", "sound on", "no ad"}));
    EXPECT_EQ(alerts.calls.Count("ShowAlert"), 1);
    EXPECT_FALSE(AdConstants::resumeFromAds);
    // A close raises this flag; a failed display must not, since no ad was seen.
    EXPECT_FALSE(AdConstants::IsAdWasShowing);
    EXPECT_EQ(Loads(), 1);
    // No decision was due, now or later.
    PastTheGrace();
    EXPECT_TRUE(Decisions().empty());
    // The format is free for the next request.
    LoadSucceeds();
    RunFor(AdConstants::AdDelayReward + 0.5);
    Show(c);
    EXPECT_EQ(Shows(), 2);
}

TEST_F(RewardedTest, StrayFailureOrCloseReportLeavesAnotherFullScreenAdAlone) {
    AdController& c = Loaded();
    Show(c);
    Reward();
    Close();
    // An interstitial is on screen now, and the SDK repeats the rewarded ad's reports.
    AdConstants::resumeFromAds = true;
    listener.calls.clear();
    log_.Clear();
    DisplayFails();
    Close();
    Reward();
    PastTheGrace();
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_TRUE(AdConstants::resumeFromAds);
    EXPECT_EQ(alerts.calls.Count("ShowAlert"), 0);
    EXPECT_EQ(log_.Count(kDismissed), 0);
    EXPECT_EQ(log_.Count(kIgnoredClose), 1);
}

// --- Other full-screen ads ----------------------------------------------------------------------

TEST_F(RewardedTest, NoRewardedAdOverAnotherFullScreenAdNorTheOtherWayRound) {
    AdController& c = Loaded();
    AdControllerProbe::InitializeInterstitialAds(c);
    mediation.SetReady(AdFormat::Interstitial, true);
    mediation.FireLoaded(AdFormat::Interstitial, "fedcba9876543210");
    RunFor(2.0);

    // An interstitial is up: the rewarded request gets the unavailable answer.
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    // Asserted because the refusal below means something only with the interstitial really on
    // screen.
    ASSERT_EQ(mediation.calls.Count("ShowInterstitial"), 1);
    listener.calls.clear();
    Show(c);
    EXPECT_EQ(Shows(), 0);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"no ad"});
    mediation.FireHidden(AdFormat::Interstitial, "fedcba9876543210");

    // A rewarded ad is up: the level-end interstitial is not put over it.
    Show(c);
    ASSERT_EQ(Shows(), 1);
    RunFor(2.0);
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(mediation.calls.Count("ShowInterstitial"), 1);
    Reward();
    Close();
    // No time has passed since the same request was refused, so it was the rewarded ad on screen,
    // and not interstitial pacing, that held it back.
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(mediation.calls.Count("ShowInterstitial"), 2);
}

// --- Loads and the watchdog ---------------------------------------------------------------------

TEST_F(RewardedTest, UnansweredLoadBlocksNewLoadsForSixtySecondsAndALateAnswerStillCounts) {
    AdController& c = Started();
    AdControllerProbe::InitializeRewardedAds(c);
    ASSERT_EQ(Loads(), 1);
    // The watchdog runs for 60 seconds from the load: the request at 59.5 is dropped, the one at
    // 60.5 goes out. The record is not cleared here, so the load from the initialisation counts as
    // the first.
    RunFor(59.5);
    AdControllerProbe::LoadRewardedAd(c);
    EXPECT_EQ(Loads(), 1);
    RunFor(1.0);
    EXPECT_FALSE(AdControllerProbe::RewardedLoadInFlight(c));
    AdControllerProbe::LoadRewardedAd(c);
    EXPECT_EQ(Loads(), 2);
    // The first load's answer arrives now and is handled as any answer.
    log_.Clear();
    LoadSucceeds();
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{kLoaded});
    // The answer names the ad unit but not the load it belongs to, so it also cancels the watchdog
    // of the second load.
    EXPECT_FALSE(c.IsInvoking(kWatchdog));
}

TEST_F(RewardedTest, AnAnswerCancelsItsWatchdogSoThatItCannotFreeALaterLoad) {
    const struct {
        const char* name;
        bool succeeds;
    } cases[] = {{"loaded", true}, {"failed", false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Fresh();
        AdController& c = Started();
        AdControllerProbe::InitializeRewardedAds(c);
        // Counted from the first load, whose watchdog was due at 60: the answer comes at 30, and
        // the next load starts at 40 after a success or at 32, by the retry, after a failure. At
        // 65 the old watchdog would have fired, while the new load's own is due no earlier than
        // 92, so the load must still be in flight.
        RunFor(30.0);
        k.succeeds ? LoadSucceeds() : LoadFails();
        // The next load (a request or the retry) is in flight when the first watchdog was due.
        RunFor(10.0);
        AdControllerProbe::LoadRewardedAd(c);
        ASSERT_TRUE(AdControllerProbe::RewardedLoadInFlight(c));
        const int loads = Loads();
        RunFor(25.0);
        EXPECT_TRUE(AdControllerProbe::RewardedLoadInFlight(c));
        AdControllerProbe::LoadRewardedAd(c);
        EXPECT_EQ(Loads(), loads);
        Drop(c);
    }
}

// --- Other reports ------------------------------------------------------------------------------

TEST_F(RewardedTest, DisplayedAndClickedAreLoggedAndTheDisplayMarksAnAdShown) {
    AdController& c = Loaded();
    Show(c);
    log_.Clear();
    mediation.FireDisplayed(AdFormat::Rewarded, kUnit);
    // Checked before the click and the reward, so that the display report is what raised the flag;
    // a show alone does not, as the display failure test shows.
    EXPECT_TRUE(AdConstants::IsAdWasShowing);
    mediation.FireClicked(AdFormat::Rewarded, kUnit);
    Reward();
    EXPECT_EQ(log_.Texts(),
              (std::vector<std::string>{"-------- Rewarded ad displayed --------",
                                        "-------- Rewarded ad clicked --------", kReceived}));
}

}  // namespace
