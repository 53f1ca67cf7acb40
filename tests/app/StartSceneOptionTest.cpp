/*
 * Feeds command lines to app::ParseOptions and checks what it makes of the start scene option. A
 * small helper turns a list of words into an argv array and gathers the exit code, the options and
 * the error text into one value, which both tests then examine. The tests cover command lines that
 * are accepted and command lines that end in the usage exit code.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/Game.h"
#include "app/Options.h"

namespace {

struct Parsed {
    std::optional<int> exitCode;
    app::Options options;
    std::string errors;
};

Parsed Parse(std::vector<std::string> arguments) {
    // The program's name takes the place of argv[0]. It has to go in before the loop below takes
    // any pointer, because inserting moves the strings and would leave earlier c_str() pointers
    // dangling.
    arguments.insert(arguments.begin(), "webgrab");
    std::vector<const char*> argv;
    for (const std::string& word : arguments) {
        argv.push_back(word.c_str());
    }
    Parsed parsed;
    std::ostringstream output;
    std::ostringstream errors;
    parsed.exitCode = app::ParseOptions(static_cast<int>(argv.size()), argv.data(), parsed.options,
                                        output, errors);
    parsed.errors = errors.str();
    return parsed;
}

TEST(StartSceneOptionTest, AdsTestStartsInTheAdTestPanelInEveryMode) {
    const std::vector<std::vector<std::string>> accepted = {
        {"--scene", "ads-test"},
        {"--scene=ads-test", "--headless", "--frames", "30"},
        {"--scene", "ads-test", "--screenshot", "panel.png", "--frames", "90"},
        {"--scene", "ads-test", "--level", "4", "--stats"},
    };
    for (const auto& arguments : accepted) {
        const Parsed parsed = Parse(arguments);
        // An empty exit code means that parsing found no reason to stop, so the program would go
        // on to run with these options.
        EXPECT_EQ(parsed.exitCode, std::nullopt) << parsed.errors;
        EXPECT_EQ(parsed.options.scene, app::Game::kAdsTestScene);
    }
    EXPECT_EQ(Parse({"--headless"}).options.scene, "");
}

TEST(StartSceneOptionTest, AnUnknownSceneOrTheBotBesideItIsOneLineAndCodeTwo) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--scene", "AdsTest"},
         "webgrab: --scene \"AdsTest\" is not a scene to start in: it takes ads-test (the ad "
         "test panel)\n"},
        {{"--scene", "menu", "--headless"}, "webgrab: --scene \"menu\" is not a scene"},
        {{"--scene", ""}, "webgrab: --scene \"\" is not a scene"},
        {{"--scene", "ads-test", "--headless", "--levels", "2"},
         "webgrab: --scene starts in a scene of its own, and the bot (--bot, --levels) plays the "
         "game from the menu: drop one of them\n"},
        {{"--scene", "ads-test", "--bot"}, "webgrab: --scene starts in a scene of its own"},
        {{"--scene"}, "webgrab: --scene"},
    };
    for (const Case& c : cases) {
        const Parsed parsed = Parse(c.arguments);
        EXPECT_EQ(parsed.exitCode, std::optional<int>(app::kUsageExitCode));
        // rfind with position 0 matches only at the very start, so this is a prefix check: some
        // cases give the whole line with its newline, others just its opening words.
        EXPECT_EQ(parsed.errors.rfind(c.message, 0), 0u) << parsed.errors;
    }
}

}  // namespace
