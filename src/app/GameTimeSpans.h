#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace app {

/// Spans of game time that a headless run walks through once a frame (the stays in the
/// background, the spells without network): given as starts and ends (an infinite end lasts
/// the run), kept in order of start, and spans that overlap or touch are one.
class GameTimeSpans {
  public:
    struct Span {
        double from = 0.0;
        double to = 0.0;
    };
    enum class Change { None, Begins, Ends };

    explicit GameTimeSpans(std::vector<Span> spans);

    /// The next change due by `gameSeconds`: the current span begins or ends. Call until it
    /// answers None; each change is answered once.
    Change Next(double gameSeconds);
    /// The span that began last.
    const Span& current() const { return spans_[next_]; }
    /// Whether the time is inside a span now.
    bool inside() const { return inside_; }

  private:
    std::vector<Span> spans_;
    std::size_t next_ = 0;
    bool inside_ = false;
};

/// "12.34 s".
std::string FormatSeconds(double seconds);

}  // namespace app
