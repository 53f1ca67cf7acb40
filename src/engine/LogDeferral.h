#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The kind of a line; its values are in LogType.h.
enum class LogType;

/// Keeps the log lines written on this thread, while it lives, instead of writing them: work
/// done on a helper thread collects its lines so that the thread that takes its result writes
/// them there (the log's subscribers expect the main thread). Deferrals nest; the innermost
/// collects.
class LogDeferral {
  public:
    struct Line {
        LogType type;
        std::string text;
        std::string stackTrace;
    };

    LogDeferral();
    ~LogDeferral();
    LogDeferral(const LogDeferral&) = delete;
    LogDeferral& operator=(const LogDeferral&) = delete;

    /// The lines collected so far, in order; the deferral keeps none after this.
    std::vector<Line> Take();

    /// Writes `lines` to the log, in order, on the calling thread.
    static void Replay(const std::vector<Line>& lines);

    /// Called by the log for each line: true when a deferral of this thread took it.
    static bool Collect(LogType type, std::string_view text, std::string_view stackTrace);

  private:
    std::vector<Line> lines_;
    LogDeferral* outer_;
};

}  // namespace engine
