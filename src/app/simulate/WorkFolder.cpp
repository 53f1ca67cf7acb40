/*
 * Builds a temporary folder pattern, using /dev/shm only when it is both writable and searchable.
 */
#include "app/simulate/WorkFolder.h"

#include <unistd.h>

namespace app::simulate {

std::string WorkFolderPattern() {
    const char* const base = access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(base) + "/webgrab-simulate-XXXXXX";
}

}  // namespace app::simulate
