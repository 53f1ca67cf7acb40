#pragma once

#include <string>
#include <string_view>

#include "engine/StaticCallbackList.h"

namespace engine {

enum class LogType { Info, Warning, Error };

/// The engine's log: every line goes to the console (through spdlog) and to the subscribers
/// of MessageReceived, on the thread that wrote it. Safe from any thread.
class Log {
  public:
    /// text, stack trace (empty when there is none), level.
    using Listener = Delegate<void(const std::string&, const std::string&, LogType)>;

    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogType type, std::string_view text, std::string_view stackTrace = {});

    /// Every message, in the order written.
    static StaticCallbackList<void(const std::string&, const std::string&, LogType)>&
    MessageReceived();

    /// Keeps lines off the console (the subscribers still get them); tests and the bot use it.
    static void SetConsoleEnabled(bool enabled);
};

const char* ToString(LogType type);

}  // namespace engine
