/*
 * Checks how SimSettings::Load turns a JSON file into settings and what it logs on the way. The
 * tests write text into a temporary folder, or leave it empty, call Load on that folder, then
 * compare the returned values and the captured log lines. Two outcomes are kept apart: an
 * out-of-range value falls back to its own default and an unknown member is skipped, while broken
 * JSON, a string where a boolean belongs or too deep nesting gives up the whole file with one
 * error.
 */
#include "backends/sim/SimSettings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

using platform::sim::SimSettings;

// GoogleTest builds a new fixture object for each test, so the folder and the log are shared only
// by the steps within one test.
class SimSettingsTest : public ::testing::Test {
  protected:
    // Replaces any earlier contents, since ofstream truncates by default. The temporary stream
    // closes at the end of the statement, so the text is on disk before Load runs.
    void Write(const std::string& text) {
        std::ofstream(folder / SimSettings::kFileName, std::ios::binary) << text;
    }
    test::TempFolder folder;
    testing_support::LogCapture log;
};

TEST_F(SimSettingsTest, AbsentFileGivesTheDefaultsWithOneLine) {
    const SimSettings s = SimSettings::Load(folder.Path());
    EXPECT_EQ(s.dependencyAnswer, platform::DependencyStatus::Available);
    EXPECT_EQ(s.engineAnalyticsAnswer, platform::EngineAnalyticsResult::Ok);
    EXPECT_EQ(s.dependencyCheckSeconds, 0.5);
    EXPECT_EQ(s.alertDismissSeconds, 2.0);
    EXPECT_FALSE(s.reviewRequestFails);
    EXPECT_TRUE(s.installedPackages.empty());
    EXPECT_EQ(log.Texts().size(), 1u);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(SimSettingsTest, FileValuesAreReadAndNamesParsed) {
    Write(R"({"dependencyStatus": "UnavailableUpdateRequired", "dependencyCheckSeconds": 3,
              "engineAnalyticsResult": "Disabled", "alertDismissSeconds": 0.25,
              "reviewRequestSeconds": 1, "reviewLaunchSeconds": 2, "reviewRequestFails": true,
              "installedPackages": ["com.a", "com.b"]})");
    const SimSettings s = SimSettings::Load(folder.Path());
    EXPECT_EQ(s.dependencyAnswer, platform::DependencyStatus::UnavailableUpdateRequired);
    EXPECT_EQ(s.engineAnalyticsAnswer, platform::EngineAnalyticsResult::Disabled);
    EXPECT_EQ(s.dependencyCheckSeconds, 3.0);
    EXPECT_EQ(s.alertDismissSeconds, 0.25);
    EXPECT_EQ(s.reviewRequestSeconds, 1.0);
    EXPECT_EQ(s.reviewLaunchSeconds, 2.0);
    EXPECT_TRUE(s.reviewRequestFails);
    // The outer parentheses are needed: the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(s.installedPackages, (std::vector<std::string>{"com.a", "com.b"}));
    EXPECT_TRUE(log.Texts().empty());
}

TEST_F(SimSettingsTest, BadValuesFallBackToTheirDefaultsNamingTheKey) {
    // Names match by exact case, so "available" is refused. The fallback is Available as well, so
    // only the log line for the key shows the refusal.
    Write(R"({"dependencyStatus": "available", "alertDismissSeconds": -1,
              "reviewLaunchSeconds": null, "engineAnalyticsResult": "Fine"})");
    const SimSettings s = SimSettings::Load(folder.Path());
    EXPECT_EQ(s.dependencyAnswer, platform::DependencyStatus::Available);
    EXPECT_EQ(s.engineAnalyticsAnswer, platform::EngineAnalyticsResult::Ok);
    EXPECT_EQ(s.alertDismissSeconds, 2.0);
    EXPECT_EQ(s.reviewLaunchSeconds, 1.0);
    EXPECT_EQ(log.Texts().size(), 4u);
    for (const char* key : {"'dependencyStatus'", "'alertDismissSeconds'", "'reviewLaunchSeconds'",
                            "'engineAnalyticsResult'"}) {
        EXPECT_TRUE(log.Contains(key)) << key;
    }
}

TEST_F(SimSettingsTest, UnreadableFileGivesTheDefaultsWithAnError) {
    for (const char* text : {R"({"dependencyStatus": )", R"({"reviewRequestFails": "yes"})"}) {
        // Both texts share the fixture's log; without this the second pass would also count the
        // first one's error.
        log.Clear();
        Write(text);
        const SimSettings s = SimSettings::Load(folder.Path());
        EXPECT_FALSE(s.reviewRequestFails);
        EXPECT_EQ(s.dependencyAnswer, platform::DependencyStatus::Available);
        // An ASSERT, because the next line indexes the first error.
        ASSERT_EQ(log.Errors().size(), 1u) << text;
        EXPECT_NE(log.Errors()[0].find(SimSettings::kFileName), std::string::npos);
    }
}

TEST_F(SimSettingsTest, UnknownMembersAreIgnoredWithAWarningNamingEach) {
    // Neither misspelling contains "reviewRequestFails", so finding that word in both lines below
    // proves that the valid keys are listed.
    Write(R"({"reviewRequestFails": true, "reviewRequestFial": true, "alertDismisSeconds": 1})");
    const SimSettings s = SimSettings::Load(folder.Path());
    EXPECT_TRUE(s.reviewRequestFails);
    EXPECT_TRUE(log.Errors().empty());
    ASSERT_EQ(log.Texts().size(), 2u);
    for (const std::string& line : log.Texts()) {
        EXPECT_NE(line.find(SimSettings::kFileName), std::string::npos) << line;
        // The warning lists the keys there are.
        EXPECT_NE(line.find("reviewRequestFails"), std::string::npos) << line;
    }
    EXPECT_TRUE(log.Contains("unknown member 'reviewRequestFial'"));
    EXPECT_TRUE(log.Contains("unknown member 'alertDismisSeconds'"));

    // Thousands of them give a bounded number of lines.
    std::string many = "{";
    for (int i = 0; i < 5000; ++i) {
        // The comma comes before every member but the first, giving {"k0":0,"k1":0 and so on,
        // which stays valid JSON.
        many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    }
    log.Clear();
    Write(many + "}");
    (void)SimSettings::Load(folder.Path());
    EXPECT_LE(log.Texts().size(), 30u);
    EXPECT_TRUE(log.Contains("unknown member 'k0'"));
    EXPECT_TRUE(log.Contains("more unknown members are ignored"));
}

TEST_F(SimSettingsTest, HostileFileGivesTheDefaultsWithOneBoundedErrorNamingFileAndMember) {
    // Balanced brackets: nested(2) gives [[]]. The text is well formed, so depth alone is what
    // gets it refused.
    const auto nested = [](int levels) {
        return std::string(static_cast<std::size_t>(levels), '[') +
               std::string(static_cast<std::size_t>(levels), ']');
    };
    const std::string huge(200000, 'Q');
    struct Case {
        const char* name;
        std::string text;
        const char* mustMention;
    };
    const Case cases[] = {
        {"ArraysNested100000Deep", R"({"installedPackages":)" + nested(100000) + "}",
         "nested more than 256 levels"},
        {"UnknownMemberNested100000Deep",
         R"({"reviewRequestFails":true,"x":)" + nested(100000) + "}",
         "nested more than 256 levels"},
        {"WrongTypeInAList", R"({"reviewRequestFails":true,"installedPackages":["a",{}]})",
         "member 'installedPackages[1]'"},
        {"HugeStringForANumber",
         R"({"reviewRequestFails":true,"alertDismissSeconds":")" + huge + "\"}",
         "member 'alertDismissSeconds'"},
        {"HugeUnterminatedString", R"({"dependencyStatus":")" + huge, "is not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        Write(c.text);
        const SimSettings s = SimSettings::Load(folder.Path());
        // Three cases set this member to true ahead of the fault, so false shows that values
        // already seen are dropped too.
        EXPECT_FALSE(s.reviewRequestFails);
        const auto errors = log.Errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(SimSettings::kFileName), std::string::npos);
        EXPECT_NE(errors[0].find(c.mustMention), std::string::npos) << errors[0].substr(0, 400);
        // Far below the 200000 characters of the huge string, so a message that echoed the value
        // whole would fail here.
        EXPECT_LT(errors[0].size(), 600u) << errors[0].substr(0, 600);
    }
}

}  // namespace
