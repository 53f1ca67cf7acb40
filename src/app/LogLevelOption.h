#pragma once

#include <string>

#include "engine/LogType.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace app {

/// The terminal's log level as typed: --log-level NAME, or steps from the default, -q down
/// toward errors only and -v up toward debug.
struct LogLevelTexts {
    std::string name;
    CLI::Option* option = nullptr;
    int quieter = 0;
    int louder = 0;
};

/// Declares --log-level, -q/--quiet and -v/--verbose on `cli`, read into `texts`, which must
/// outlive the parse.
void DeclareLogLevel(CLI::App& cli, LogLevelTexts& texts);

/// What is wrong with the log level typed (a name that is no level, --log-level beside -q or
/// -v, -q beside -v); empty when nothing is, with `level` the level named, or `level` (the
/// default on the way in) stepped by -q and -v.
std::string ReadLogLevel(const LogLevelTexts& texts, engine::LogType& level);

}  // namespace app
