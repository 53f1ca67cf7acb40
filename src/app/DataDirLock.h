#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/ExitCodes.h"

namespace app {

/// Another process holds the data folder's lock: its message names the folder, the holder's
/// process id when the lock file tells it, and the fix.
class DataFolderInUse : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Ends a run that `refusal` stopped: its one error line, and kDataFolderInUseExitCode.
int RefuseRun(const DataFolderInUse& refusal);

/// One data folder, one game: an exclusive advisory lock on the folder for as long as the
/// object lives, so that two copies of the game never save over each other's progress. The
/// lock is flock(2) on the file kFileName in the folder, which holds the holder's process id
/// as text; the system lets go of it when the process ends, however it ends, so a killed run
/// never leaves the folder locked. The descriptor is closed on exec: a program that takes the
/// lock and then starts another in its place would hand it nothing, so the process that opens
/// the preferences takes the lock itself (the headless program for its own runs, the window
/// program after the hand-off, never the headless program before it).
///
/// A folder where the lock file can be neither created nor opened (a read-only folder) is
/// used without the lock, with one warning: nothing can be saved there by any copy.
class DataDirLock {
  public:
    /// The lock file's name inside the data folder.
    static constexpr const char* kFileName = "webgrab.lock";

    /// Takes the lock on the existing folder `dataDir` without waiting. Throws DataFolderInUse
    /// when another process holds it.
    explicit DataDirLock(const std::filesystem::path& dataDir);
    /// Lets go of the lock; the file stays, and says nothing once unlocked.
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    /// True when this process holds the lock.
    bool Held() const { return fd_ >= 0; }

  private:
    int fd_ = -1;
};

}  // namespace app
