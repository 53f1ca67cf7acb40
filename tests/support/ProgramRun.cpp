/*
 * Runs shell commands for tests and collects their exit code and output, either through one pipe
 * or through two log files, with helpers that split and join lines and build the quoted pieces of
 * a game command line.
 */
#include "support/ProgramRun.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace test {
namespace {

// Decodes a wait status: 0x0300 gives 3. A signal's status, or the -1 of a failed pclose or
// system, gives -1.
int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

CombinedRun RunCombined(const std::string& command) {
    CombinedRun run;
    // The braces make the redirection cover the whole command: in "a; b" it would otherwise apply
    // to b alone.
    FILE* pipe = popen(("{ " + command + "; } 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    std::size_t n = 0;
    // Reads to the end before pclose, so a full pipe cannot block the command.
    while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
        run.output.append(buffer, n);
    }
    run.exitCode = ExitCode(pclose(pipe));
    return run;
}

// The folder must exist; earlier logs in it are overwritten.
SplitRun RunSplit(const std::string& command, const std::filesystem::path& folder) {
    const std::filesystem::path out = folder / "out.log";
    const std::filesystem::path err = folder / "err.log";
    const std::string redirected =
        "{ " + command + "; } > \"" + out.string() + "\" 2> \"" + err.string() + "\"";
    SplitRun run;
    run.exitCode = ExitCode(std::system(redirected.c_str()));
    run.out = FileLines(out);
    run.err = FileLines(err);
    return run;
}

std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A final newline adds no empty line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string JoinedLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

std::string GameProgram() {
    return std::string("\"") + WEBGRAB_BINARY_DIR + "/webgrab\"";
}

// The leading space lets it be appended directly to GameProgram().
std::string SourceAssets() {
    return std::string(" --assets \"") + WEBGRAB_SOURCE_DIR + "/assets\"";
}

}  // namespace test
