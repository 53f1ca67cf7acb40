#pragma once

namespace app {

/// SIGINT and SIGTERM as a request to end the run in order. The handlers only record the
/// signal; the frame loops look at it between frames, stop, print their summary, let the game
/// save its preferences on the way out, and end with ExitCode(). A second signal of the same
/// kind ends the process at once, for a run that does not stop.
class StopSignal {
  public:
    /// Installs the handlers; call once, from the main thread, before the loop starts.
    static void Install();
    /// The signal received (SIGINT or SIGTERM), or 0 when none has come.
    static int Received();
    /// The shell's code for a run ended by the received signal: 128 + its number (130 for
    /// SIGINT, 143 for SIGTERM); 0 when none has come.
    static int ExitCode();
    /// The received signal's name ("SIGINT", "SIGTERM"), or "" when none has come.
    static const char* Name();
};

}  // namespace app
