/*
 * Turns --log-level, -q and -v into one engine::LogType. DeclareLogLevel binds the options to a
 * LogLevelTexts that the parse fills, and ReadLogLevel then checks those values and works out the
 * level. The order matters, because ReadLogLevel dereferences the option pointer that
 * DeclareLogLevel stores. Named and stepped levels both go through one table, so its order gives
 * the steps their meaning.
 */
#include "app/LogLevelOption.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace app {
namespace {

struct LevelName {
    const char* name;
    engine::LogType level;
};

/// The levels from the fewest lines shown to the most: -q and -v step along it.
constexpr LevelName kLevels[] = {{"error", engine::LogType::Error},
                                 {"warn", engine::LogType::Warning},
                                 {"info", engine::LogType::Info},
                                 {"debug", engine::LogType::Debug}};

}  // namespace

void DeclareLogLevel(CLI::App& cli, LogLevelTexts& texts) {
    // The option is kept because its count tells a given --log-level from an absent one, whatever
    // text it holds.
    texts.option = cli.add_option("--log-level", texts.name,
                                  "The lightest log lines the terminal shows: error, warn, info "
                                  "(the default) or debug (every call to the simulated SDKs, "
                                  "as the record file keeps them)")
                       ->type_name("LEVEL");
    // An int flag counts its occurrences, so -qq leaves 2 here.
    cli.add_flag("-q,--quiet", texts.quieter,
                 "Fewer log lines on the terminal: warnings and errors; -qq errors only");
    cli.add_flag("-v,--verbose", texts.louder,
                 "More log lines on the terminal: the debug lines too (--log-level debug)");
}

// `level` is written only on the two paths that return an empty string; after a problem it still
// holds the caller's value.
std::string ReadLogLevel(const LogLevelTexts& texts, engine::LogType& level) {
    const bool named = texts.option->count() > 0;
    if (named && (texts.quieter > 0 || texts.louder > 0)) {
        return std::string("--log-level sets the level that ") + (texts.quieter > 0 ? "-q" : "-v") +
               " steps to: give one of them";
    }
    if (texts.quieter > 0 && texts.louder > 0) {
        return "-q and -v pull the log level opposite ways: give one of them";
    }
    if (named) {
        const auto found = std::find_if(std::begin(kLevels), std::end(kLevels),
                                        [&](const LevelName& l) { return texts.name == l.name; });
        if (found == std::end(kLevels)) {
            return "--log-level \"" + texts.name +
                   "\" is not a level: it takes error, warn, info or debug";
        }
        level = found->level;
        return {};
    }
    // Steps go from the level `level` holds, the default; past either end they stay there:
    // -qqq is -qq.
    const auto from = std::find_if(std::begin(kLevels), std::end(kLevels),
                                   [&](const LevelName& l) { return l.level == level; });
    // With info as the default, at index 2, -q gives 1 (warn), while -qqq gives -1, clamped to 0
    // (error).
    const int step =
        std::clamp(static_cast<int>(from - std::begin(kLevels)) - texts.quieter + texts.louder, 0,
                   static_cast<int>(std::size(kLevels)) - 1);
    level = kLevels[static_cast<std::size_t>(step)].level;
    return {};
}

}  // namespace app
