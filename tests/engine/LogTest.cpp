/*
 * Checks that the log's console level filters only what reaches standard error, while subscribers
 * receive the lines of every level. Two helper structs change the log's shared state on
 * construction and restore it on destruction, so a test that ends early still leaves it clean for
 * the next. Each test captures standard error around its log calls and compares it with what the
 * subscriber stored.
 */
#include "engine/Log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using engine::Log;
using engine::LogType;

/// Every line the log hands its subscribers, with its type.
struct Subscriber {
    Subscriber() { Log::MessageReceived().Subscribe(listener); }
    ~Subscriber() { Log::MessageReceived().Unsubscribe(listener); }
    Subscriber(const Subscriber&) = delete;
    Subscriber& operator=(const Subscriber&) = delete;

    // The second string is dropped, so a stored line is the type's name and the text, such as
    // "Debug a call".
    void OnMessage(const std::string& text, const std::string&, LogType type) {
        lines.push_back(std::string(engine::ToString(type)) + " " + text);
    }

    std::vector<std::string> lines;
    // Bound to this object, which is why copying is ruled out. Keeping the delegate lets the
    // destructor unsubscribe exactly what the constructor subscribed.
    Log::Listener listener = Log::Listener::Bind<&Subscriber::OnMessage>(this);
};

/// Puts the console's level back as the program starts with it.
struct ConsoleLevel {
    explicit ConsoleLevel(LogType level) { Log::SetConsoleLevel(level); }
    ~ConsoleLevel() { Log::SetConsoleLevel(LogType::Info); }
    ConsoleLevel(const ConsoleLevel&) = delete;
    ConsoleLevel& operator=(const ConsoleLevel&) = delete;
};

// A final line break adds no empty entry, so "a\nb\n" gives two lines and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(LogTest, TheConsoleShowsTheLinesOfItsLevelAndWeightierWhileSubscribersGetEveryLine) {
    struct Case {
        LogType level;
        std::vector<std::string> console;
    };
    const Case cases[] = {
        {LogType::Error, {"[E] an error"}},
        {LogType::Warning, {"[W] a warning", "[E] an error"}},
        {LogType::Info, {"[I] some news", "[W] a warning", "[E] an error"}},
        {LogType::Debug, {"[D] a call", "[I] some news", "[W] a warning", "[E] an error"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::ToString(c.level));
        // Lives for one round of the loop, so the level is back at Info before the next case sets
        // its own.
        ConsoleLevel level(c.level);
        Subscriber subscriber;
        testing::internal::CaptureStderr();
        Log::Debug("a call");
        Log::Info("some news");
        Log::Warning("a warning");
        Log::Error("an error");
        // Ends the capture, which has to happen before the next round may start another.
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(console), c.console) << console;
        EXPECT_EQ(subscriber.lines,
                  (std::vector<std::string>{"Debug a call", "Info some news", "Warning a warning",
                                            "Error an error"}));
    }
}

TEST(LogTest, TheConsoleStartsAtInfoAndLeavesDebugLinesToTheSubscribers) {
    // The level is shared by the whole process, so this holds only if tests that change it put it
    // back.
    ASSERT_EQ(Log::ConsoleLevel(), LogType::Info);
    Subscriber subscriber;
    testing::internal::CaptureStderr();
    Log::Write(LogType::Debug, "SimMediationSdk: {\"call\":\"SubscribeLoadFailed\"}", "a trace");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(subscriber.lines, std::vector<std::string>{
                                    "Debug SimMediationSdk: {\"call\":\"SubscribeLoadFailed\"}"});
}

}  // namespace
