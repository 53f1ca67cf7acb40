#include "app/DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"

namespace app {
namespace {

/// The process id the lock file holds, as text ("" when it holds none).
std::string HolderOf(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    std::string id;
    for (ssize_t i = 0; i < got && text[i] >= '0' && text[i] <= '9'; ++i) {
        id += text[i];
    }
    return id;
}

/// Puts this process's id in the lock file, for the message of a copy that is refused.
void WriteHolder(int fd) {
    const std::string id = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        // The id only improves a message: a file that cannot take it still locks.
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, id.data(), id.size(), 0);
    }
}

}  // namespace

int RefuseRun(const DataFolderInUse& refusal) {
    engine::Log::Error(refusal.what());
    return kDataFolderInUseExitCode;
}

DataDirLock::DataDirLock(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = dataDir / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    const bool writable = fd >= 0;
    if (!writable) {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        const int error = errno;
        engine::Log::Warning("The data folder " + dataDir.string() + " cannot hold the lock file " +
                             kFileName + " (" + std::strerror(error) +
                             "): another copy of the game on this folder would not be noticed");
        return;
    }
    int result = 0;
    while ((result = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        const int error = errno;
        const std::string holder = error == EWOULDBLOCK ? HolderOf(fd) : std::string();
        ::close(fd);
        if (error != EWOULDBLOCK) {
            engine::Log::Warning("The lock file " + file.string() + " cannot be locked (" +
                                 std::strerror(error) +
                                 "): another copy of the game on this folder would not be "
                                 "noticed");
            return;
        }
        throw DataFolderInUse(
            "The data folder " + dataDir.string() + " is in use by another copy of the game" +
            (holder.empty() ? std::string() : " (process " + holder + ")") +
            ", which saves its progress there: this copy does not start. Close the other one, or "
            "give this one a folder of its own with --data-dir <folder>");
    }
    fd_ = fd;
    if (writable) {
        WriteHolder(fd_);
    }
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) {
        // Still locked while it empties: no other copy reads a half-cleared id.
        [[maybe_unused]] const int emptied = ::ftruncate(fd_, 0);
        ::close(fd_);
    }
}

}  // namespace app
