#pragma once

namespace platform::sdl {

/// While it lives, whatever the process writes to its standard error (file descriptor 2) is
/// dropped: for the attempts to open a display or a sound device, whose libraries print their
/// own error lines there although SDL reports the failure to us, which then says it once.
/// Main thread only, and only around a call that logs nothing of ours. When the descriptor
/// cannot be redirected, nothing is silenced.
class QuietStderr {
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    /// A copy of the original descriptor, -1 when nothing was redirected.
    int saved_ = -1;
};

}  // namespace platform::sdl
