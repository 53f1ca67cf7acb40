/*
 * Passes a log line first to any deferral on the calling thread, which may keep it, then to the
 * spdlog console if that is enabled, then to the subscribers. The level helpers all go through
 * Write, so this order is kept in one place. The console switch is one atomic shared by all
 * threads.
 */
#include "engine/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>

#include "engine/LogDeferral.h"

namespace engine {
namespace {

std::atomic<bool> consoleEnabled{true};

// The static is built once even when threads race here; spdlog throws when a second logger is
// registered under the same name.
spdlog::logger& Console() {
    // Lines go to stderr so that the headless runner's own report on stdout stays clean.
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("webgrab");
        l->set_pattern("%^[%L]%$ %v");
        l->set_level(spdlog::level::info);
        return l;
    }();
    return *logger;
}

}  // namespace

const char* ToString(LogType type) {
    switch (type) {
        case LogType::Info:
            return "Info";
        case LogType::Warning:
            return "Warning";
        case LogType::Error:
            return "Error";
    }
    return "Info";
}

StaticCallbackList<void(const std::string&, const std::string&, LogType)>& Log::MessageReceived() {
    static StaticCallbackList<void(const std::string&, const std::string&, LogType)> list;
    return list;
}

void Log::SetConsoleEnabled(bool enabled) {
    consoleEnabled.store(enabled);
}

void Log::Write(LogType type, std::string_view text, std::string_view stackTrace) {
    // This comes first because a collected line must reach neither console nor subscribers until
    // it is replayed through Write.
    if (LogDeferral::Collect(type, text, stackTrace)) {
        return;
    }
    if (consoleEnabled.load()) {
        // The text is passed as an argument, never as a format string.
        switch (type) {
            case LogType::Info:
                Console().info("{}", text);
                break;
            case LogType::Warning:
                Console().warn("{}", text);
                break;
            case LogType::Error:
                Console().error("{}", text);
                break;
        }
    }
    // The check spares building two strings when nobody listens.
    if (!MessageReceived().Empty()) {
        MessageReceived().Fire(std::string(text), std::string(stackTrace), type);
    }
}

void Log::Info(std::string_view text) {
    Write(LogType::Info, text);
}
void Log::Warning(std::string_view text) {
    Write(LogType::Warning, text);
}
void Log::Error(std::string_view text) {
    Write(LogType::Error, text);
}

}  // namespace engine
