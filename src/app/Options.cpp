#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <vector>

#include "app/Game.h"
#include "app/HelpText.h"
#include "app/LevelFiles.h"
#include "app/LogLevelOption.h"
#include "app/ShippedFiles.h"
#include "app/Version.h"
#include "backends/sim/SandboxName.h"
#include "engine/serialization/JsonError.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// The 1 is widened before the shift, since a 32-bit int cannot be shifted by 40 places.
constexpr std::int64_t kMaxFrames = static_cast<std::int64_t>(1) << 40;
// Bounds both --levels and --level; their messages in ParseOptions spell the number out and must
// change with it.
constexpr int kMaxLevels = 1000000;

/// What is wrong with `text` as a whole decimal number from `min` (0 or more) to `max` ("is not
/// a number", "is negative", ...); empty, with `out` set, when nothing is.
template <typename T>
std::string ReadWhole(const std::string& text, T min, T max, T& out) {
    // The sign is taken off first, so that "-5" is called negative while "-" and "-x" are not
    // numbers.
    const bool negative = !text.empty() && text[0] == '-';
    const std::string_view digits = std::string_view(text).substr(negative ? 1 : 0);
    // all_of is true for an empty range, hence the separate test for no digits.
    const bool allDigits = !digits.empty() && std::all_of(digits.begin(), digits.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    if (!allDigits) {
        return "is not a number";
    }
    if (negative) {
        return "is negative";
    }
    // Parsed into a local, so that `out` keeps its old value when the text is refused.
    T value{};
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Two ways to be too large share one message: for an int option, 5000000000 does not fit the
    // type, while 2000000 fits but exceeds a `max` of 1000000.
    if (ec == std::errc::result_out_of_range || (ec == std::errc() && value > max)) {
        return "is more than " + std::to_string(max);
    }
    if (ec != std::errc() || end != digits.data() + digits.size()) {
        return "is not a number";
    }
    if (value < min) {
        return "is less than " + std::to_string(min);
    }
    out = value;
    return {};
}

/// Seconds of game time as a plain decimal ("12", "2.5"); none for anything else (signs,
/// exponents, "inf", "nan", more than a day).
std::optional<double> ReadSeconds(std::string_view text) {
    constexpr double kMaxSeconds = 86400.0;
    // from_chars would also read "-1", "1e3", "inf" and "nan", so the characters are checked
    // before it is called.
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '.';
    });
    if (!plain) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "1.2.3" passes the character check, but the parse stops at the second point, short of the
    // end, and the text is refused.
    if (ec != std::errc() || end != text.data() + text.size() || value > kMaxSeconds) {
        return std::nullopt;
    }
    return value;
}

/// What is wrong with one --background-at value; empty, with `out` set, when nothing is.
std::string ReadBackgroundStay(const std::string& text, BackgroundStay& out) {
    const std::size_t colon = text.find(':');
    const std::string_view view(text);
    // Without a colon `colon` is npos, and substr then gives the whole text: "30" is all start,
    // "12.5:8" splits into 12.5 and 8.
    const std::optional<double> at = ReadSeconds(view.substr(0, colon));
    // The default comes from the struct itself; only the message below repeats it as 5.
    std::optional<double> duration = BackgroundStay{}.duration;
    if (colon != std::string::npos) {
        // Replaces the default even when nothing can be read, so "30:" is refused and does not
        // quietly mean 5 seconds.
        duration = ReadSeconds(view.substr(colon + 1));
    }
    if (!at || !duration || *duration <= 0.0) {
        return "--background-at \"" + text +
               "\" is not SECONDS[:DURATION]: it takes the game time at which the app goes to "
               "the background and, after a colon, how long it stays there (more than 0 "
               "seconds; 5 when left out), each a plain number of seconds up to 86400, as in "
               "30 or 12.5:8";
    }
    out = BackgroundStay{*at, *duration};
    return {};
}

/// What is wrong with one --offline-at value; empty, with `out` set, when nothing is.
std::string ReadOfflineSpell(const std::string& text, OfflineSpell& out) {
    const std::size_t colon = text.find(':');
    const std::string_view view(text);
    const std::optional<double> at = ReadSeconds(view.substr(0, colon));
    std::optional<double> duration;
    // An empty duration already means the rest of the run, so a bad one needs a flag of its own:
    // "30" is accepted with no duration, "30:x" is refused.
    bool durationOk = true;
    if (colon != std::string::npos) {
        duration = ReadSeconds(view.substr(colon + 1));
        durationOk = duration && *duration > 0.0;
    }
    if (!at || !durationOk) {
        return "--offline-at \"" + text +
               "\" is not SECONDS[:DURATION]: it takes the game time at which the device loses "
               "its network and, after a colon, how long it stays without (more than 0 seconds; "
               "for the rest of the run when left out), each a plain number of seconds up to "
               "86400, as in 30 or 12.5:8";
    }
    out = OfflineSpell{*at, duration};
    return {};
}

/// What is wrong with the --device and --remote texts; empty when nothing is. Whether the
/// profile or the variant exists is checked once the data folder is known (FindSandboxFiles).
std::string SandboxProblem(const Options& o, bool deviceGiven, bool remoteGiven) {
    // An empty text also stands for an option left out, so the caller has to say whether it was
    // given.
    if (deviceGiven && o.device.empty()) {
        return "--device is empty: it takes a shipped device profile's name or the path of a "
               ".json profile file";
    }
    if (remoteGiven && !platform::sim::IsSandboxName(o.remote)) {
        // The name is outside text: quoted as an excerpt, so that it cannot forge a line.
        return "--remote \"" + engine::serial::Excerpt(o.remote) +
               "\" is not a variant name: it takes the name of a remote-configuration variant, "
               "1 to 64 letters, digits, _ and - (the file remote-config/NAME.json of the data "
               "folder or of the shipped variants)";
    }
    return {};
}

const std::string kCheckDescription =
    "webgrab check: a headless run (the options below) whose ad layer is checked at every call, "
    "notification and frame: one load in flight per format, sound and time scale restored, one "
    "reward decision per rewarded show, no app-open ad right after another full-screen ad, "
    "never two full-screen ads, pacing kept, no load before the SDK has started, notifications "
    "on the main thread, no hidden banner put up by a refresh, no format left dead by one lost "
    "notification. Each break is printed, and the run ends with exit code " +
    std::to_string(kInvariantsBrokenExitCode) + " when there was one";
/// The grammar of --fault, for --help; docs/faults.md says what each fault does.
constexpr const char* kFaultHelp =
    "Faults (--fault TARGET:KIND[=VALUE][@WHEN], deterministic under --seed; docs/faults.md):\n"
    "  banner, mrec, interstitial, rewarded, app-open (the ad unit of the format):\n"
    "    no-fill, late[=SECONDS] (10), no-answer, worker-thread, off-main\n"
    "  interstitial, rewarded, app-open also: duplicate, display-failed, stray[=SECONDS] (1)\n"
    "  rewarded also: reward-after-close, reward-without-close, end-card[=SECONDS] (10)\n"
    "  remote: failure[=invalid|throttled|error] (error), throttle[=SECONDS] (3600),\n"
    "    pending, unreadable\n"
    "  analytics: dependency-fails[=disabled|invalid|missing|update-required|other] (other)\n"
    "  WHEN: N (the Nth occasion only), N+ (the Nth and later), P% (each with P% chance);\n"
    "    every occasion when left out. Example: --fault rewarded:late=5@50%";

/// What is wrong with one --fault value; empty, with the fault added to `out`, when nothing is.
std::string ReadFaultOption(const std::string& text, std::vector<platform::sim::Fault>& out) {
    platform::sim::Fault fault;
    if (std::string wrong = platform::sim::ParseFault(text, fault); !wrong.empty()) {
        return "--fault \"" + engine::serial::Excerpt(text) + "\": " + wrong +
               " (webgrab --help lists the faults)";
    }
    out.push_back(fault);
    return {};
}

/// What is wrong with one --remote-set value; empty, with the pair added to `out`, when nothing
/// is. The key is what a remote-configuration file names (1 to 128 characters, no control
/// characters); the value is the remote value's text, as the backend would answer it.
std::string ReadRemoteOverride(const std::string& text,
                               std::vector<std::pair<std::string, std::string>>& out) {
    const std::size_t equals = text.find('=');
    const std::string key = text.substr(0, equals);
    const bool plainKey =
        !key.empty() && key.size() <= 128 && std::none_of(key.begin(), key.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        });
    if (equals == std::string::npos || !plainKey || text.size() - equals - 1 > 4096) {
        return "--remote-set \"" + engine::serial::Excerpt(text) +
               "\" is not KEY=VALUE: it takes a remote key (1 to 128 characters, no control "
               "characters), an equals sign and the value's text (up to 4096 characters), as in "
               "interstitialLevelGap=3 or bannerAdEnabled=false";
    }
    out.emplace_back(key, text.substr(equals + 1));
    return {};
}

/// A number option: read from its text when it was given.
struct NumberOption {
    const char* name;
    /// What it takes, for the message ("a number of frames, 0 or more").
    const char* takes;
    // Taken as text, so that ReadWhole and not CLI11 judges the number and words the message.
    std::string text;
    // Tells whether the option was given. It belongs to the CLI::App and is valid as long as that
    // is.
    CLI::Option* option = nullptr;
};

/// A scene a run may start in, by its name on the command line.
struct StartScene {
    // The name the user types, compared exactly, upper and lower case included.
    const char* option;
    const char* scene;
};

// The message in ReadStartScene and the help of --scene list these names by hand, so a new row
// needs both changed.
constexpr StartScene kStartScenes[] = {{"ads-test", Game::kAdsTestScene}};

/// What is wrong with the --scene value; empty, with `out` set to the scene, when nothing is.
std::string ReadStartScene(const std::string& text, std::string& out) {
    for (const StartScene& s : kStartScenes) {
        if (text == s.option) {
            out = s.scene;
            return {};
        }
    }
    return "--scene \"" + text +
           "\" is not a scene to start in: it takes ads-test (the ad test panel)";
}

/// A combination that leaves an option without effect, and what the user should do.
struct ModeRule {
    // A plain function pointer, which the lambdas of the table convert to because they capture
    // nothing.
    bool (*applies)(const Options&);
    const char* message;
};

constexpr ModeRule kModeRules[] = {
    {[](const Options& o) { return o.check && (!o.screenshot.empty() || o.stats || o.bot); },
     "webgrab check runs headless, and --screenshot, --stats and --bot belong to a window: drop "
     "them (the headless bot plays with --levels N)"},
    {[](const Options& o) { return o.headless && !o.screenshot.empty(); },
     "--screenshot draws in a window and does nothing with --headless: drop --headless (a "
     "screenshot needs no display)"},
    {[](const Options& o) { return o.headless && o.stats; },
     "--stats shows the overlay of a window and does nothing with --headless: drop one of them"},
    {[](const Options& o) { return o.headless && o.bot; },
     "--bot does nothing with --headless, where the bot plays when --levels N is given: drop "
     "--bot"},
    {[](const Options& o) { return !o.headless && o.levels > 0 && !o.bot; },
     "--levels bounds the bot, which plays in a window only with --bot: add --bot, or "
     "--headless for the headless bot"},
    {[](const Options& o) { return !o.scene.empty() && (o.bot || o.levels > 0); },
     "--scene starts in a scene of its own, and the bot (--bot, --levels) plays the game from "
     "the menu: drop one of them"},
    {[](const Options& o) { return !o.screenshot.empty() && o.frames == 0; },
     "--screenshot writes the last frame drawn, and --frames 0 draws none: give --frames 1 or "
     "more"},
    {[](const Options& o) { return !o.headless && !o.backgrounds.empty(); },
     "--background-at sends a headless run to the background and does nothing in a window "
     "(minimise it, or let it lose focus): add --headless"},
    {[](const Options& o) { return !o.headless && !o.offlines.empty(); },
     "--offline-at takes the network of a headless run's device away and does nothing in a "
     "window: add --headless"},
};

/// What is wrong with the file that `option` writes (`what`: "the PNG"); empty when nothing
/// is.
std::string OutputFileProblem(const char* option, const char* what, const fs::path& file) {
    std::error_code ec;
    if (fs::is_directory(file, ec)) {
        return std::string(option) + " \"" + file.string() + "\" is a folder: it takes " + what +
               " file to write";
    }
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    if (!fs::is_directory(folder, ec)) {
        return std::string(option) + " \"" + file.string() + "\": the folder \"" + folder.string() +
               "\" does not exist; make it first or write " + what + " elsewhere";
    }
    return {};
}

/// The file of a scene in the assets folder.
fs::path SceneFile(const char* scene) {
    return fs::path("Scenes") / (std::string(scene) + ".json");
}

/// The scenes of the scene list that `dir` lacks, as their files ("Scenes/Splash.json").
std::vector<std::string> MissingScenes(const fs::path& dir) {
    std::vector<std::string> missing;
    for (const char* scene : Game::kSceneList) {
        const fs::path file = SceneFile(scene);
        std::error_code ec;
        // A file that cannot be examined counts as missing; the error code keeps the test from
        // throwing.
        if (!fs::is_regular_file(dir / file, ec)) {
            missing.push_back(file.string());
        }
    }
    return missing;
}

/// Empty when `dir` is an assets folder; else what is wrong with it, `from` naming where it
/// came from ("--assets").
std::string AssetsProblem(const fs::path& dir, const std::string& from) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        return "the assets folder \"" + dir.string() + "\" given with " + from + " does not exist";
    }
    // The folder is judged by the scene files alone, and every absent one is named, so that a
    // wrong folder shows at once.
    const std::vector<std::string> missing = MissingScenes(dir);
    if (missing.empty()) {
        return {};
    }
    std::string list;
    for (const std::string& file : missing) {
        list += (list.empty() ? "" : ", ") + file;
    }
    return "the assets folder \"" + dir.string() + "\" given with " + from + " lacks " + list +
           " of the scene list";
}

/// Empty when `dir` holds every level template of its gameplay scene; else which it lacks and
/// how to mend it.
std::string LevelFilesProblem(const fs::path& dir) {
    const std::vector<std::string> missing = MissingLevelFiles(dir);
    if (missing.empty()) {
        return {};
    }
    std::string list;
    for (const std::string& file : missing) {
        list += (list.empty() ? "" : ", ") + ("\"" + (dir / file).string() + "\"");
    }
    return "the level template" + std::string(missing.size() == 1 ? " " : "s ") + list +
           (missing.size() == 1 ? " is" : " are") +
           " missing, and the game cannot play a level without its template; restore the "
           "file from the game's assets, or make the LevelManager's maxLevels in "
           "Scenes/Gameplay.json the number of level templates";
}

/// The options that are read from their text once the command line has parsed, as typed.
struct OptionTexts {
    NumberOption frames{"--frames", "a number of frames, 0 or more", {}, nullptr};
    NumberOption levels{"--levels", "a number of levels from 1 to 1000000", {}, nullptr};
    NumberOption seed{"--seed", "a whole number from 0 to 18446744073709551615", {}, nullptr};
    NumberOption level{"--level", "a level number from 1 to 1000000", {}, nullptr};
    std::string scene;
    CLI::Option* sceneOption = nullptr;
    std::vector<std::string> backgrounds;
    std::vector<std::string> offlines;
    LogLevelTexts logLevel;
    std::vector<std::string> faults;
    std::vector<std::string> remoteOverrides;
};

/// Declares every option of the command line on `cli`: the flags, folders and names straight
/// into `out`, the options read after parsing into `texts`. Both must outlive the parse.
void DeclareOptions(CLI::App& cli, Options& out, OptionTexts& texts) {
    cli.set_version_flag("--version", VersionText(), "Print the version and the commit, then exit");
    cli.add_flag("--headless", out.headless, "Run without a window, on the virtual clock");
    texts.frames.option =
        cli.add_option("--frames", texts.frames.text, "Frames to run, then exit (0: none)")
            ->type_name("N");
    texts.levels.option =
        cli.add_option("--levels", texts.levels.text,
                       "Levels the bot completes, then exit (headless; in a window with --bot)")
            ->type_name("N");
    texts.seed.option =
        cli.add_option("--seed", texts.seed.text,
                       "Seed of the engine's random numbers and the bot (default 1)")
            ->type_name("S");
    cli.add_option("--data-dir", out.dataDir,
                   "Folder for saved progress, simulated SDK files and F12's screenshots")
        ->type_name("D");
    cli.add_option("--assets", out.assetsDir, "Folder of the packaged assets")->type_name("A");
    cli.add_option("--screenshot", out.screenshot,
                   "Draw on a virtual clock and write a PNG of the last frame to FILE")
        ->type_name("FILE");
    cli.add_option("--report", out.report,
                   "Write the run's ad summary to FILE as JSON at its end (docs/ad-report.md)")
        ->type_name("FILE");
    cli.add_flag("--bot", out.bot, "Let the bot play in a window or a screenshot run");
    cli.add_flag("--stats", out.stats, "Show the stats overlay from the start (F1 toggles it)");
    texts.level.option =
        cli.add_option("--level", texts.level.text, "Start at this level (1 is the first)")
            ->type_name("L");
    texts.sceneOption =
        cli.add_option("--scene", texts.scene, "Start in this scene after the splash: ads-test")
            ->type_name("NAME");
    cli.add_option("--background-at", texts.backgrounds,
                   "Headless: go to the background at SECONDS of game time for DURATION "
                   "seconds (default 5); may be given more than once")
        ->type_name("SECONDS[:DURATION]")
        ->expected(1)
        ->take_all();
    cli.add_option("--device", out.device,
                   "Emulate a phone: a shipped device profile (flagship, android8-2gb, ...) or "
                   "the path of a .json profile")
        ->type_name("PROFILE");
    cli.add_option("--remote", out.remote,
                   "Answer remote configuration from the variant remote-config/NAME.json")
        ->type_name("NAME");
    cli.add_option("--offline-at", texts.offlines,
                   "Headless: the device loses its network at SECONDS of game time for "
                   "DURATION seconds (default: the rest of the run); may be given more than once")
        ->type_name("SECONDS[:DURATION]")
        ->expected(1)
        ->take_all();
    DeclareLogLevel(cli, texts.logLevel);
    cli.add_option("--fault", texts.faults,
                   "Inject a fault into a simulated SDK (see Faults below); may be given more "
                   "than once")
        ->type_name("FAULT")
        ->expected(1)
        ->take_all();
    cli.add_option("--remote-set", texts.remoteOverrides,
                   "Answer VALUE for the remote key KEY at every successful remote-configuration "
                   "fetch, over the file's; may be given more than once")
        ->type_name("KEY=VALUE")
        ->expected(1)
        ->take_all();
    cli.add_option("--capture", out.capture,
                   "Write everything the run depends on to FILE at its end, to replay it "
                   "(docs/replay.md)")
        ->type_name("FILE");
    cli.add_option("--replay", out.replay,
                   "Replay the run captured in FILE headless and say whether it ended in the "
                   "same state, or at which frame it first went another way")
        ->type_name("FILE");
    cli.footer(std::string(kFaultHelp) + "\n\n" + HelpFooter());
}

/// What is wrong with a number option that was given; empty, with `target` set, when nothing
/// is or it was not given.
template <typename T>
std::string ReadNumber(const NumberOption& number, T min, T max, T& target) {
    if (number.option->count() == 0) {
        return {};
    }
    T value{};
    const std::string wrong = ReadWhole<T>(number.text, min, max, value);
    if (!wrong.empty()) {
        return std::string(number.name) + " \"" + number.text + "\" " + wrong + ": it takes " +
               number.takes;
    }
    target = value;
    return {};
}

/// Reads the options of `texts` into `out` in the order of the checks: the numbers, the
/// background stays, the start scene, the offline spells, the faults, the log level. Returns
/// the first problem (the rest is not read), empty when there is none.
std::string ReadOptionTexts(const OptionTexts& texts, Options& out) {
    std::int64_t frameCount = 0;
    if (std::string p = ReadNumber(texts.frames, std::int64_t{0}, kMaxFrames, frameCount);
        !p.empty()) {
        return p;
    }
    if (texts.frames.option->count() > 0) {
        out.frames = frameCount;
    }
    if (std::string p = ReadNumber(texts.levels, 1, kMaxLevels, out.levels); !p.empty()) {
        return p;
    }
    if (std::string p = ReadNumber(texts.seed, std::uint64_t{0},
                                   std::numeric_limits<std::uint64_t>::max(), out.seed);
        !p.empty()) {
        return p;
    }
    if (std::string p = ReadNumber(texts.level, 1, kMaxLevels, out.level); !p.empty()) {
        return p;
    }
    for (const std::string& text : texts.backgrounds) {
        BackgroundStay stay;
        if (std::string p = ReadBackgroundStay(text, stay); !p.empty()) {
            return p;
        }
        out.backgrounds.push_back(stay);
    }
    if (texts.sceneOption->count() > 0) {
        if (std::string p = ReadStartScene(texts.scene, out.scene); !p.empty()) {
            return p;
        }
    }
    for (const std::string& text : texts.offlines) {
        OfflineSpell spell;
        if (std::string p = ReadOfflineSpell(text, spell); !p.empty()) {
            return p;
        }
        out.offlines.push_back(spell);
    }
    for (const std::string& text : texts.faults) {
        if (std::string p = ReadFaultOption(text, out.faults); !p.empty()) {
            return p;
        }
    }
    for (const std::string& text : texts.remoteOverrides) {
        if (std::string p = ReadRemoteOverride(text, out.remoteOverrides); !p.empty()) {
            return p;
        }
    }
    return ReadLogLevel(texts.logLevel, out.logLevel);
}

/// What is wrong with a --replay command line: a replay takes the run's options from its
/// capture, so only the options that say where and how loud it plays go with it. Empty when
/// nothing is, or there is no --replay.
std::string ReplayProblem(const CLI::App& cli, const Options& out) {
    if (out.replay.empty()) {
        return {};
    }
    if (out.check) {
        return "webgrab check replays nothing: a captured check run replays with webgrab "
               "--replay FILE";
    }
    constexpr std::string_view kGoesWithReplay[] = {"--replay",  "--data-dir",  "--assets",
                                                    "--report",  "--log-level", "--quiet",
                                                    "--verbose", "--help"};
    for (const CLI::Option* option : cli.get_options()) {
        const std::string name = option->get_name();
        const bool allowed = std::find(std::begin(kGoesWithReplay), std::end(kGoesWithReplay),
                                       name) != std::end(kGoesWithReplay);
        if (option->count() > 0 && !allowed) {
            return "--replay plays the run with the options of its capture, and " + name +
                   " would change them: drop it (with --replay go only --data-dir, --assets, "
                   "--report and the log level)";
        }
    }
    return {};
}

/// What is wrong with the options read into `out` taken together: the --device and --remote
/// texts, an empty folder or file name, an option that does nothing in the chosen mode, the
/// --screenshot file. The first problem, empty when there is none.
std::string CombinationProblem(const CLI::App& cli, const Options& out) {
    if (std::string p = SandboxProblem(out, cli.count("--device") > 0, cli.count("--remote") > 0);
        !p.empty()) {
        return p;
    }
    struct PathOption {
        const char* name;
        const char* takes;
        const fs::path& value;
    };
    const PathOption paths[] = {{"--data-dir", "a folder", out.dataDir},
                                {"--assets", "a folder", out.assetsDir},
                                {"--screenshot", "a file name", out.screenshot},
                                {"--report", "a file name", out.report},
                                {"--capture", "a file name", out.capture},
                                {"--replay", "a capture file", out.replay}};
    for (const PathOption& path : paths) {
        if (cli.count(path.name) > 0 && path.value.empty()) {
            return std::string(path.name) + " is empty: it takes " + path.takes;
        }
    }
    if (std::string p = ReplayProblem(cli, out); !p.empty()) {
        return p;
    }
    for (const ModeRule& rule : kModeRules) {
        if (rule.applies(out)) {
            return rule.message;
        }
    }
    if (!out.screenshot.empty()) {
        if (std::string p = OutputFileProblem("--screenshot", "the PNG", out.screenshot);
            !p.empty()) {
            return p;
        }
    }
    if (!out.capture.empty()) {
        if (std::string p = OutputFileProblem("--capture", "the capture", out.capture);
            !p.empty()) {
            return p;
        }
    }
    return out.report.empty() ? std::string()
                              : OutputFileProblem("--report", "the JSON", out.report);
}

}  // namespace

std::optional<int> ParseOptions(int argc, const char* const* argv, Options& out,
                                std::ostream& output, std::ostream& errors) {
    const bool check = argc > 1 && std::string_view(argv[1]) == "check";
    CLI::App cli{check ? kCheckDescription
                       : std::string("webgrab: catch characters with a web and fling them away")};
    if (check) {
        cli.name("webgrab check");
    }
    OptionTexts texts;
    DeclareOptions(cli, out, texts);
    try {
        // The check command takes the options of a run after its name.
        cli.parse(check ? argc - 1 : argc, check ? argv + 1 : argv);
    } catch (const CLI::Success& e) {
        return cli.exit(e, output, errors);
    } catch (const CLI::ParseError& e) {
        errors << "webgrab: " << e.what() << "\nRun webgrab --help to see the options.\n";
        return kUsageExitCode;
    }
    std::string problem = ReadOptionTexts(texts, out);
    if (check) {
        out.check = true;
        out.headless = true;
    }
    if (problem.empty()) {
        problem = CombinationProblem(cli, out);
    }
    if (!problem.empty()) {
        errors << "webgrab: " << problem << "\n";
        return kUsageExitCode;
    }
    return std::nullopt;
}

// The form for the program itself; the one above takes its streams from the caller.
std::optional<int> ParseOptions(int argc, const char* const* argv, Options& out) {
    return ParseOptions(argc, argv, out, std::cout, std::cerr);
}

// Builds a phrase such as "--stats is left out" for a run that goes on without a window; empty
// when nothing is dropped.
std::string LeftOutWhenHeadless(const Options& options) {
    std::vector<std::string> left;
    if (options.stats) {
        left.emplace_back("--stats");
    }
    // With a level count the headless bot plays anyway, so --bot is then not left out.
    if (options.bot && options.levels == 0) {
        left.emplace_back("--bot (the headless bot plays with --levels N)");
    }
    std::string text;
    // Puts " and " before the last entry and commas before earlier ones. Two entries give "A and B
    // are left out"; the comma would serve a longer list.
    for (std::size_t i = 0; i < left.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == left.size() ? " and " : ", ") + left[i];
    }
    return text.empty() ? text : text + (left.size() == 1 ? " is" : " are") + " left out";
}

std::filesystem::path FindAssetsDir(const Options& options, const char* argv0, std::string& error) {
    error.clear();
    if (!options.assetsDir.empty()) {
        error = AssetsProblem(options.assetsDir, "--assets");
        if (error.empty()) {
            error = LevelFilesProblem(options.assetsDir);
        }
        if (!error.empty()) {
            error += "; pass --assets with the game's assets folder";
            return {};
        }
        return options.assetsDir;
    }
    if (const char* env = std::getenv("WEBGRAB_ASSETS"); env && *env) {
        error = AssetsProblem(env, "WEBGRAB_ASSETS");
        if (error.empty()) {
            error = LevelFilesProblem(env);
        }
        if (!error.empty()) {
            error += "; set WEBGRAB_ASSETS to the game's assets folder, or unset it";
            return {};
        }
        return env;
    }
    auto holdsAssets = [](const fs::path& dir) {
        std::error_code ec;
        return fs::is_directory(dir, ec) && MissingScenes(dir).empty();
    };
    fs::path exe = RunningProgram();
    if (exe.empty() && argv0) {
        std::error_code ec;
        exe = fs::absolute(argv0, ec);
    }
    if (const fs::path found = FindShipped(exe, "assets", holdsAssets); !found.empty()) {
        error = LevelFilesProblem(found);
        return error.empty() ? found : fs::path();
    }
    error = "no assets folder with the scene list (" + SceneFile(Game::kSceneList[0]).string() +
            ", ...) in the installed share/webgrab folder, next to the program or in a folder "
            "above it; pass --assets <folder> or set "
            "WEBGRAB_ASSETS";
    return {};
}

}  // namespace app
