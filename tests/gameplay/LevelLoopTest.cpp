/*
 * Plays the level loop on the scene that LevelLoopFixture builds and judges it by what can be seen
 * from outside: the two saved counters, the HUD text, the template requests and the log. Templates
 * and stored counters have to be in place before the scene runs, because the first level is chosen
 * from them. A test then runs frames until a level is placed and releases its characters to
 * complete it. The fixture is built anew for each test, so counters, templates and log lines do
 * not carry over.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "LevelLoopFixture.h"

namespace gameplay_test {
namespace {

using gameplay::LevelManager;

class LevelLoopTest : public LevelLoopFixture {};

TEST_F(LevelLoopTest, FirstRunPlacesLevelZeroAndShowsLevelOne) {
    AddLevels(3);
    StartScene();
    ASSERT_TRUE(RunUntilLevelPlaced());
    EXPECT_EQ(LevelLoads(), std::vector<std::string>{"LevelPrefabs/Level0"});
    EXPECT_EQ(HudText(), "LEVEL: 1");
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(CurrentLevel()->gameObject().name(), "Level0");
    EXPECT_EQ(CurrentLevel()->characters.size(), 1u);
    EXPECT_TRUE(log_.Errors().empty());
}

// One run over several levels. The first entry of expectedAssets is the level placed at launch and
// each later one takes a completion, so {0, 1, 2, 0, 1} plays four levels to their end.
struct WrapCase {
    int maxLevels;
    int storedCompleted;  // CurrentLevel before the run
    int storedIndex;      // ActualLevel before the run
    std::vector<int> expectedAssets;
};

class LevelWrapTest : public LevelLoopFixture, public ::testing::WithParamInterface<WrapCase> {};

// After a completion the index is the new completed count modulo maxLevels. The case {3, 7, 1}
// first places the stored Level1; the completions then give 8 % 3 = 2, 9 % 3 = 0 and 10 % 3 = 1.
TEST_P(LevelWrapTest, AssetsRepeatInOrderWhileTheLevelNumberGrows) {
    const WrapCase& c = GetParam();
    AddLevels(c.maxLevels);
    prefs_.SeedInt(LevelManager::kCurrentLevelKey, c.storedCompleted);
    prefs_.SeedInt(LevelManager::kActualLevelKey, c.storedIndex);
    StartScene(c.maxLevels);
    ASSERT_TRUE(RunUntilLevelPlaced());
    for (std::size_t i = 1; i < c.expectedAssets.size(); ++i) {
        FinishLevel();
        const int completed = c.storedCompleted + static_cast<int>(i);
        EXPECT_EQ(prefs_.GetInt(LevelManager::kCurrentLevelKey), completed);
        EXPECT_EQ(prefs_.GetInt(LevelManager::kActualLevelKey), c.expectedAssets[i]);
        EXPECT_EQ(HudText(), "LEVEL: " + std::to_string(completed + 1));
    }
    std::vector<std::string> expected;
    for (const int a : c.expectedAssets) {
        expected.push_back("LevelPrefabs/Level" + std::to_string(a));
    }
    // A level that comes round again is requested from the loader again: with one level
    // configured, Level0 stands in the list three times.
    EXPECT_EQ(LevelLoads(), expected);
    // The counters are set with plain sets: the app's end-of-frame save brings them to the file.
    EXPECT_EQ(prefs_.SaveCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelWrapTest,
                         ::testing::Values(WrapCase{3, 0, 0, {0, 1, 2, 0, 1}},
                                           WrapCase{1, 0, 0, {0, 0, 0}},
                                           WrapCase{5, 0, 0, {0, 1, 2, 3, 4, 0, 1}},
                                           // A later launch goes on from the stored index; the next
                                           // one is derived from the completed count.
                                           WrapCase{3, 7, 1, {1, 2, 0, 1}}));

TEST_F(LevelLoopTest, FourthLevelOfThreeTemplatesIsLevelZeroShownAsLevelFour) {
    AddLevels(3);
    StartScene(3);
    ASSERT_TRUE(RunUntilLevelPlaced());
    for (int i = 0; i < 3; ++i) {
        FinishLevel();
    }
    EXPECT_EQ(CurrentLevel()->gameObject().name(), "Level0");
    EXPECT_EQ(HudText(), "LEVEL: 4");
}

struct PanelCase {
    int showLevelCompleteAt;
    std::vector<int> panelLevels;  // levels 1..7 after which the panel shows
};

class LevelPanelTest : public LevelLoopFixture, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(LevelPanelTest, PanelShowsAfterEveryNthLevelUntilTheNextIsPlaced) {
    AddLevels(3);
    BuildScene(3);
    // Set between build and wake, so that the scene does not run a frame with another interval.
    levelManager_->showLevelCompleteAt = GetParam().showLevelCompleteAt;
    WakeScene();
    ASSERT_TRUE(RunUntilLevelPlaced());
    std::vector<int> shown;
    for (int level = 1; level <= 7; ++level) {
        const auto finished = CurrentLevelRef();
        ReleaseAll();
        // No frame runs between the last release and this check, so the panel has to appear within
        // the release itself.
        if (PanelShown()) {
            shown.push_back(level);
            // It stays up through the wait.
            RunFor(2.5);
            EXPECT_TRUE(PanelShown());
        }
        // Covers the whole wait when the branch above was skipped. When it ran, the next level may
        // already be in place; RunUntilLevelPlaced then returns at once, because it compares with
        // the handle taken before the release.
        RunFor(3.0);
        ASSERT_TRUE(RunUntilLevelPlaced(finished));
        EXPECT_FALSE(PanelShown()) << "level " << level + 1;
    }
    EXPECT_EQ(shown, GetParam().panelLevels);
}

// The panel is due when the number of the finished level divides evenly by the interval. Zero
// turns it off, and -3 acts like 3, since 3 and 6 leave no remainder for either sign.
INSTANTIATE_TEST_SUITE_P(Every, LevelPanelTest,
                         ::testing::Values(PanelCase{5, {5}}, PanelCase{2, {2, 4, 6}},
                                           PanelCase{0, {}}, PanelCase{1, {1, 2, 3, 4, 5, 6, 7}},
                                           PanelCase{-3, {3, 6}}));

TEST_F(LevelLoopTest, CompletionTakesThreeSecondsOfGameTimeAndHoldsWhileTimeStands) {
    AddLevels(3);
    StartScene();
    ASSERT_TRUE(RunUntilLevelPlaced());
    const auto first = CurrentLevelRef();
    ReleaseAll();
    EXPECT_EQ(log_.Count("LevelComplete"), 1);

    RunFor(2.9);
    EXPECT_TRUE(CurrentLevelRef() == first);
    engine().time().SetTimeScale(0.0f);
    // With the time scale at zero these frames add nothing to the wait, which stays at 2.9 of its
    // three seconds.
    RunFor(10.0);
    EXPECT_TRUE(CurrentLevelRef() == first);
    // The counters move when the wait ends, not when the last character is released.
    EXPECT_EQ(prefs_.GetInt(LevelManager::kCurrentLevelKey), 0);

    engine().time().SetTimeScale(1.0f);
    RunFor(0.2);
    ASSERT_TRUE(RunUntilLevelPlaced(first));
    EXPECT_EQ(prefs_.GetInt(LevelManager::kCurrentLevelKey), 1);
    EXPECT_EQ(prefs_.GetInt(LevelManager::kActualLevelKey), 1);
    EXPECT_EQ(HudText(), "LEVEL: 2");
    EXPECT_EQ(loader_.unloadCount(), 1);
    EXPECT_EQ(log_.Count("LevelComplete"), 1);
}

TEST_F(LevelLoopTest, RestartDuringCompletionEndsItAndBringsEveryCharacterBack) {
    AddLevels(3);
    prefs_.SeedInt(LevelManager::kCurrentLevelKey, 2);
    prefs_.SeedInt(LevelManager::kActualLevelKey, 2);
    StartScene();
    ASSERT_TRUE(RunUntilLevelPlaced());
    const auto first = CurrentLevelRef();
    ReleaseAll();
    RunFor(1.0);
    restartButton_->Click();
    // Read without a frame in between: the click itself puts the new copy in place, and the handle
    // to the old one already reads as empty.
    const auto restarted = CurrentLevelRef();
    ASSERT_TRUE(restarted);
    ASSERT_FALSE(first);
    EXPECT_EQ(restarted->characters.size(), 3u);
    // Longer than the two seconds left of the interrupted wait. Had that wait survived the
    // restart, it would have advanced the counters and replaced this copy by now.
    RunFor(5.0);
    EXPECT_TRUE(CurrentLevelRef() == restarted);
    EXPECT_EQ(prefs_.GetInt(LevelManager::kCurrentLevelKey), 2);
    EXPECT_EQ(prefs_.GetInt(LevelManager::kActualLevelKey), 2);
    // The restart copies the template already loaded, so the loader sees no second request.
    EXPECT_EQ(LevelLoads().size(), 1u);
    EXPECT_EQ(HudText(), "LEVEL: 3");

    ReleaseAll();
    // One line comes from the interrupted completion and one from this one.
    EXPECT_EQ(log_.Count("LevelComplete"), 2);
    RunFor(3.0);
    ASSERT_TRUE(RunUntilLevelPlaced(restarted));
    EXPECT_EQ(prefs_.GetInt(LevelManager::kCurrentLevelKey), 3);
    EXPECT_EQ(prefs_.GetInt(LevelManager::kActualLevelKey), 0);
}

TEST_F(LevelLoopTest, OnlyTheLastListedReleaseCompletesAndRepeatsChangeNothing) {
    loader_.AddTemplate("LevelPrefabs/Level0", LevelJson(0, 3));
    loader_.AddTemplate("LevelPrefabs/Level1", LevelJson(1, 0));
    StartScene(2);
    ASSERT_TRUE(RunUntilLevelPlaced());
    const auto level = CurrentLevelRef();
    // A copy, because a release takes the character out of the level's own list, and the test
    // raises releases of characters already removed.
    auto characters = level->characters;
    Release(*characters[0]);
    Release(*characters[0]);
    EXPECT_EQ(level->characters.size(), 2u);
    Release(*characters[1]);
    EXPECT_EQ(log_.Count("LevelComplete"), 0);
    Release(*characters[2]);
    EXPECT_EQ(log_.Count("LevelComplete"), 1);
    // Releases during the completion, of characters already out of the list.
    Release(*characters[1]);
    Release(*characters[2]);
    EXPECT_EQ(log_.Count("LevelComplete"), 1);
    RunFor(3.0);
    ASSERT_TRUE(RunUntilLevelPlaced(level));

    // A level that lists no character never completes.
    RunFor(10.0);
    EXPECT_EQ(log_.Count("LevelComplete"), 1);
    EXPECT_EQ(LevelLoads().size(), 2u);
}

struct FailureCase {
    const char* name;
    int maxLevels;
    int storedCompleted;
    int storedIndex;
    const char* expectedError;
};

class LevelFailureTest : public LevelLoopFixture,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LevelFailureTest, GivesOneClearErrorLineAndNoLevel) {
    const FailureCase& c = GetParam();
    AddLevels(3);
    prefs_.SeedInt(LevelManager::kCurrentLevelKey, c.storedCompleted);
    prefs_.SeedInt(LevelManager::kActualLevelKey, c.storedIndex);
    StartScene(c.maxLevels);
    // A fixed run, since there is no level to wait for. It also shows that the failure is reported
    // once and not on every frame.
    Frames(30);
    EXPECT_EQ(CurrentLevel(), nullptr);
    EXPECT_EQ(engine().FindObjectOfType<gameplay::Level>(), nullptr);
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_NE(log_.Errors()[0].find(c.expectedError), std::string::npos) << log_.Errors()[0];
    EXPECT_EQ(HudText(), "-");
    // A restart in this state has nothing to copy.
    restartButton_->Click();
    Frames(2);
    EXPECT_EQ(CurrentLevel(), nullptr);
    EXPECT_EQ(log_.Errors().size(), 1u);
}

// The packaged templates are Level0 to Level2. In the first case the stored index 3 has none, and
// deriving it again gives 8 % 5 = 3, so there is nothing to fall back on.
INSTANTIATE_TEST_SUITE_P(
    Levels, LevelFailureTest,
    ::testing::Values(
        // More levels configured than packaged, and the counters agree on the missing one.
        FailureCase{"MissingAsset", 5, 8, 3, "Level prefab not found at path: LevelPrefabs/Level3"},
        FailureCase{"NoLevels", 0, 0, 0, "LevelManager.maxLevels is 0: it must be at least 1"},
        FailureCase{"NegativeLevels", -2, 0, 0,
                    "LevelManager.maxLevels is -2: it must be at least 1"}),
    [](const ::testing::TestParamInfo<FailureCase>& p) { return std::string(p.param.name); });

// Saved counters and what the loop makes of them. The expected loads hold each request up to the
// first placed level, including one that finds no template.
struct MendCase {
    const char* name;
    int maxLevels;
    int storedCompleted;
    int storedIndex;
    std::vector<std::string> expectedLoads;
    int expectedCompleted;  // CurrentLevel once the level is placed
    int expectedIndex;      // ActualLevel once the level is placed
    bool expectWarning;
};

class LevelMendTest : public LevelLoopFixture, public ::testing::WithParamInterface<MendCase> {};

// Saved counters that name no level would leave the scene without one forever; the loop
// derives the index from the completed count instead, says so once, and plays on from there.
TEST_P(LevelMendTest, CountersThatNameNoLevelAreDerivedAgainAndPlayGoesOn) {
    const MendCase& c = GetParam();
    AddLevels(3);
    prefs_.SeedInt(LevelManager::kCurrentLevelKey, c.storedCompleted);
    prefs_.SeedInt(LevelManager::kActualLevelKey, c.storedIndex);
    StartScene(c.maxLevels);
    ASSERT_TRUE(RunUntilLevelPlaced()) << testing::PrintToString(log_.Texts());
    EXPECT_EQ(LevelLoads(), c.expectedLoads);
    EXPECT_EQ(prefs_.GetInt(LevelManager::kCurrentLevelKey), c.expectedCompleted);
    EXPECT_EQ(prefs_.GetInt(LevelManager::kActualLevelKey), c.expectedIndex);
    EXPECT_EQ(HudText(), "LEVEL: " + std::to_string(c.expectedCompleted + 1));
    int warnings = 0;
    for (const auto& line : log_.Lines()) {
        warnings += line.type == engine::LogType::Warning ? 1 : 0;
    }
    EXPECT_EQ(warnings, c.expectWarning ? 1 : 0) << testing::PrintToString(log_.Texts());
    EXPECT_TRUE(log_.Errors().empty()) << testing::PrintToString(log_.Errors());

    // The next level follows from the mended counters, without another warning.
    FinishLevel();
    // In IndexBeyondTheLevels the mended counters are 7 and 1; this completion makes them 8 and 8
    // % 3 = 2, so Level2 follows.
    EXPECT_EQ(prefs_.GetInt(LevelManager::kCurrentLevelKey), c.expectedCompleted + 1);
    EXPECT_EQ(prefs_.GetInt(LevelManager::kActualLevelKey),
              (c.expectedCompleted + 1) % c.maxLevels);
    EXPECT_EQ(CurrentLevel()->gameObject().name(),
              "Level" + std::to_string((c.expectedCompleted + 1) % c.maxLevels));
    int laterWarnings = 0;
    for (const auto& line : log_.Lines()) {
        laterWarnings += line.type == engine::LogType::Warning ? 1 : 0;
    }
    EXPECT_EQ(laterWarnings, warnings);
}

// A negative count is taken as 0, which gives index 0 even where the stored index names a level.
// StoredIndexKept plays Level2 although 7 % 3 is 1, and its next completion gives 8 % 3 = 2, the
// same level again.
INSTANTIATE_TEST_SUITE_P(
    Counters, LevelMendTest,
    ::testing::Values(
        MendCase{"IndexBeyondTheLevels", 3, 7, 5, {"LevelPrefabs/Level1"}, 7, 1, true},
        MendCase{"NegativeIndex", 3, 4, -1, {"LevelPrefabs/Level1"}, 4, 1, true},
        MendCase{"NegativeCount", 3, -5, 2, {"LevelPrefabs/Level0"}, 0, 0, true},
        MendCase{"SmallestCount", 3, INT_MIN, 0, {"LevelPrefabs/Level0"}, 0, 0, true},
        // Five levels configured, three packaged: the stored one is missing, the derived one
        // is there.
        MendCase{
            "MissingTemplate", 5, 6, 4, {"LevelPrefabs/Level4", "LevelPrefabs/Level1"}, 6, 1, true},
        // Counters that disagree but name a packaged level are the saved progress: kept.
        MendCase{"StoredIndexKept", 3, 7, 2, {"LevelPrefabs/Level2"}, 7, 2, false}),
    [](const ::testing::TestParamInfo<MendCase>& p) { return std::string(p.param.name); });

// No template is registered, so the first run's Level0 fails and deriving the index from a count
// of 0 leads back to it. The whole error list is compared, where LevelFailureTest looks for a
// fragment.
TEST_F(LevelLoopTest, MissingLevelAssetIsExactlyTheLineOfTheLoop) {
    StartScene(3);
    Frames(5);
    EXPECT_EQ(log_.Errors(), std::vector<std::string>{"Level prefab not found at path: "
                                                      "LevelPrefabs/Level0"});
}

TEST_F(LevelLoopTest, RestartBeforeAnyLevelHasLoadedIsSkippedWithALogLine) {
    AddLevels(3);
    StartScene();
    // Before the first frame: the load has not even started.
    restartButton_->Click();
    EXPECT_EQ(CurrentLevel(), nullptr);
    EXPECT_TRUE(log_.Contains("No level template has loaded yet"));
    ASSERT_TRUE(RunUntilLevelPlaced());
    EXPECT_EQ(engine().FindObjectOfType<gameplay::Level>(), CurrentLevel());
    EXPECT_EQ(HudText(), "LEVEL: 1");
}

TEST_F(LevelLoopTest, LevelCountDroppedBelowOneDuringPlayStopsTheLoopWithoutDividing) {
    AddLevels(3);
    // Level 6: no completion event and no ad break, so the only error is the loop's own.
    prefs_.SeedInt(LevelManager::kCurrentLevelKey, 5);
    prefs_.SeedInt(LevelManager::kActualLevelKey, 1);
    StartScene(3);
    ASSERT_TRUE(RunUntilLevelPlaced());
    // Changed after the level is placed, so the first load has gone through with a valid count and
    // the completion has to notice the new one.
    levelManager_->maxLevels = 0;
    ReleaseAll();
    RunFor(3.5);
    EXPECT_EQ(CurrentLevel(), nullptr);
    // The finished level still counts, from 5 to 6, while the index keeps its old value because
    // none can be derived from zero levels.
    EXPECT_EQ(prefs_.GetInt(LevelManager::kCurrentLevelKey), 6);
    EXPECT_EQ(prefs_.GetInt(LevelManager::kActualLevelKey), 1);
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_NE(log_.Errors()[0].find("maxLevels is 0"), std::string::npos);
}

TEST_F(LevelLoopTest, TemplateWithoutLevelOnItsRootLeavesNoCopyBehind) {
    loader_.AddTemplate("LevelPrefabs/Level0",
                        R"({"kind": "template", "root": {"name": "NotALevel"}})");
    StartScene(1);
    Frames(5);
    EXPECT_EQ(CurrentLevel(), nullptr);
    // Looked up by object name, since a search for Level components could not find a copy that has
    // none.
    EXPECT_EQ(engine().Find("NotALevel"), nullptr);
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_NE(log_.Errors()[0].find("has no Level on its root"), std::string::npos);
}

}  // namespace
}  // namespace gameplay_test
