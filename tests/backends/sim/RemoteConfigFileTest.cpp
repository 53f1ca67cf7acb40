/*
 * Checks how configuration text becomes an ordered list of values, a settings block and a list of
 * warnings. The contents go to RemoteConfigFile::Read as a string together with a file name, which
 * the tests look for in warnings and errors. Problems come in two grades: a null value, an unknown
 * setting or one outside its range or names gives a warning and the read goes on, while text that
 * does not parse, or a part of the wrong JSON type, raises JsonError.
 */
#include "backends/sim/RemoteConfigFile.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/serialization/JsonError.h"

namespace {

using platform::sim::RemoteConfigFile;

// Copies the values in their stored order, so that one vector comparison checks keys, texts and
// order together; a map would hide a wrong order.
std::vector<std::pair<std::string, std::string>> Texts(const RemoteConfigFile& file) {
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [key, value] : file.values) {
        texts.emplace_back(key, value.StringValue());
    }
    return texts;
}

TEST(RemoteConfigFileTest, ValuesKeepTheFilesOrderAndBecomeTheirText) {
    const RemoteConfigFile file = RemoteConfigFile::Read(
        R"({"m": "five", "b": 5, "_settings": {}, "neg": -2.5, "big": 1e3, "on": false,
            "doc": {"Devices": ["Vivo 2007"], "n": 1}, "list": [1, "a"], "gone": null,
            "m": "again", "": "empty key", "uni": "\u00e9\n"})",
        "remote.json");
    // "m" occurs twice in the input: it keeps its first place and takes its last value. 1e3 comes
    // out as 1000.0, the object and the array as JSON without spaces, and `_settings` and the null
    // `gone` have no entry.
    EXPECT_EQ(Texts(file), (std::vector<std::pair<std::string, std::string>>{
                               {"m", "again"},
                               {"b", "5"},
                               {"neg", "-2.5"},
                               {"big", "1000.0"},
                               {"on", "false"},
                               {"doc", R"({"Devices":["Vivo 2007"],"n":1})"},
                               {"list", R"([1,"a"])"},
                               {"", "empty key"},
                               {"uni", "\xc3\xa9\n"}}));
    // The texts read back as the numbers and booleans they were.
    EXPECT_EQ(file.values[2].second.DoubleValue(), -2.5);
    EXPECT_EQ(file.values[3].second.DoubleValue(), 1000.0);
    EXPECT_FALSE(file.values[4].second.BooleanValue());
    ASSERT_EQ(file.warnings.size(), 1u);
    EXPECT_NE(file.warnings[0].find("remote.json: the value of 'gone' is null and is left out"),
              std::string::npos)
        << file.warnings[0];
}

TEST(RemoteConfigFileTest, SettingsAreReadCheckedAndWarnedAbout) {
    const RemoteConfigFile good = RemoteConfigFile::Read(
        R"({"_settings": {"outcome": "Failure", "failureReason": "Throttled",
            "throttleSeconds": 60, "latencySeconds": 2, "pendingAnswers": true,
            "activationSeconds": 0.25}})",
        "f.json");
    EXPECT_TRUE(good.warnings.empty());
    EXPECT_EQ(good.settings.outcomeAnswer, platform::LastFetchStatus::Failure);
    EXPECT_EQ(good.settings.reasonAnswer, platform::FetchFailureReason::Throttled);
    EXPECT_EQ(good.settings.throttleSeconds, 60.0);
    EXPECT_EQ(good.settings.latencySeconds, 2.0);
    EXPECT_TRUE(good.settings.pendingAnswers);
    EXPECT_EQ(good.settings.activationSeconds, 0.25);
    EXPECT_TRUE(good.values.empty());

    const RemoteConfigFile bad = RemoteConfigFile::Read(
        R"({"_settings": {"outcome": "success", "failureReason": "Timeout",
            "latencySeconds": -1, "throttleSeconds": 1e308, "latency": 3}})",
        "f.json");
    // The refused -1 must leave the default in place; comparing with a fresh object keeps the test
    // right if that default changes.
    const platform::sim::RemoteConfigSettings defaults;
    // Lower-case "success" is not taken as a name, as the warning below shows, though the field
    // ends up as Success all the same.
    EXPECT_EQ(bad.settings.outcomeAnswer, platform::LastFetchStatus::Success);
    EXPECT_EQ(bad.settings.reasonAnswer, platform::FetchFailureReason::Error);
    EXPECT_EQ(bad.settings.latencySeconds, defaults.latencySeconds);
    // A long throttle is allowed: it is a date, not a wait.
    EXPECT_EQ(bad.settings.throttleSeconds, 1e308);
    std::string all;
    for (const std::string& warning : bad.warnings) {
        // With position 0, rfind can match at the very start and nowhere else, so this is a prefix
        // check.
        EXPECT_EQ(warning.rfind("Remote configuration file f.json: ", 0), 0u) << warning;
        all += warning + "\n";
    }
    // Five members give four warnings, because 1e308 is accepted in silence.
    EXPECT_EQ(bad.warnings.size(), 4u) << all;
    for (const char* part : {"unknown member '_settings.latency' is ignored",
                             "'_settings.outcome' must be one of Success, Failure, Pending",
                             "'_settings.failureReason' must be one of Invalid, Throttled, Error",
                             "'_settings.latencySeconds' must be a number of seconds, 0 or more"}) {
        EXPECT_NE(all.find(part), std::string::npos) << part << "\n" << all;
    }
}

TEST(RemoteConfigFileTest, ContentsThatCannotServeRaiseAnErrorNamingTheFile) {
    // Nothing, blanks, cut-off JSON, roots that are not objects, then settings of the wrong type.
    // Compare "1" here with -1 above: a string where a number belongs raises an error, a number
    // below zero is a warning.
    const char* contents[] = {
        "",
        "   \n",
        "{\"a\": ",
        "[]",
        "5",
        R"({"_settings": [1]})",
        R"({"_settings": {"pendingAnswers": "yes"}})",
        R"({"_settings": {"latencySeconds": "1"}})",
    };
    for (const char* text : contents) {
        SCOPED_TRACE(text);
        // Caught by hand rather than with EXPECT_THROW because the message has to be looked at
        // too.
        try {
            RemoteConfigFile::Read(text, "/data/remote-config.json");
            ADD_FAILURE() << "read without an error";
        } catch (const engine::serial::JsonError& e) {
            EXPECT_NE(std::string(e.what()).find("/data/remote-config.json"), std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
