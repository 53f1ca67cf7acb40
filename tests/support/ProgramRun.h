#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test {

/// A command run through the shell with its stdout and stderr together, in the order written.
struct CombinedRun {
    int exitCode = -1;  // -1 when the command did not exit by itself
    std::string output;
};

/// A command run through the shell with its stdout and stderr apart, a line each.
struct SplitRun {
    int exitCode = -1;  // -1 when the command did not exit by itself
    std::vector<std::string> out;
    std::vector<std::string> err;
};

/// Runs `command` through the shell and gathers what it writes to either stream.
CombinedRun RunCombined(const std::string& command);

/// Runs `command` through the shell with its streams written to files in `folder`
/// ("out.log", "err.log"), then read back a line each.
SplitRun RunSplit(const std::string& command, const std::filesystem::path& folder);

/// The lines of a text file; none when it cannot be read.
std::vector<std::string> FileLines(const std::filesystem::path& file);

/// The lines of `text`.
std::vector<std::string> TextLines(const std::string& text);

/// `lines` as one text, each line ended by a newline.
std::string JoinedLines(const std::vector<std::string>& lines);

/// The built game program, quoted for the shell.
std::string GameProgram();

/// " --assets <the source tree's assets>", quoted for the shell.
std::string SourceAssets();

}  // namespace test
