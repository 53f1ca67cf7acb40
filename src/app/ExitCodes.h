#pragma once

#include <csignal>

namespace app {

/// The run ended as asked (or --help was printed).
inline constexpr int kSuccessExitCode = 0;
/// The run could not start or go on (an exception, the window program missing, no window for a
/// screenshot, a screenshot not written): an error line says why.
inline constexpr int kRunFailedExitCode = 1;
/// A wrong command line or a wrong assets folder.
inline constexpr int kUsageExitCode = 2;
/// The bot did not complete its --levels in its frame budget (its own, or the one --frames
/// gives).
inline constexpr int kLevelsNotCompletedExitCode = 3;
/// A headless run whose last save did not reach the preferences file (the disk is full, another
/// program holds the file, the file could not be opened for writing): the summary line says
/// "prefs not saved (...)" where a run that saved says "prefs saved".
inline constexpr int kPrefsNotSavedExitCode = 4;
/// A run refused because another copy of the game holds its data folder.
inline constexpr int kDataFolderInUseExitCode = 5;
/// `webgrab check`: the ad layer broke one of its invariants during the run.
inline constexpr int kInvariantsBrokenExitCode = 6;
/// --replay: the replayed run went another way than the captured one (the line says at which
/// frame).
inline constexpr int kReplayDivergedExitCode = 7;
/// --replay: the capture file is missing, cannot be read, is not a capture or is of another
/// version.
inline constexpr int kCaptureUnreadableExitCode = 8;
/// A run ended in order by a stop signal: this plus the signal's number, as shells count it.
inline constexpr int kSignalExitCodeBase = 128;

/// An exit code and what it means, for --help.
struct ExitCodeMeaning {
    int code;
    const char* meaning;
};

inline constexpr ExitCodeMeaning kExitCodes[] = {
    {kSuccessExitCode, "the run ended as asked (or this help was printed)"},
    {kRunFailedExitCode, "the run could not start or go on; an error line says why"},
    {kUsageExitCode, "a wrong command line or assets folder; one line says what is wrong"},
    {kLevelsNotCompletedExitCode, "the bot did not complete --levels N in its frame budget"},
    {kPrefsNotSavedExitCode,
     "headless: the last save did not reach the preferences file (\"prefs not saved\")"},
    {kDataFolderInUseExitCode, "another copy of the game holds the data folder"},
    {kInvariantsBrokenExitCode,
     "webgrab check: the ad layer broke an invariant; each break is printed"},
    {kReplayDivergedExitCode,
     "--replay: the run went another way than the captured one; a line names the frame"},
    {kCaptureUnreadableExitCode,
     "--replay: the capture file is missing, unreadable, not a capture or of another version"},
    {kSignalExitCodeBase + SIGINT, "stopped in order by Ctrl+C (SIGINT)"},
    {kSignalExitCodeBase + SIGTERM, "stopped in order by SIGTERM"},
};

}  // namespace app
