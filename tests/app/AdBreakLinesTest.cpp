/*
 * Feeds scripted lines to the engine log and checks what AdBreakLines prints in answer. The
 * fixture puts a fake preferences store among the engine's services. A test sets the policy
 * constants and saved values, then hands its log lines to Printed, which builds the printer,
 * writes the lines and returns the text its callback received. The policy constants are static, so
 * the fixture resets them before and after each test.
 */
#include "app/AdBreakLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adpolicy/AdConstants.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "support/EngineFixture.h"
#include "support/FakePrefsStore.h"
#include "support/LogCapture.h"

namespace {

using adpolicy::AdConstants;

constexpr const char* kRefused = "-------- Interstitial Ad is not ready yet --------";

std::string Ready(bool ready) {
    return std::string(
               "SimMediationSdk: {\"frame\":9,\"service\":\"MediationSdk\",\"call\":"
               "\"IsInterstitialReady\",\"adUnit\":\"x\",\"ready\":") +
           (ready ? "true" : "false") + "}";
}

class AdBreakLinesTest : public testing_support::EngineFixture {
  protected:
    AdBreakLinesTest() {
        AdConstants::ResetToInitialValues();
        engine().services().Set<platform::PrefsStore>(&prefs_);
    }
    // engine() comes from the base fixture, which is destroyed after prefs_, so the pointer must
    // leave the services before the store goes.
    ~AdBreakLinesTest() override {
        engine().services().Set<platform::PrefsStore>(nullptr);
        AdConstants::ResetToInitialValues();
    }

    /// What the lines print while `log` is written, with the saved count at `currentLevel`.
    std::vector<std::string> Printed(int currentLevel, const std::vector<std::string>& log) {
        // The saved count is one behind the level reported: 4 gives level 5, and 9 gives level 10.
        prefs_.SetInt("CurrentLevel", currentLevel);
        std::vector<std::string> printed;
        // Must be built before the first line is logged, and after printed, which its callback
        // holds by reference.
        const app::AdBreakLines lines(engine().services(),
                                      [&](const std::string& l) { printed.push_back(l); });
        for (const std::string& line : log) {
            engine::Log::Info(line);
        }
        return printed;
    }

    testing_support::LogCapture quiet_;
    test::FakePrefsStore prefs_;
};

TEST_F(AdBreakLinesTest, CompletionEventsAndShowsOfTheLevelCompleteBreakArePrinted) {
    // Six lines go in and two come out: the prefixed event, the bare LevelComplete and the ready
    // answer print nothing of their own.
    EXPECT_EQ(Printed(4, {"QZ_Level_5_Completed", "Level_5_Completed", "LevelComplete", Ready(true),
                          "SimMediationSdk: {\"frame\":9,\"service\":\"MediationSdk\",\"call\":"
                          "\"ShowInterstitial\",\"adUnit\":\"x\",\"placement\":\"LevelComplete\"}",
                          // A show with another placement is not the level's ad break.
                          "SimMediationSdk: {\"frame\":9,\"service\":\"MediationSdk\",\"call\":"
                          "\"ShowInterstitial\",\"adUnit\":\"x\",\"placement\":\"TestPanel\"}"}),
              (std::vector<std::string>{"event: Level_5_Completed",
                                        "ad break: level 5 asks for an interstitial: shown"}));
}

TEST_F(AdBreakLinesTest, ARefusalNamesItsReason) {
    struct Case {
        const char* name;
        bool adsForUser;
        bool interstitialsOn;
        bool ready;
        const char* reason;
    };
    // The clock is not advanced between rows, so the rows other than "paced" also show that their
    // reasons are named ahead of pacing. The last two keep ready true, so a missing ad cannot be
    // the cause.
    const Case cases[] = {
        {"none loaded", true, true, false, "none loaded yet"},
        {"paced", true, true, true,
         "paced: fewer than 1 s since the start or the last full-screen ad"},
        {"off by the policy", true, false, true, "interstitials are off by the device policy"},
        {"off for the user", false, true, true, "ads are off for this user"},
    };
    for (const Case& c : cases) {
        AdConstants::ResetToInitialValues();
        AdConstants::showInterstitialAd = c.interstitialsOn;
        prefs_.SetInt("ADS_KEY", c.adsForUser ? 1 : 0);
        EXPECT_EQ(
            Printed(9, {Ready(c.ready), kRefused}),
            std::vector<std::string>{"ad break: level 10 asks for an interstitial: refused (" +
                                     std::string(c.reason) + ")"})
            << c.name;
    }
}

}  // namespace
