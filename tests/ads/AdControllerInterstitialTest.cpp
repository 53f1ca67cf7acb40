// What every format does alike (initialisation, staying off, readiness, retries, analytics,
// tear-down) is in AdControllerFormatsTest.cpp and AdControllerFormatsReportsTest.cpp.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdController.h"
#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"

namespace {

using adpolicy::AdConstants;
using ads::AdController;
using ads::AdControllerProbe;
using platform::AdFormat;
using platform::MediationError;
using platform::MediationErrorCode;
using testing_support::Listener;

constexpr const char* kUnit = "fedcba9876543210";

// These lines are compared in full, so they must match the controller's text down to the last
// dash.
const std::string kNotReady = "-------- Interstitial Ad is not ready yet --------";
const std::string kSoundOff = "-------- Game Sound => OFF --------";
const std::string kSoundOn = "-------- Game Sound => ON --------";
const std::string kLoaded = "-------- Interstitial loaded --------";
const std::string kDismissed = "-------- Interstitial dismissed --------";

/// Only the interstitial unit.
void SetUnit() {
    ads::AdsIds::Values ids;
    ids.InterstitialAdUnitId = kUnit;
    ads::AdsIds::Set(ids);
}

/// A controller whose SDK has reported its start, with the interstitial unit set, and a
/// listener on the game-sound notification.
class InterstitialTest : public testing_support::AdControllerTest {
  protected:
    InterstitialTest() {
        SetUnit();
        // The list is static, so a test that calls ResetAllStatics and still wants to hear the
        // sound has to subscribe again.
        AdController::SubscribeUpdateGameSoundMethod(
            AdController::SoundDelegate::Bind<&Listener::Sound>(&listener));
    }

    /// Started and initialised, with its first load answered by an ad that is ready to show.
    AdController& Loaded() {
        AdController& c = Started();
        AdControllerProbe::InitializeInterstitialAds(c);
        LoadSucceeds();
        // The load made by the initialisation is dropped from the record here, so a later Loads()
        // of 1 means one load since this point. The pacing mark still stands at the time of
        // initialisation.
        mediation.calls.Clear();
        log_.Clear();
        return c;
    }

    void LoadSucceeds() {
        // Readiness is set before the event, so a handler that asks the SDK during the event finds
        // the ad there.
        mediation.SetReady(AdFormat::Interstitial, true);
        mediation.FireLoaded(AdFormat::Interstitial, kUnit);
    }
    void LoadFails(MediationErrorCode code = MediationErrorCode::NoFill) {
        mediation.FireLoadFailed(AdFormat::Interstitial, kUnit, MediationError{code, "no fill"});
    }
    /// The user closes the ad on screen; the SDK has no ad ready until the next load.
    void UserCloses() {
        // Readiness goes first, so nothing that runs during the close can still find the old ad
        // available.
        mediation.SetReady(AdFormat::Interstitial, false);
        mediation.FireHidden(AdFormat::Interstitial, kUnit);
    }

    // Counts since the call record was last cleared, not since the start of the test.
    int Shows() const { return mediation.calls.Count("ShowInterstitial"); }
    int Loads() const { return mediation.calls.Count("LoadInterstitial"); }

    /// Runs frames for `seconds` of game time and returns the loads made meanwhile.
    int LoadsWithin(double seconds) {
        // A difference is taken so that earlier loads do not count. The step of 0.05 s is fine
        // enough for the retry tests, whose narrowest window of 0.2 s still spans four frames.
        const int before = Loads();
        RunFor(seconds, 0.05);
        return Loads() - before;
    }
};

// --- Loads ------------------------------------------------------------------------------------

TEST_F(InterstitialTest, OneLoadAtATime) {
    AdController& c = Started();
    AdControllerProbe::InitializeInterstitialAds(c);
    // The load from the initialisation is still unanswered, so neither this call nor the refused
    // show adds one and the count stays at 1. Once the answer arrives, the next call goes through
    // and makes it 2.
    AdControllerProbe::LoadInterstitial(c);
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(Loads(), 1);
    EXPECT_EQ(log_.Count(kNotReady), 1);
    LoadSucceeds();
    AdControllerProbe::LoadInterstitial(c);
    EXPECT_EQ(Loads(), 2);
}

// --- Pacing -----------------------------------------------------------------------------------

TEST_F(InterstitialTest, FirstShowWaitsAdDelayFromInitialisation) {
    for (int delay : {0, 1, 5, 30}) {
        SCOPED_TRACE(delay);
        ResetAllStatics();
        SetUnit();
        AdConstants::adDelay = delay;
        AdController& c = Loaded();
        // With a delay of 5, the first request comes at 4.5 s and is refused, and the second comes
        // at 5.5 s and is shown. A delay of 0 has no time before it in which a request could be
        // refused.
        if (delay > 0) {
            RunFor(delay - 0.5);
            AdControllerProbe::ShowInterstitial(c, "LevelComplete");
            EXPECT_EQ(Shows(), 0);
            EXPECT_EQ(log_.Count(kNotReady), 1);
            RunFor(1.0);
        }
        AdControllerProbe::ShowInterstitial(c, "LevelComplete");
        EXPECT_EQ(Shows(), 1);
        engine().Destroy(c.gameObject());
        Frame();
    }
}

TEST_F(InterstitialTest, PacingCountsFromTheCloseNotFromTheShow) {
    // Counted from initialisation, the ad is shown at 10.5 s and closed at 40.5 s. The request at
    // 50.0 s is 9.5 s after the close and is refused; the one at 51.0 s is 10.5 s after it and is
    // shown. Counted from the show, the request at 50.0 s would already be 39.5 s late and would
    // pass.
    AdConstants::adDelay = 10;
    AdController& c = Loaded();
    RunFor(10.5);
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    ASSERT_EQ(Shows(), 1);

    // The ad stays up for 30 seconds; at its close 40 seconds have passed since the show.
    RunFor(30.0);
    UserCloses();
    EXPECT_EQ(c.currentTime_Interstitial, engine().time().Now());
    EXPECT_EQ(Loads(), 1);
    // The load asked for at the close is answered here, so the SDK has an ad again and only the
    // pacing can refuse the next request.
    LoadSucceeds();

    RunFor(9.5);
    log_.Clear();
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(Shows(), 1);
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{kNotReady});
    // The refused request asks for a load, which the SDK gets since none is in flight.
    EXPECT_EQ(Loads(), 2);

    RunFor(1.0);
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(Shows(), 2);
}

TEST_F(InterstitialTest, GrantedRewardRestartsThePacingWhenTheSceneAsks) {
    AdConstants::adDelay = 10;
    AdConstants::sawRewarded = true;
    AdController& c = Loaded();
    // The reward comes 20 s after initialisation and moves the mark there. The request at 29.5 s
    // is therefore 9.5 s into a delay of 10 and is refused, although it would have passed against
    // the old mark; at 30.5 s the ad is shown.
    c.shouldResetIntersititialTimeOnReward = true;
    RunFor(20.0);
    c.DecideForReward();
    RunFor(9.5);
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(Shows(), 0);
    RunFor(1.0);
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(Shows(), 1);
}

// --- Show, close, display failure -------------------------------------------------------------

TEST_F(InterstitialTest, ShowMutesTheGameAndHandsThePlacementToTheSdk) {
    AdController& c = Loaded();
    RunFor(2.0);
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(mediation.calls.LinesOf("ShowInterstitial"),
              std::vector<std::string>{std::string("ShowInterstitial(") + kUnit +
                                       ", LevelComplete, none)"});
    // No SDK event has been fired since the request, so the sound goes off with the request itself
    // and does not wait for the ad to report that it is up.
    EXPECT_EQ(listener.calls, std::vector<std::string>{"sound off"});
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{kSoundOff});
    // This flag marks the screen as taken; while it is set, further show requests are refused.
    EXPECT_TRUE(AdConstants::resumeFromAds);
}

// One way a show can end, with the results that differ between the two. Sound, the freed screen
// and the next load are the same for both and are checked outside the case.
struct EndCase {
    const char* name;
    bool displayFails;
    std::vector<std::string> lines;
    bool adWasShowing;
    bool pacingRestarted;
};

TEST_F(InterstitialTest, SoundComesBackOnAtTheCloseAndOnADisplayFailure) {
    const EndCase cases[] = {
        {"closed by the user", false, {kDismissed, kSoundOn}, true, true},
        {"failed to display",
         true,
         {"-------- Interstitial failed to display with error code: AdDisplayFailed --------",
          kSoundOn},
         false,
         false},
    };
    for (const EndCase& k : cases) {
        SCOPED_TRACE(k.name);
        ResetAllStatics();
        SetUnit();
        AdController::SubscribeUpdateGameSoundMethod(
            AdController::SoundDelegate::Bind<&Listener::Sound>(&listener));
        // The listener belongs to the fixture and outlives the pass, so the entries of the
        // previous case would otherwise still be in the list.
        listener.calls.clear();
        AdController& c = Loaded();
        RunFor(2.0);
        // Two seconds pass before the show and four after it, so a restarted mark would lie 6 s
        // later than this one. After a display failure it must not move, since no ad was seen.
        const engine::DateTime markBefore = c.currentTime_Interstitial;
        AdControllerProbe::ShowInterstitial(c, "LevelComplete");
        RunFor(4.0);
        log_.Clear();

        if (k.displayFails) {
            mediation.SetReady(AdFormat::Interstitial, false);
            mediation.FireDisplayFailed(AdFormat::Interstitial, kUnit,
                                        MediationError{MediationErrorCode::AdDisplayFailed, ""});
        } else {
            UserCloses();
        }

        EXPECT_EQ(log_.Texts(), k.lines);
        EXPECT_EQ(listener.calls, (std::vector<std::string>{"sound off", "sound on"}));
        EXPECT_FALSE(AdConstants::resumeFromAds);
        EXPECT_EQ(AdConstants::IsAdWasShowing, k.adWasShowing);
        EXPECT_EQ(c.currentTime_Interstitial,
                  k.pacingRestarted ? engine().time().Now() : markBefore);
        // Either way the next ad is asked for at once.
        EXPECT_EQ(Loads(), 1);
        EXPECT_TRUE(AdControllerProbe::InterstitialInFlight(c));
        engine().Destroy(c.gameObject());
        Frame();
    }
}

TEST_F(InterstitialTest, NoSecondFullScreenAdOverOneOnScreen) {
    AdController& c = Loaded();
    RunFor(2.0);
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    ASSERT_EQ(Shows(), 1);
    // While it is up the SDK has another ad ready (a second load came back).
    log_.Clear();
    // The fake still reports an ad ready and the delay has passed, so the taken screen is the one
    // thing left that can refuse this request.
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(Shows(), 1);
    EXPECT_EQ(listener.calls, std::vector<std::string>{"sound off"});
    EXPECT_EQ(log_.Count(kNotReady), 1);

    UserCloses();
    LoadSucceeds();
    RunFor(2.0);
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(Shows(), 2);

    // The same holds over a rewarded ad, which marks the screen taken the same way.
    UserCloses();
    LoadSucceeds();
    RunFor(2.0);
    // Setting the flag by hand stands for the rewarded show. The same request succeeds as soon as
    // the flag is cleared, which proves that nothing else held it back.
    AdConstants::resumeFromAds = true;
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(Shows(), 2);
    AdConstants::resumeFromAds = false;
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(Shows(), 3);
}

TEST_F(InterstitialTest, RefusedShowChangesNothingButAskingForALoad) {
    AdController& c = Started();
    AdControllerProbe::InitializeInterstitialAds(c);
    // The failed answer leaves no ad ready and no load in flight, so the refused request below is
    // free to ask for a new one.
    LoadFails();
    mediation.calls.Clear();
    log_.Clear();
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{kNotReady});
    // The complete call list is compared, so a show call or a second load would fail the test too.
    EXPECT_EQ(mediation.calls.Lines(),
              (std::vector<std::string>{std::string("IsInterstitialReady(") + kUnit + ")",
                                        std::string("LoadInterstitial(") + kUnit + ")"}));
    EXPECT_TRUE(listener.calls.empty());
    EXPECT_FALSE(AdConstants::resumeFromAds);
}

// --- Retries ----------------------------------------------------------------------------------

TEST_F(InterstitialTest, RetryWaitsForItsTurnWhenAShowRequestLoadedMeanwhile) {
    AdController& c = Started();
    AdControllerProbe::InitializeInterstitialAds(c);
    LoadFails();
    // A show request loads at once; the pending retry then finds that load in flight.
    AdControllerProbe::ShowInterstitial(c, "LevelComplete");
    // One load from the initialisation and one from the refused show.
    EXPECT_EQ(Loads(), 2);
    // The retry falls due after 2 s, inside this window, and sends nothing because the load of the
    // show request is still unanswered.
    EXPECT_EQ(LoadsWithin(3.0), 0);
    EXPECT_TRUE(AdControllerProbe::InterstitialInFlight(c));
}

TEST_F(InterstitialTest, RetriesStopWhileTheFormatIsSwitchedOff) {
    AdController& c = Started();
    AdControllerProbe::InitializeInterstitialAds(c);
    LoadFails();
    AdConstants::showInterstitialAd = false;
    // The retry falls due after 2 s, while the format is off, and makes no load.
    EXPECT_EQ(LoadsWithin(3.0), 0);
    // Nothing was detached: switched on again, a request loads and its answer is heard.
    AdConstants::showInterstitialAd = true;
    AdControllerProbe::LoadInterstitial(c);
    EXPECT_EQ(Loads(), 2);
    log_.Clear();
    LoadSucceeds();
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{kLoaded});
}

}  // namespace
