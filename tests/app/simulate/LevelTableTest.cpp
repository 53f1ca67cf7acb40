/*
 * Tests the level table in its three roles: as JSON text that is written and read back, as a
 * source of random draws, and as the result of a calibration. Read and Load report a bad table by
 * returning nothing and filling an error text, which the tests match by fragments. The tests share
 * no state: each builds its own table, and the random draws use a fixed seed.
 */
#include "app/simulate/LevelTable.h"

#include <string>

#include <gtest/gtest.h>

#include "app/simulate/Calibration.h"

namespace app::simulate {
namespace {

// Templates 1 and 2 are left out on purpose of the draw test, which needs a template without
// samples.
LevelTable SmallTable() {
    LevelTable table;
    table.levelsPlayed = 5;
    table.seed = 9;
    table.templates[0] = {{0.8833, 1}, {1.25, 1}};
    table.templates[3] = {{2.5, 4}, {3.4, 5}, {2.9333, 4}};
    return table;
}

TEST(LevelTableTest, AWrittenTableReadsBackTheSame) {
    const LevelTable table = SmallTable();
    std::string error;
    // The name passed here is only used in error messages. The comparison below is exact, so
    // values such as 0.8833 must be written with all their digits.
    const std::optional<LevelTable> back = LevelTable::Read(table.Write(), "t.json", error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, table);
}

TEST(LevelTableTest, ABadTableIsRefusedWithWhatIsWrong) {
    struct Case {
        const char* text;
        const char* says;
    };
    // Each text breaks one rule and is otherwise valid, so the message can be tied to its cause. A
    // grab count of 1.5 is refused like a missing one. The 4000 seconds show that play time has an
    // upper limit too, reported by the same message as 0.
    const Case cases[] = {
        {"[1, 2]", "is not a JSON object"},
        {"{\"version\": 1, \"templates\": ", "is not a JSON object"},
        {R"({"templates": [{"template": 0, "samples": [[1.0, 1]]}]})", "\"version\" must be 1"},
        {R"({"version": 2, "templates": [{"template": 0, "samples": [[1.0, 1]]}]})",
         "\"version\" must be 1"},
        {R"({"version": 1, "templates": []})", "at least one level template"},
        {R"({"version": 1, "templates": [{"samples": [[1.0, 1]]}]})", "needs \"template\""},
        {R"({"version": 1, "templates": [{"template": -1, "samples": [[1.0, 1]]}]})",
         "needs \"template\""},
        {R"({"version": 1, "templates": [{"template": 0, "samples": [[1.0, 1]]},
                                         {"template": 0, "samples": [[2.0, 1]]}]})",
         "template 0 is listed twice"},
        {R"({"version": 1, "templates": [{"template": 2, "samples": []}]})",
         "template 2 has no \"samples\""},
        {R"({"version": 1, "templates": [{"template": 0, "samples": [[1.0]]}]})",
         "a sample is [play seconds, grabs]"},
        {R"({"version": 1, "templates": [{"template": 0, "samples": [[1.0, 1.5]]}]})",
         "a sample is [play seconds, grabs]"},
        {R"({"version": 1, "templates": [{"template": 0, "samples": [[0, 1]]}]})",
         "play seconds must be above 0"},
        {R"({"version": 1, "templates": [{"template": 0, "samples": [[4000, 1]]}]})",
         "play seconds must be above 0"},
        {R"({"version": 1, "templates": [{"template": 0, "samples": [[1.0, 0]]}]})",
         "at least 1 grab"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so that no message is left over from the one before.
        std::string error;
        EXPECT_FALSE(LevelTable::Read(c.text, "bad.json", error)) << c.text;
        EXPECT_NE(error.find("the level table bad.json: "), std::string::npos) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " gave: " << error;
    }
    std::string error;
    EXPECT_FALSE(LevelTable::Load("/nonexistent/level-table.json", error));
    EXPECT_NE(error.find("cannot read the level table /nonexistent/level-table.json"),
              std::string::npos);
}

TEST(LevelTableTest, ADrawIsASampleOfTheLevelsTemplateOrNoneForAnUnknownTemplate) {
    const LevelTable table = SmallTable();
    ModelRandom random(3);
    int firstSeen = 0;
    // Two equally likely samples should each come up about 100 times in 200 draws. The limits of
    // 50 and 150 are some seven standard deviations away, so only a lopsided draw fails.
    for (int i = 0; i < 200; ++i) {
        const std::optional<LevelTable::Sample> s = table.Draw(0, random);
        ASSERT_TRUE(s);
        EXPECT_TRUE(*s == table.templates.at(0)[0] || *s == table.templates.at(0)[1]);
        firstSeen += *s == table.templates.at(0)[0] ? 1 : 0;
    }
    // Both samples come up.
    EXPECT_GT(firstSeen, 50);
    EXPECT_LT(firstSeen, 150);
    // A template the table lacks gives no sample, not one from a neighbour.
    EXPECT_FALSE(table.Draw(1, random));
}

TEST(LevelTableTest, ACalibrationRunsRowsGiveTheSameTableInAnyOrder) {
    SessionResult a;
    a.player = 0;
    // Each entry is a template, its play seconds and its grabs.
    a.playedLevels = {{0, 0.9, 1}, {1, 1.4, 2}};
    SessionResult b;
    b.player = 1;
    b.playedLevels = {{0, 0.7, 1}};
    const LevelTable forward = TableFromRows({a, b}, 4);
    // Workers may finish in any order, so the rows are passed both ways round and must give equal
    // tables.
    EXPECT_EQ(forward, TableFromRows({b, a}, 4));
    EXPECT_EQ(forward.levelsPlayed, 3);
    // The samples follow the player number, not their length: 0.9 of player 0 stays ahead of 0.7
    // of player 1.
    EXPECT_EQ(forward.templates.at(0), (std::vector<LevelTable::Sample>{{0.9, 1}, {0.7, 1}}));
    // What a worker sends reads back as it was.
    EXPECT_EQ(PlayedLevelsFromJson(PlayedLevelsJson(a.playedLevels)).size(), 2u);
    EXPECT_EQ(PlayedLevelsFromJson(PlayedLevelsJson(a.playedLevels))[1].grabs, 2);
}

}  // namespace
}  // namespace app::simulate
