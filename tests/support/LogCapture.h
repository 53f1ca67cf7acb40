/*
 * Listens to the engine's log from construction to destruction and stores the text and type of
 * each message under a mutex. The queries work on a copy of that store, so messages arriving
 * meanwhile do not disturb a running loop. Clear drops what was heard so far without ending the
 * capture.
 */
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace testing_support {

/// Records every log message while it lives, and keeps them off the console.
class LogCapture {
  public:
    struct Line {
        std::string text;
        engine::LogType type;
    };

    LogCapture() {
        engine::Log::SetConsoleEnabled(false);
        engine::Log::MessageReceived().Subscribe(listener_);
    }
    ~LogCapture() {
        engine::Log::MessageReceived().Unsubscribe(listener_);
        engine::Log::SetConsoleEnabled(true);
    }
    // The listener is bound to this object's address, so a copied one would still call the
    // original.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns a copy because the lock ends with the call. Queries built on this must not hold
    // mutex_ themselves: std::mutex is not recursive, and a second lock could hang.
    std::vector<Line> Lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& l : Lines()) {
            out.push_back(l.text);
        }
        return out;
    }
    /// Number of lines equal to `text`.
    int Count(const std::string& text) const {
        const auto lines = Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const Line& l) { return l.text == text; }));
    }
    bool Contains(const std::string& fragment) const {
        for (const auto& l : Lines()) {
            if (l.text.find(fragment) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& l : Lines()) {
            if (l.type == engine::LogType::Error) {
                out.push_back(l.text);
            }
        }
        return out;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

  private:
    void OnMessage(const std::string& text, const std::string&, engine::LogType type) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({text, type});
    }

    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    // One stored delegate serves both Subscribe and Unsubscribe, so the destructor removes what
    // the constructor added.
    engine::Log::Listener listener_ = engine::Log::Listener::Bind<&LogCapture::OnMessage>(this);
};

}  // namespace testing_support
