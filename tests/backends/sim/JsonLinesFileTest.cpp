/*
 * Tests a log that appends one JSON record per line: what happens when writes fail, when the file
 * outgrows its limit and when a string in a record is too long. Failures are observed through the
 * counters, the text of the first failure and the single logged error. They are real system
 * errors, produced with /dev/full and a limit on file size, so the tests depend on a Linux-like
 * platform.
 */
#include "backends/sim/JsonLinesFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/OutsideText.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using platform::sim::JsonLinesFile;
using testing::HasSubstr;

// getline also returns a last line that lacks its newline, so a half-written record left at the
// end would be counted.
std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The number tells which records survived, and ordered_json keeps the members in the order given.
nlohmann::ordered_json Numbered(int n) {
    return {{"n", n}, {"call", "Something"}};
}

TEST(JsonLinesFileTest, AFullDiskIsOneLineNamingTheFileAndEveryLostRecordIsCounted) {
    testing_support::LogCapture log;
    JsonLinesFile file("/dev/full");
    file.AppendHeading({{"run", "now"}});
    for (int n = 0; n < 5; ++n) {
        file.Append(Numbered(n));
    }
    const std::vector<std::string> errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("/dev/full"));
    EXPECT_THAT(errors[0], HasSubstr(std::strerror(ENOSPC)));
    // One heading and five records make six lines. lines() counts the failed ones too, so it
    // equals failedLines() here.
    EXPECT_EQ(file.lines(), 6);
    EXPECT_EQ(file.failedLines(), 6);
    EXPECT_EQ(file.firstFailure(), std::strerror(ENOSPC));
}

TEST(JsonLinesFileTest, AFailedWriteLosesOnlyItsOwnLine) {
    test::TempFolder folder;
    const fs::path path = folder / "record.jsonl";
    testing_support::LogCapture log;
    JsonLinesFile file(path);
    file.Append(Numbered(1));
    // The system refuses to let the file grow past four more bytes: the next line is written
    // in part, then refused (EFBIG), and the one after is refused at once.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit low = old;
    // The size is taken after the first Append, so that record must already be in the file. Only
    // the soft limit is lowered, because an unprivileged process could not raise the hard limit
    // again.
    low.rlim_cur = fs::file_size(path) + 4;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with EFBIG instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    file.Append(Numbered(2));
    file.Append(Numbered(3));
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);
    file.Append(Numbered(4));

    const std::vector<std::string> lines = Lines(path);
    // Part of record 2 reached the file before the refusal. If it stayed there, record 4 would be
    // joined to it on one line that does not parse.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(nlohmann::ordered_json::parse(lines[0]), Numbered(1));
    EXPECT_EQ(nlohmann::ordered_json::parse(lines[1]), Numbered(4));
    EXPECT_EQ(file.lines(), 4);
    EXPECT_EQ(file.failedLines(), 2);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_THAT(log.Errors()[0], HasSubstr(path.string()));
    EXPECT_THAT(log.Errors()[0], HasSubstr(std::strerror(EFBIG)));
}

TEST(JsonLinesFileTest, RotationKeepsTheNewestLinesInBoundedFilesEachHeadedByTheRun) {
    test::TempFolder folder;
    const fs::path path = folder / "sim-record.jsonl";
    // A file left by earlier runs, already past the bound.
    std::ofstream(path) << std::string(5000, 'z') << '\n';
    const nlohmann::ordered_json heading = {{"run", "12/23/2026 20:31:07"}, {"seed", 9}};
    constexpr int kRecords = 200;
    {
        // Allows 1000 bytes per file and two older files. A record takes at least 27 bytes with
        // its newline, so 200 of them exceed 5,400 bytes, more than three files hold, and the
        // oldest must go.
        JsonLinesFile file(path, JsonLinesFile::Limits{1000, 2});
        file.AppendHeading(heading);
        for (int n = 0; n < kRecords; ++n) {
            file.Append(Numbered(n));
        }
        EXPECT_EQ(file.failedLines(), 0);
    }
    EXPECT_EQ(JsonLinesFile::OlderFile(path, 1), folder / "sim-record.1.jsonl");
    EXPECT_FALSE(fs::exists(JsonLinesFile::OlderFile(path, 3)));
    std::vector<int> numbers;
    // Oldest file first, so the collected numbers run on from one file to the next. The leftover
    // of 5001 bytes would fail the size check if it were still among the three.
    for (const fs::path& file :
         {JsonLinesFile::OlderFile(path, 2), JsonLinesFile::OlderFile(path, 1), path}) {
        SCOPED_TRACE(file.string());
        EXPECT_LE(fs::file_size(file), 1000u);
        const std::vector<std::string> lines = Lines(file);
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(nlohmann::ordered_json::parse(lines[0]), heading);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            numbers.push_back(nlohmann::ordered_json::parse(lines[i])["n"].get<int>());
        }
    }
    // The newest lines, in order, none missing.
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.back(), kRecords - 1);
    for (std::size_t i = 1; i < numbers.size(); ++i) {
        EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
    }
}

TEST(JsonLinesFileTest, AStringPastTheRecordLimitIsCutAndTheRestOfTheRecordKept) {
    test::TempFolder folder;
    const fs::path path = folder / "record.jsonl";
    // 1 << 20 is 1048576 bytes. The expected cut is taken from ForRecord, so the test follows that
    // limit without stating it.
    const std::string huge(1 << 20, 'v');
    {
        JsonLinesFile file(path);
        file.Append({{"call", "Fetch"}, {"values", {huge, "short"}}});
    }
    const std::vector<std::string> lines = Lines(path);
    ASSERT_EQ(lines.size(), 1u);
    const auto record = nlohmann::ordered_json::parse(lines[0]);
    EXPECT_EQ(record["call"], "Fetch");
    EXPECT_EQ(record["values"][0], engine::OutsideText::ForRecord(huge));
    EXPECT_EQ(record["values"][1], "short");
}

}  // namespace
