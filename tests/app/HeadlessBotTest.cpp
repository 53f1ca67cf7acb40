#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "backends/sqlite/SqlitePrefsStore.h"
#include "support/ProgramRun.h"
#include "support/TempFolder.h"

namespace {

struct BotRun : test::CombinedRun {
    struct Progress {
        int level;
        int asset;
        int characters;
    };
    std::vector<Progress> Levels() const {
        static const std::regex line(
            R"(^level (\d+): asset (\d+), characters (\d+), [0-9.]+ game seconds$)");
        std::vector<Progress> out;
        std::istringstream in(output);
        std::string text;
        std::smatch m;
        while (std::getline(in, text)) {
            if (std::regex_match(text, m, line)) {
                out.push_back({std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])});
            }
        }
        return out;
    }
    /// The summary line without its wall time, which is the one figure a rerun may change.
    std::string Summary() const {
        std::istringstream in(output);
        std::string text;
        while (std::getline(in, text)) {
            if (text.rfind("summary: ", 0) == 0) {
                return std::regex_replace(text, std::regex(R"(wall time [0-9.]+ s, )"), "");
            }
        }
        return {};
    }
};

// The runs answer device queries from a shipped phone profile, not from the machine that runs
// the tests: its memory, battery and network choose the ad policy and the connectivity alert,
// and so the game that a seed plays.
BotRun RunBot(int levels, int seed, const std::filesystem::path& dataDir) {
    const std::string command = test::GameProgram() + " --headless --device flagship --levels " +
                                std::to_string(levels) + " --seed " + std::to_string(seed) +
                                " --data-dir '" + dataDir.string() + "'";
    return BotRun{test::RunCombined(command)};
}

// The packaged levels: five templates with 1, 2, 3, 4 and 6 characters.
constexpr int kTemplates = 5;
constexpr int kCharacters[kTemplates] = {1, 2, 3, 4, 6};

TEST(HeadlessBotTest, PlaysTwelveLevelsWithTheAssetsWrappingAndASecondRunGoesOn) {
    test::TempFolder data;
    const BotRun first = RunBot(12, 1, data.Path());
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const auto levels = first.Levels();
    ASSERT_EQ(levels.size(), 12u) << first.output;
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(levels[i].level, i + 1);
        EXPECT_EQ(levels[i].asset, i % kTemplates);
        EXPECT_EQ(levels[i].characters, kCharacters[i % kTemplates]);
    }
    EXPECT_NE(first.Summary().find("summary: levels 12, "), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("LevelComplete"), std::string::npos);
    // It came through the menu as a player does: the menu showed, it tapped PLAY, then level 1.
    const std::size_t menu = first.output.find("menu: scene MainMenu shows PLAY at ");
    const std::size_t tap = first.output.find("menu: PLAY pressed at ");
    const std::size_t level1 = first.output.find("\nlevel 1: ");
    ASSERT_NE(menu, std::string::npos) << first.output;
    ASSERT_NE(tap, std::string::npos) << first.output;
    EXPECT_LT(menu, tap);
    EXPECT_LT(tap, level1);
    EXPECT_EQ(first.output.find("menu: PLAY pressed at ", tap + 1), std::string::npos)
        << "one tap was enough";

    const BotRun second = RunBot(2, 1, data.Path());
    ASSERT_EQ(second.exitCode, 0) << second.output;
    const auto next = second.Levels();
    ASSERT_EQ(next.size(), 2u) << second.output;
    EXPECT_EQ(next[0].level, 13);
    EXPECT_EQ(next[0].asset, 12 % kTemplates);
    EXPECT_EQ(next[1].level, 14);
}

// The whole game of one seed, pinned: any change to what the game does (physics, timing, the
// bot, the level loop, the menus) changes this summary. When a change of behaviour is meant,
// run the command below on an empty data folder and put its summary here, saying why in the
// commit:
//     webgrab --headless --device flagship --levels 12 --seed 1 --data-dir <empty folder>
TEST(HeadlessBotTest, SeededRunEndsWithItsPinnedSummary) {
    test::TempFolder data;
    const BotRun run = RunBot(12, 1, data.Path());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.Summary(),
              "summary: levels 12, grabs 35, releases 35, game time 71.72 s, frames 4303, "
              "state hash 60ccebbad2f35a3c, prefs saved");
}

TEST(HeadlessBotTest, SameSeedPlaysTheSameGame) {
    test::TempFolder a;
    test::TempFolder b;
    const BotRun one = RunBot(4, 7, a.Path());
    const BotRun two = RunBot(4, 7, b.Path());
    ASSERT_EQ(one.exitCode, 0) << one.output;
    ASSERT_EQ(two.exitCode, 0) << two.output;
    ASSERT_FALSE(one.Summary().empty());
    EXPECT_NE(one.Summary().find("state hash "), std::string::npos);
    EXPECT_EQ(one.Summary(), two.Summary());
    auto progress = [](const BotRun& r) {
        std::vector<std::string> out;
        std::istringstream in(r.output);
        std::string text;
        while (std::getline(in, text)) {
            if (text.rfind("level ", 0) == 0) {
                out.push_back(text);
            }
        }
        return out;
    };
    EXPECT_EQ(progress(one), progress(two));
}

// A saved level at the top of the int range: the level number stops there, and the bot, the
// ad break's lines (an interstitial asked for after every level) and the counter all stay
// there without overflowing, level after level.
TEST(HeadlessBotTest, PlaysOnFromTheLargestSavedLevel) {
    for (const int saved : {INT_MAX - 1, INT_MAX}) {
        SCOPED_TRACE("saved level " + std::to_string(saved));
        test::TempFolder data;
        {
            platform::SqlitePrefsStore prefs(data / platform::SqlitePrefsStore::kFileName);
            prefs.SetInt("CurrentLevel", saved);
            prefs.SetInt("ActualLevel", 0);
        }
        std::ofstream(data / "remote-config.json") << R"({"interGap10Onward": 1})";
        const BotRun run = RunBot(3, 1, data.Path());
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const auto levels = run.Levels();
        ASSERT_EQ(levels.size(), 3u) << run.output;
        for (const auto& level : levels) {
            EXPECT_EQ(level.level, INT_MAX) << run.output;
        }
        EXPECT_NE(run.Summary().find("summary: levels 3, "), std::string::npos) << run.output;
        const std::regex adBreak(R"(^ad break: level (\d+) asks for an interstitial: .*$)");
        std::istringstream in(run.output);
        int adBreaks = 0;
        std::smatch m;
        for (std::string text; std::getline(in, text);) {
            if (std::regex_match(text, m, adBreak)) {
                ++adBreaks;
                EXPECT_EQ(m[1], std::to_string(INT_MAX)) << text;
            }
        }
        // The last level's ad break would come after the run's end.
        EXPECT_EQ(adBreaks, 2) << run.output;
        EXPECT_EQ(platform::SqlitePrefsStore(data / platform::SqlitePrefsStore::kFileName)
                      .GetInt("CurrentLevel"),
                  INT_MAX);
    }
}

}  // namespace
