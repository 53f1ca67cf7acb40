#pragma once

#include <string>
#include <string_view>

#include "engine/LogType.h"
#include "engine/StaticCallbackList.h"

namespace engine {

/// The engine's log: every line goes to the subscribers of MessageReceived, on the thread that
/// wrote it, and to the console (stderr, through spdlog) when it weighs at least as much as the
/// console's level. Safe from any thread.
class Log {
  public:
    /// text, stack trace (empty when there is none), level.
    using Listener = Delegate<void(const std::string&, const std::string&, LogType)>;

    static void Debug(std::string_view text);
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogType type, std::string_view text, std::string_view stackTrace = {});

    /// Every message, in the order written.
    static StaticCallbackList<void(const std::string&, const std::string&, LogType)>&
    MessageReceived();

    /// Keeps lines off the console (the subscribers still get them); tests and the bot use it.
    static void SetConsoleEnabled(bool enabled);

    /// The lightest lines the console shows (WeighsAtLeast); Info until set, so that Debug lines
    /// reach only the subscribers. The subscribers get every line whatever the level.
    static void SetConsoleLevel(LogType level);
    static LogType ConsoleLevel();
};

}  // namespace engine
