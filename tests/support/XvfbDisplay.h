#pragma once

#include <sys/types.h>

#include <string>

#include "support/PictureChecks.h"

// NOTE: Xlib's own header stays in the .cpp: its macros (None, True, Bool) break the names of
// the code under test.
// NOLINTNEXTLINE(bugprone-reserved-identifier): Xlib's own name for its display, declared here.
struct _XDisplay;

namespace testing_support {

/// A virtual X display of its own (Xvfb on a free display number, no window manager), for a
/// test of what a player sees on a desktop. The server goes with the object.
class XvfbDisplay {
  public:
    /// Starts Xvfb with one screen of `width` x `height`; running() is false when it cannot
    /// be started (Xvfb is not installed).
    XvfbDisplay(int width, int height);
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool running() const { return display_ != nullptr; }
    /// ":N", for $DISPLAY.
    const std::string& name() const { return name_; }

    /// The whole screen as it shows now, rows from the bottom.
    Picture Screenshot() const;

  private:
    pid_t pid_ = -1;
    std::string name_;
    _XDisplay* display_ = nullptr;
};

}  // namespace testing_support
