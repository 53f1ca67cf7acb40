/*
 * Routes each log line through up to three stages. Write first offers the line to the calling
 * thread's deferral, and a line taken there goes no further for now. Otherwise the console prints
 * it if enabled and the line is weighty enough, and then the subscribers get it whatever the
 * console settings. The console settings are atomics, so they can change while other threads
 * write.
 */
#include "engine/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>

#include "engine/LogDeferral.h"

namespace engine {
namespace {

std::atomic<bool> consoleEnabled{true};
std::atomic<LogType> consoleLevel{LogType::Info};

// Built once, on first use; spdlog registers loggers by name and throws if the same name is
// created twice.
spdlog::logger& Console() {
    // Lines go to stderr so that the headless runner's own report on stdout stays clean.
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto l = spdlog::stderr_color_mt("webgrab");
        l->set_pattern("%^[%L]%$ %v");
        // The console's own level (consoleLevel) chooses the lines; spdlog passes them all.
        l->set_level(spdlog::level::debug);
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
        case LogType::Debug:
            return "Debug";
    }
    return "Info";
}

// Compares explicit weights because the enum's own order puts Debug last, above Error. For
// example, Debug against Info is 0 >= 1, so false, while Warning against Info is 2 >= 1, so true.
bool WeighsAtLeast(LogType type, LogType level) {
    const auto weight = [](LogType t) {
        switch (t) {
            case LogType::Debug:
                return 0;
            case LogType::Info:
                return 1;
            case LogType::Warning:
                return 2;
            case LogType::Error:
                return 3;
        }
        return 1;
    };
    return weight(type) >= weight(level);
}

StaticCallbackList<void(const std::string&, const std::string&, LogType)>& Log::MessageReceived() {
    static StaticCallbackList<void(const std::string&, const std::string&, LogType)> list;
    return list;
}

void Log::SetConsoleEnabled(bool enabled) {
    consoleEnabled.store(enabled);
}

void Log::SetConsoleLevel(LogType level) {
    consoleLevel.store(level);
}

LogType Log::ConsoleLevel() {
    return consoleLevel.load();
}

void Log::Write(LogType type, std::string_view text, std::string_view stackTrace) {
    // This comes before the console check, so a deferred line is filtered by the settings in force
    // when it is replayed, not when it was written.
    if (LogDeferral::Collect(type, text, stackTrace)) {
        return;
    }
    if (consoleEnabled.load() && WeighsAtLeast(type, consoleLevel.load())) {
        // The text is passed as an argument, never as a format string.
        switch (type) {
            case LogType::Debug:
                Console().debug("{}", text);
                break;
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
    // Without subscribers, the two string copies are never made.
    if (!MessageReceived().Empty()) {
        MessageReceived().Fire(std::string(text), std::string(stackTrace), type);
    }
}

void Log::Debug(std::string_view text) {
    Write(LogType::Debug, text);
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
