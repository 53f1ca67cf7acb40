/*
 * Writes events to a JSON Lines file and an SQLite database and checks that both hold the same
 * rows with the same types. In the first tests, hand-made rows go through EventLine into a file
 * per player, and WriteEventExport joins those files into events.jsonl and events.sqlite. The
 * lines are then read back with ReadEventLine, the tables with plain SQL, and the two are
 * compared. A second group runs the whole simulate command once with one worker and once with
 * three, and its tests share the resulting folders. They first assert that both runs exited with
 * 0, as the files mean nothing otherwise.
 */
#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/simulate/EventExport.h"
#include "app/simulate/EventRow.h"
#include "app/simulate/SimulateCommand.h"
#include "support/TempFolder.h"

namespace app::simulate {
namespace {

namespace fs = std::filesystem;
using platform::AnalyticsParameter;

// The binary mode keeps the bytes as they are, which the comparison of database files needs. A
// file that cannot be opened gives an empty string, not an error, so a caller has to check for
// that itself.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A newline at the end of the file adds no empty last line, so the size of the result is the
// number of events. A missing file gives an empty list.
std::vector<std::string> ReadLines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

/// The rows of a query, each value as text ("NULL" for none).
std::vector<std::vector<std::string>> Query(const fs::path& db, const std::string& sql) {
    // Opening read-only makes a missing database an error; a writable open with the create flag
    // would make an empty one. SQLite can hand out a handle even when the open fails, so the
    // handle is closed on that path too.
    sqlite3* handle = nullptr;
    std::vector<std::vector<std::string>> rows;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << db;
        sqlite3_close(handle);
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    // A failed query marks the test as failed but does not stop it: the caller gets no rows and
    // should assert on their number before indexing. The statement stays null then, and finalizing
    // null does nothing.
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(handle) << " in " << sql;
    } else {
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                // The text belongs to SQLite and lasts only until the next step, so it is copied
                // into the row at once. A stored text "NULL" would look the same as a missing
                // value, which is why queries that care also select typeof.
                const unsigned char* text = sqlite3_column_text(stmt, c);
                row.push_back(text == nullptr ? "NULL" : reinterpret_cast<const char*>(text));
            }
            rows.push_back(std::move(row));
        }
    }
    // The statement goes before the connection: sqlite3_close refuses to close while a statement
    // is still open.
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return rows;
}

// NaN is unequal to itself, so two NaN doubles are matched by hand before the plain comparison.
// The type counts as well: an integer 3 and a double 3.0 are different values here.
bool SameValue(const platform::AnalyticsValue& a, const platform::AnalyticsValue& b) {
    const auto* x = std::get_if<double>(&a);
    const auto* y = std::get_if<double>(&b);
    if (x && y && std::isnan(*x) && std::isnan(*y)) {
        return true;
    }
    return a == b;
}

/// Checks that the database of an export holds its lines: one events row per line, in order,
/// each column equal to the line's member, and the side table's typed values equal to the
/// line's parameters.
void ExpectTableEqualsLines(const fs::path& dir) {
    const std::vector<std::string> lines = ReadLines(dir / "events.jsonl");
    const auto events = Query(dir / "events.sqlite",
                              "SELECT event_id, event_date, event_timestamp, event_name, "
                              "event_params, user_pseudo_id, platform, app_version, "
                              "device_category, device_model, country FROM events "
                              "ORDER BY event_id");
    // Keeps events[i] below in range. An ASSERT in this helper leaves only the helper, so the
    // calling test goes on.
    ASSERT_EQ(events.size(), lines.size());
    // Each value with the type SQLite stored it as.
    const auto params =
        Query(dir / "events.sqlite",
              "SELECT event_id, key, typeof(string_value), string_value, typeof(int_value), "
              "int_value, typeof(double_value), quote(double_value) FROM event_params "
              "ORDER BY rowid");
    // Groups the parameters by the text of their event_id. The query's rowid order is kept within
    // each group, which lets them be compared by position with the parameters of the line.
    std::map<std::string, std::vector<AnalyticsParameter>> byEvent;
    for (const auto& p : params) {
        AnalyticsParameter parameter{p[1], std::string()};
        // Counts the columns that hold a value. The big_int row has the types null, integer, null
        // and gives 1; an infinite double has three nulls and gives 0. Two filled columns would
        // leave the type of the parameter open.
        const int set = (p[2] != "null") + (p[4] != "null") + (p[6] != "null");
        ASSERT_LE(set, 1) << "parameter " << p[1] << " of event " << p[0];
        if (p[2] == "text") {
            parameter.value = p[3];
        } else if (p[4] == "integer") {
            parameter.value = static_cast<std::int64_t>(std::stoll(p[5]));
        } else if (p[6] == "real") {
            // The value comes from quote(), since SQLite's ordinary text for a real is cut to
            // about 15 digits and could read back as another double.
            parameter.value = std::stod(p[7]);
        } else {
            // With one column set, getting here means that a value sits in a column of another
            // type, such as an integer in string_value, and the check fails. With none set, the
            // parameter is a double that JSON cannot write, and NaN stands for it on both sides.
            ASSERT_EQ(set, 0) << "parameter " << p[1] << " of event " << p[0];
            parameter.value = std::numeric_limits<double>::quiet_NaN();
        }
        byEvent[p[0]].push_back(std::move(parameter));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const nlohmann::json line = nlohmann::json::parse(lines[i]);
        const EventRow row = ReadEventLine(lines[i]);
        const auto& e = events[i];
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(e[0], std::to_string(i + 1));
        EXPECT_EQ(e[1], line["event_date"]);
        EXPECT_EQ(e[2], std::to_string(row.timestampUs));
        EXPECT_EQ(e[3], row.name);
        // Both sides are parsed, so spacing in the stored text makes no difference, while names,
        // values and order do.
        EXPECT_EQ(nlohmann::json::parse(e[4]), line["event_params"]);
        // Columns 5 to 10 of the SELECT, user_pseudo_id to country. This list has to follow the
        // order of that SELECT.
        EXPECT_EQ((std::vector<std::string>{e.begin() + 5, e.end()}),
                  (std::vector<std::string>{row.userPseudoId, row.platform, row.appVersion,
                                            row.deviceCategory, row.deviceModel, row.country}));
        // For an event without parameters the lookup adds an empty list, so the sizes compare as 0
        // and 0.
        const std::vector<AnalyticsParameter>& typed = byEvent[e[0]];
        ASSERT_EQ(typed.size(), row.parameters.size());
        for (std::size_t k = 0; k < typed.size(); ++k) {
            EXPECT_EQ(typed[k].name, row.parameters[k].name);
            EXPECT_TRUE(SameValue(typed[k].value, row.parameters[k].value))
                << "parameter " << typed[k].name;
        }
    }
}

// The values are positional and follow the order of EventRow's fields. Every row gets the same
// user and device, so rows differ only in time, name and parameters.
EventRow Fixture(std::int64_t us, std::string name, std::vector<AnalyticsParameter> params) {
    return {us,        std::move(name), std::move(params), "00000000000000aa",
            "ANDROID", "0.1.0",         "mobile",          "samsung SM-A525F",
            "IN"};
}

TEST(EventExportTest, TheDatabaseHoldsTheLinesWithEveryParameterTyped) {
    test::TempFolder folder;
    const std::int64_t day = PlayerEvents::kFirstDayUs;
    // The middle player has no events, so its file is empty and must add no line to the export: 2
    // + 0 + 1 gives the 3 events expected below.
    const std::vector<std::vector<EventRow>> players = {
        {Fixture(day + 1, "ad_impression",
                 {{"ad_format", std::string("Interstitial")},
                  {"value", 0.0012},
                  // A double with no fraction stays a double, and an int past 2^53 keeps
                  // every digit: neither goes through the other type.
                  {"whole_double", 3.0},
                  {"big_int", std::int64_t{9'007'199'254'740'993}},
                  {"small_int", std::int64_t{-7}}}),
         Fixture(day + 2, "Level_1_Completed", {})},
        {},
        {Fixture(day + 3, "quoted \"name\"",
                 {{"text", std::string("caf\xc3\xa9 \"x\"\n")},
                  {"not_finite", std::numeric_limits<double>::infinity()}})},
    };
    std::vector<fs::path> files;
    for (std::size_t p = 0; p < players.size(); ++p) {
        files.push_back(folder / ("p" + std::to_string(p) + ".jsonl"));
        // The stream closes at the end of each pass, so every file is complete before the export
        // reads it.
        std::ofstream out(files.back(), std::ios::binary);
        for (const EventRow& row : players[p]) {
            out << EventLine(row) << '\n';
        }
    }
    EXPECT_EQ(WriteEventExport(files, folder / "out"), 3);
    // No partial database may be left beside the finished one after a successful export.
    EXPECT_FALSE(fs::exists(folder / "out" / "events.sqlite.part"));
    const std::vector<std::string> lines = ReadLines(folder / "out" / "events.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(ReadEventLine(lines[0]), players[0][0]);
    EXPECT_EQ(ReadEventLine(lines[1]), players[0][1]);
    // Only the first parameter is compared, because the second is infinite and is written as null,
    // so the whole row cannot read back equal. The first one carries the accent, the quotes and
    // the newline through the escaping.
    EXPECT_EQ(ReadEventLine(lines[2]).parameters[0], players[2][0].parameters[0]);
    EXPECT_NE(lines[2].find(R"({"key":"not_finite","value":{"double_value":null}})"),
              std::string::npos);
    ExpectTableEqualsLines(folder / "out");
    EXPECT_EQ(Query(folder / "out" / "events.sqlite",
                    "SELECT key, typeof(string_value), typeof(int_value), typeof(double_value) "
                    "FROM event_params WHERE event_id = 1 ORDER BY rowid"),
              (std::vector<std::vector<std::string>>{{"ad_format", "text", "null", "null"},
                                                     {"value", "null", "null", "real"},
                                                     {"whole_double", "null", "null", "real"},
                                                     {"big_int", "null", "integer", "null"},
                                                     {"small_int", "null", "integer", "null"}}));
    // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold. A detour through
    // double would give 9007199254740992.
    EXPECT_EQ(Query(folder / "out" / "events.sqlite",
                    "SELECT int_value FROM event_params WHERE key = 'big_int'"),
              (std::vector<std::vector<std::string>>{{"9007199254740993"}}));

    // A second export to the same folder replaces the first.
    EXPECT_EQ(WriteEventExport({files[2]}, folder / "out"), 1);
    // One line, not four: the earlier lines are gone, and the check below requires the same of the
    // database.
    EXPECT_EQ(ReadLines(folder / "out" / "events.jsonl").size(), 1u);
    ExpectTableEqualsLines(folder / "out");
}

TEST(EventExportTest, TheDateIsTheUtcDayOfTheTimestamp) {
    const std::int64_t day = PlayerEvents::kFirstDayUs;
    const std::int64_t dayUs = 86'400'000'000;
    // The cases sit on both sides of midnight. Times before 1970 must round down: -1 divided
    // towards zero would land on day 0 and give 19700101. The last case adds the 365 days of 2026,
    // the 365 of 2027, January's 31 and 28 more to January 1, which is February 29.
    const struct {
        std::int64_t us;
        const char* date;
    } cases[] = {
        {day, "20260101"},
        {day + dayUs - 1, "20260101"},
        {day + dayUs, "20260102"},
        {day - 1, "20251231"},
        {0, "19700101"},
        {-1, "19691231"},
        // 2028-02-29, a leap day.
        {day + (365 + 365 + 31 + 28) * dayUs, "20280229"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EventDate(c.us), c.date) << c.us;
    }
}

/// One small what-if run with the events exported, played on one worker and on three; two
/// variants, so each has its own folder.
class SimulatedEventsTest : public ::testing::Test {
  protected:
    // Runs once for the suite, as the simulations are shared. The exit codes are stored here and
    // asserted by each test.
    static void SetUpTestSuite() {
        folder_ = new test::TempFolder();
        // The temporary stream closes at the end of this statement, so the model is on disk before
        // the first run.
        std::ofstream(*folder_ / "model.json")
            << R"({"sessionsPerPlayer": {"shape": "fixed", "value": 2},
                   "levelsPerSession": {"shape": "uniform", "min": 2, "max": 6},
                   "backgroundChancePerLevel": 0.3,
                   "quitAfterAd": {"base": 0.1}})";
        const fs::path remote = fs::path(WEBGRAB_SOURCE_DIR) / "sandbox" / "remote-config";
        // The two runs differ only in the number of workers and the folder they export to.
        for (const char* jobs : {"1", "3"}) {
            const std::vector<std::string> words = {
                "simulate",
                "--sessions",
                "6",
                "--seed",
                "5",
                "--jobs",
                jobs,
                "--model",
                (*folder_ / "model.json").string(),
                "--variant",
                (remote / "default.json").string(),
                "--variant",
                (remote / "gap2.json").string(),
                "--devices",
                "flagship:2,iphone@DE",
                "--export-events",
                (*folder_ / (std::string("jobs") + jobs)).string()};
            // The pointers refer to the strings in words, which must stay alive and unchanged
            // until RunSimulate returns.
            std::vector<const char*> argv;
            for (const std::string& w : words) {
                argv.push_back(w.c_str());
            }
            exitCodes_.push_back(
                RunSimulate(static_cast<int>(argv.size()), argv.data(), "webgrab"));
        }
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // Variants count from 1: Variant("3", 2) is jobs3/variant-2.
    static fs::path Variant(const char* jobs, int k) {
        return *folder_ / (std::string("jobs") + jobs) / ("variant-" + std::to_string(k));
    }

    // Static because GoogleTest makes a new fixture object for every test.
    static test::TempFolder* folder_;
    static std::vector<int> exitCodes_;
};

test::TempFolder* SimulatedEventsTest::folder_ = nullptr;
std::vector<int> SimulatedEventsTest::exitCodes_;

TEST_F(SimulatedEventsTest, TheFilesDoNotDependOnTheWorkers) {
    ASSERT_EQ(exitCodes_, (std::vector<int>{0, 0}));
    for (int k : {1, 2}) {
        for (const char* file : {"events.jsonl", "events.sqlite"}) {
            const std::string one = ReadText(Variant("1", k) / file);
            // Two missing files would both read as empty and compare equal, so one side must have
            // content.
            EXPECT_FALSE(one.empty()) << file;
            // Compared inside EXPECT_TRUE so that a difference does not print two whole files, one
            // of them binary.
            EXPECT_TRUE(one == ReadText(Variant("3", k) / file)) << "variant " << k << " " << file;
        }
    }
}

TEST_F(SimulatedEventsTest, TheDatabaseRowsAreTheLines) {
    ASSERT_EQ(exitCodes_, (std::vector<int>{0, 0}));
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        ExpectTableEqualsLines(Variant("3", k));
        // The revenue of an impression reaches the table as a double, its format as text.
        const auto types = Query(Variant("3", k) / "events.sqlite",
                                 "SELECT DISTINCT key, typeof(string_value), typeof(int_value), "
                                 "typeof(double_value) FROM event_params "
                                 "WHERE key IN ('value', 'ad_format') ORDER BY key");
        // DISTINCT leaves one row per key only if all its values share a type. A single revenue
        // stored as an integer would add a third row.
        EXPECT_EQ(types,
                  (std::vector<std::vector<std::string>>{{"ad_format", "text", "null", "null"},
                                                         {"value", "null", "null", "real"}}));
    }
}

TEST_F(SimulatedEventsTest, EachPlayerKeepsItsIdDeviceAndTimeline) {
    ASSERT_EQ(exitCodes_, (std::vector<int>{0, 0}));
    std::set<std::string> usersOfVariant[2];
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        // Holds the latest row of each player seen so far, while previous holds the player of the
        // line just before.
        std::map<std::string, EventRow> last;
        std::string previous;
        for (const std::string& line : ReadLines(Variant("1", k) / "events.jsonl")) {
            const EventRow row = ReadEventLine(line);
            usersOfVariant[k - 1].insert(row.userPseudoId);
            if (row.platform == "IOS") {
                EXPECT_EQ(row.deviceModel, "iPhone15,3");
                EXPECT_EQ(row.country, "DE");
            } else {
                EXPECT_EQ(row.platform, "ANDROID");
                EXPECT_EQ(row.country, "US");
            }
            EXPECT_EQ(row.deviceCategory, "mobile");
            EXPECT_GE(row.timestampUs, PlayerEvents::kFirstDayUs);
            // A player already seen must also own the line before. With the lines A, B, A, the
            // third finds A in last but B in previous, and fails.
            if (auto it = last.find(row.userPseudoId); it != last.end()) {
                // One player's rows are together and in the order of time, over its launches.
                EXPECT_EQ(previous, row.userPseudoId);
                EXPECT_GE(row.timestampUs, it->second.timestampUs);
                EXPECT_EQ(row.deviceModel, it->second.deviceModel);
            }
            last[row.userPseudoId] = row;
            previous = row.userPseudoId;
        }
    }
    // Six launches of two each: three players, the same ones under both variants.
    EXPECT_EQ(usersOfVariant[0].size(), 3u);
    EXPECT_EQ(usersOfVariant[0], usersOfVariant[1]);
    // The id can be computed here from the run's seed, 5, and the player's index, 0.
    EXPECT_EQ(usersOfVariant[0].count(PlayerEvents::PseudoId(5, 0)), 1u);
}

/// The sqlite3 queries of the README, in its order: the lines of each here-document.
std::vector<std::string> ReadmeQueries() {
    // If the README cannot be opened the list is empty, which the caller's check of its size
    // catches.
    std::ifstream in(fs::path(WEBGRAB_SOURCE_DIR) / "README.md");
    std::vector<std::string> queries;
    bool inQuery = false;
    for (std::string line; std::getline(in, line);) {
        // The closing SQL line is tested first, so it ends the query and is not added to it.
        if (inQuery && line == "SQL") {
            inQuery = false;
        } else if (inQuery) {
            // The newline is put back so that words on neighbouring lines stay apart and a "--"
            // comment ends where it should.
            queries.back() += line + "\n";
        } else if (line.starts_with("sqlite3 ") && line.ends_with("<<'SQL'")) {
            inQuery = true;
            // Starts an empty query, which the following lines extend through queries.back().
            queries.emplace_back();
        }
    }
    return queries;
}

TEST_F(SimulatedEventsTest, TheReadmeQueriesAnswer) {
    ASSERT_EQ(exitCodes_, (std::vector<int>{0, 0}));
    const std::vector<std::string> queries = ReadmeQueries();
    // The queries are used by position below, so adding or moving one in the README means changing
    // this test.
    ASSERT_EQ(queries.size(), 3u);
    const fs::path db = Variant("1", 1) / "events.sqlite";

    // Ad impressions per user: the users with the most, each with some.
    const auto perUser = Query(db, queries[0]);
    ASSERT_FALSE(perUser.empty());
    for (const auto& row : perUser) {
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(row[0].size(), 16u);
        EXPECT_TRUE(row[1] == "US" || row[1] == "DE") << row[1];
        EXPECT_GT(std::stoi(row[2]), 0);
    }

    // Revenue by format: known formats, each with impressions and revenue.
    const auto byFormat = Query(db, queries[1]);
    ASSERT_FALSE(byFormat.empty());
    const std::set<std::string> formats = {"Banner", "MRec", "Interstitial", "Rewarded", "AppOpen"};
    for (const auto& row : byFormat) {
        ASSERT_EQ(row.size(), 3u);
        EXPECT_EQ(formats.count(row[0]), 1u) << row[0];
        EXPECT_GT(std::stoi(row[1]), 0);
        EXPECT_GT(std::stod(row[2]), 0.0);
    }

    // The level funnel: starts at level 1 and never widens.
    const auto funnel = Query(db, queries[2]);
    ASSERT_FALSE(funnel.empty());
    EXPECT_EQ(funnel[0][0], "1");
    // Each row is a level and its number of players. Levels must rise but may skip numbers, and
    // the count may stay the same or fall.
    for (std::size_t i = 1; i < funnel.size(); ++i) {
        EXPECT_GT(std::stoi(funnel[i][0]), std::stoi(funnel[i - 1][0]));
        EXPECT_LE(std::stoi(funnel[i][1]), std::stoi(funnel[i - 1][1]));
    }
    EXPECT_GT(std::stoi(funnel[0][1]), 0);
    // The run has three players, so no level can have more.
    EXPECT_LE(std::stoi(funnel[0][1]), 3);
}

}  // namespace
}  // namespace app::simulate
