#pragma once

#include <sqlite3.h>

#include <vector>

namespace test {

/// A file layer under SQLite that fails chosen operations as a failing or full disk would: it
/// wraps the default VFS and is the default while it lives, so every connection opened meanwhile
/// (the store's and the test's own) goes through it. Each fault names the operation, the file it
/// hits, how many matching calls pass before it (`skip`) and how many it fails (`times`, -1 for
/// all that follow); a failed call returns `code` and leaves `sysErrno` as the system's error
/// number. One instance at a time; single-threaded use.
class FaultVfs {
  public:
    enum class Op { Read, Write, ShmMap };
    enum class File { Database, Wal, Journal, Any };
    struct Fault {
        Op op;
        File file;
        int code;
        int sysErrno = 0;
        int skip = 0;
        int times = 1;
    };

    FaultVfs();
    ~FaultVfs();
    FaultVfs(const FaultVfs&) = delete;
    FaultVfs& operator=(const FaultVfs&) = delete;

    void Add(const Fault& fault) { faults_.push_back(fault); }
    /// Removes every fault still to come.
    void Clear();
    /// The calls failed so far.
    int Injected() const { return injected_; }
    /// Calls of `op` on `file` so far, failed or not.
    int Calls(Op op, File file) const;

    // The file layer's hook: the result to return instead of making the call, or SQLITE_OK to
    // make it.
    int Intercept(Op op, File file);
    int LastErrno() const { return lastErrno_; }
    /// The sleeps SQLite asked for so far: a connection waiting for a lock sleeps between tries.
    int Sleeps() const { return sleeps_; }
    void CountSleep() { ++sleeps_; }
    sqlite3_vfs* Real() const { return real_; }

  private:
    struct Count {
        Op op;
        File file;
        int calls;
    };

    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    std::vector<Fault> faults_;
    std::vector<Count> counts_;
    int injected_ = 0;
    int sleeps_ = 0;
    int lastErrno_ = 0;
};

}  // namespace test
