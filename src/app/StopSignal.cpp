#include "app/StopSignal.h"

#include <signal.h>

#include <atomic>

#include "app/ExitCodes.h"

namespace app {
namespace {

// NOTE: the one state a signal handler may touch: a lock-free atomic.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
    int none = 0;
    received.compare_exchange_strong(none, signal);
}

}  // namespace

void StopSignal::Install() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // The handler goes after the first signal, so that a second one ends the process at once;
    // an interrupted read or wait resumes.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignal::Received() {
    return received.load();
}

int StopSignal::ExitCode() {
    const int signal = Received();
    return signal == 0 ? kSuccessExitCode : kSignalExitCodeBase + signal;
}

const char* StopSignal::Name() {
    switch (Received()) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "";
    }
}

}  // namespace app
