#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace test {

// How a RunningGame starts the program: headless, or as the command line chooses (a screenshot
// run goes on in the window program); with its log (stderr) in the pipe too, or not.
struct GameLaunch {
    bool headless = true;
    bool log = false;
};

// The game program running, its standard output (and its log, when asked) read through a pipe.
class RunningGame {
  public:
    using Launch = GameLaunch;

    RunningGame(const std::filesystem::path& dataDir, const std::vector<std::string>& extraArgs,
                Launch launch = {}) {
        std::vector<std::string> args = {std::string(WEBGRAB_BINARY_DIR) + "/webgrab"};
        if (launch.headless) {
            args.push_back("--headless");
        }
        for (const std::string& a :
             {std::string("--data-dir"), dataDir.string(), std::string("--assets"),
              std::string(WEBGRAB_SOURCE_DIR) + "/assets"}) {
            args.push_back(a);
        }
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // NOTE: the window program unloads Mesa's driver before LeakSanitizer looks: its leak
        // checks are the test binary's, which keeps the driver loaded (GlTestEnvironment.h).
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            if (launch.headless || std::strncmp(*e, "ASAN_OPTIONS=", 13) != 0) {
                env.emplace_back(*e);
            }
        }
        if (!launch.headless) {
            env.emplace_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
        }
        std::vector<char*> envp;
        for (std::string& e : env) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            if (launch.log) {
                dup2(fds[1], STDERR_FILENO);
            } else {
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, STDERR_FILENO);
            }
            close(fds[0]);
            close(fds[1]);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
    }
    ~RunningGame() {
        if (pid_ > 0 && status_ == INT_MIN) {
            kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ >= 0) {
            close(out_);
        }
    }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    bool Started() const { return pid_ > 0 && out_ >= 0; }
    pid_t Pid() const { return pid_; }

    // Reads output until `lines` complete lines of it start with `prefix`, or until `waitMs`
    // milliseconds pass after that (the program's end also stops it). False when the program
    // ended, or a minute passed, before the lines came.
    bool ReadUntil(const std::string& prefix, int lines, int waitMs = 0) {
        using Clock = std::chrono::steady_clock;
        const auto giveUp = Clock::now() + std::chrono::minutes(1);
        std::optional<Clock::time_point> end;
        for (;;) {
            if (!end && Count(prefix) >= lines) {
                end = Clock::now() + std::chrono::milliseconds(waitMs);
            }
            const auto now = Clock::now();
            const auto limit = end ? *end : giveUp;
            if (now >= limit) {
                return end.has_value();
            }
            pollfd p{out_, POLLIN, 0};
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(limit - now).count();
            if (poll(&p, 1, static_cast<int>(left) + 1) > 0 && !ReadSome()) {
                return end.has_value();
            }
        }
    }
    // Sends `signal`, reads the rest of the output and answers the exit code, or -signal when
    // a signal ended the program.
    int Stop(int signal) {
        kill(pid_, signal);
        while (ReadSome()) {
        }
        return Wait();
    }
    int Finish() { return Stop(0); }

    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(text_);
        for (std::string line; std::getline(in, line);) {
            if (!in.eof()) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    const std::string& Text() const { return text_; }
    // The number of the last complete "progress: CurrentLevel N" line, or none.
    std::optional<int> LastPrintedLevel() const {
        std::optional<int> level;
        for (const std::string& line : Lines()) {
            if (line.rfind(kProgress, 0) == 0) {
                level = std::stoi(line.substr(std::string(kProgress).size()));
            }
        }
        return level;
    }
    static constexpr const char* kProgress = "progress: CurrentLevel ";

  private:
    int Count(const std::string& prefix) const {
        int count = 0;
        for (const std::string& line : Lines()) {
            count += line.rfind(prefix, 0) == 0 ? 1 : 0;
        }
        return count;
    }
    // False at the end of the output.
    bool ReadSome() {
        char buffer[4096];
        const ssize_t got = read(out_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            return true;
        }
        if (got <= 0) {
            return false;
        }
        text_.append(buffer, static_cast<std::size_t>(got));
        return true;
    }
    int Wait() {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0) {
            if (errno != EINTR) {
                return status_ = INT_MIN + 1;
            }
        }
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        return status_;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = INT_MIN;
    std::string text_;
};

}  // namespace test
