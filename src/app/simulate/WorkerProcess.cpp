/*
 * Picks the base of the work folder and applies a worker's asset and allocator settings, which
 * hold for the whole process.
 */
#include "app/simulate/WorkerProcess.h"

#include <malloc.h>
#include <unistd.h>

#include "backends/assets/LoadWorker.h"
#include "backends/assets/SharedDocuments.h"

namespace app::simulate {

std::string WorkFolderPattern() {
    const char* const base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(base) + "/webgrab-simulate-XXXXXX";
}

void SetUpWorkerProcess() {
    platform::SharedDocuments::SetEnabled(true);
    platform::LoadWorker::SetThreadless(true);
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    // Up to 256 MiB free at the top of the heap stays with the process.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

}  // namespace app::simulate
