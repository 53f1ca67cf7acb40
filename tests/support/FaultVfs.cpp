/*
 * Wraps SQLite's default VFS so that reads, writes and shared-memory mappings can be made to fail
 * on demand. SQLite calls the free functions below through vfs_ and kMethods; they forward to the
 * real layer, and the three that can fail first ask FaultVfs::Intercept whether to return an error
 * instead. Open places the real file behind each wrapper and notes its kind, which the faults are
 * matched against. The functions reach the living FaultVfs through one global pointer, set by the
 * constructor and cleared by the destructor.
 */
#include "support/FaultVfs.h"

#include <stdexcept>

namespace test {
namespace {

// The file callbacks receive only a sqlite3_file, which has no room for a FaultVfs, so they find
// it here. It does not own the object.
FaultVfs* active = nullptr;

// A file of the wrapped layer, followed in memory by the real layer's file.
struct WrappedFile {
    // Must stay the first member: SQLite sees only a sqlite3_file*, and the casts in Real and Kind
    // rely on both addresses being the same.
    sqlite3_file base;
    FaultVfs::File kind;
    sqlite3_file* real;
};

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<WrappedFile*>(file)->real;
}
FaultVfs::File Kind(sqlite3_file* file) {
    return reinterpret_cast<WrappedFile*>(file)->kind;
}

// SQLITE_OK is zero, so callers test the result as a condition: nonzero is returned to SQLite at
// once and the real call is not made. Without a living FaultVfs every call passes through.
int Intercept(FaultVfs::Op op, sqlite3_file* file) {
    return active ? active->Intercept(op, Kind(file)) : SQLITE_OK;
}

int Close(sqlite3_file* file) {
    return Real(file)->pMethods->xClose(Real(file));
}
int Read(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    if (const int injected = Intercept(FaultVfs::Op::Read, file)) {
        return injected;
    }
    return Real(file)->pMethods->xRead(Real(file), out, amount, offset);
}
// An injected failure leaves the real file as it was: no part of the data is written.
int Write(sqlite3_file* file, const void* in, int amount, sqlite3_int64 offset) {
    if (const int injected = Intercept(FaultVfs::Op::Write, file)) {
        return injected;
    }
    return Real(file)->pMethods->xWrite(Real(file), in, amount, offset);
}
int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return Real(file)->pMethods->xTruncate(Real(file), size);
}
int Sync(sqlite3_file* file, int flags) {
    return Real(file)->pMethods->xSync(Real(file), flags);
}
int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return Real(file)->pMethods->xFileSize(Real(file), size);
}
int Lock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xLock(Real(file), level);
}
int Unlock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xUnlock(Real(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
    return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}
int SectorSize(sqlite3_file* file) {
    return Real(file)->pMethods->xSectorSize(Real(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}
// SQLite maps the WAL index through the database's file handle, not the WAL's, so a fault on
// ShmMap matches File::Database or File::Any, not File::Wal.
int ShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    if (const int injected = Intercept(FaultVfs::Op::ShmMap, file)) {
        return injected;
    }
    return Real(file)->pMethods->xShmMap(Real(file), region, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    Real(file)->pMethods->xShmBarrier(Real(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    // Reads through memory maps would pass by the faults: none are handed out.
    (void)file;
    (void)offset;
    (void)amount;
    *out = nullptr;
    // Success with a null page is not an error to SQLite: it falls back to xRead, where Intercept
    // sees the call.
    return SQLITE_OK;
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
}

// Version 3 tells SQLite that the shared-memory members and the fetch pair are present. The
// entries are positional and must keep the order of sqlite3_io_methods.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    auto* wrapped = reinterpret_cast<WrappedFile*>(file);
    // SQLite allocates szOsFile bytes for each file, which the constructor sizes for the wrapper
    // plus the real layer's file, so the real one starts right after the wrapper.
    wrapped->real = reinterpret_cast<sqlite3_file*>(wrapped + 1);
    // Files of other types, such as temporary ones, get Any: only a fault that itself names Any
    // hits them.
    wrapped->kind = (flags & SQLITE_OPEN_MAIN_DB)        ? FaultVfs::File::Database
                    : (flags & SQLITE_OPEN_WAL)          ? FaultVfs::File::Wal
                    : (flags & SQLITE_OPEN_MAIN_JOURNAL) ? FaultVfs::File::Journal
                                                         : FaultVfs::File::Any;
    sqlite3_vfs* real = static_cast<sqlite3_vfs*>(vfs->pAppData);
    const int result = real->xOpen(real, name, wrapped->real, flags, outFlags);
    // SQLite calls xClose exactly when pMethods is set, even after a failed open. Mirroring the
    // real file's state closes it when it needs closing and never calls into one without methods.
    file->pMethods = wrapped->real->pMethods ? &kMethods : nullptr;
    return result;
}

sqlite3_vfs* RealVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

int Delete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    return RealVfs(vfs)->xDelete(RealVfs(vfs), name, syncDir);
}
int Access(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return RealVfs(vfs)->xAccess(RealVfs(vfs), name, flags, out);
}
int FullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return RealVfs(vfs)->xFullPathname(RealVfs(vfs), name, size, out);
}
void* DlOpen(sqlite3_vfs* vfs, const char* name) {
    return RealVfs(vfs)->xDlOpen(RealVfs(vfs), name);
}
void DlError(sqlite3_vfs* vfs, int size, char* out) {
    RealVfs(vfs)->xDlError(RealVfs(vfs), size, out);
}
void (*DlSym(sqlite3_vfs* vfs, void* handle, const char* symbol))(void) {
    return RealVfs(vfs)->xDlSym(RealVfs(vfs), handle, symbol);
}
void DlClose(sqlite3_vfs* vfs, void* handle) {
    RealVfs(vfs)->xDlClose(RealVfs(vfs), handle);
}
int Randomness(sqlite3_vfs* vfs, int size, char* out) {
    return RealVfs(vfs)->xRandomness(RealVfs(vfs), size, out);
}
// Counts the request and still sleeps, so lock waits keep their real timing.
int Sleep(sqlite3_vfs* vfs, int microseconds) {
    if (active) {
        active->CountSleep();
    }
    return RealVfs(vfs)->xSleep(RealVfs(vfs), microseconds);
}
int CurrentTime(sqlite3_vfs* vfs, double* out) {
    return RealVfs(vfs)->xCurrentTime(RealVfs(vfs), out);
}
// The errno of the last injected fault is reported until Clear or another fault replaces it; zero
// defers to the real layer.
int GetLastError(sqlite3_vfs* vfs, int size, char* out) {
    if (active && active->LastErrno() != 0) {
        return active->LastErrno();
    }
    return RealVfs(vfs)->xGetLastError(RealVfs(vfs), size, out);
}
int CurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return RealVfs(vfs)->xCurrentTimeInt64(RealVfs(vfs), out);
}

}  // namespace

FaultVfs::FaultVfs() {
    if (active != nullptr) {
        throw std::logic_error("one FaultVfs at a time");
    }
    real_ = sqlite3_vfs_find(nullptr);
    // Version 2 is the first with xCurrentTimeInt64, which the wrapper forwards.
    if (real_ == nullptr || real_->iVersion < 2) {
        throw std::runtime_error("no default SQLite VFS to wrap");
    }
    vfs_.iVersion = 2;
    vfs_.szOsFile = static_cast<int>(sizeof(WrappedFile)) + real_->szOsFile;
    vfs_.mxPathname = real_->mxPathname;
    vfs_.zName = "webgrab-test-faults";
    vfs_.pAppData = real_;
    vfs_.xOpen = Open;
    vfs_.xDelete = Delete;
    vfs_.xAccess = Access;
    vfs_.xFullPathname = FullPathname;
    vfs_.xDlOpen = DlOpen;
    vfs_.xDlError = DlError;
    vfs_.xDlSym = DlSym;
    vfs_.xDlClose = DlClose;
    vfs_.xRandomness = Randomness;
    vfs_.xSleep = Sleep;
    vfs_.xCurrentTime = CurrentTime;
    vfs_.xGetLastError = GetLastError;
    vfs_.xCurrentTimeInt64 = CurrentTimeInt64;
    active = this;
    // Registers vfs_ by address as the default, which is why the class cannot be copied.
    sqlite3_vfs_register(&vfs_, 1);
}

// Connections opened through the wrapper must be closed before this runs, since they keep pointing
// at vfs_. The real VFS becomes the default again.
FaultVfs::~FaultVfs() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
    active = nullptr;
}

// The counts of calls, injected failures and sleeps are kept.
void FaultVfs::Clear() {
    faults_.clear();
    lastErrno_ = 0;
}

int FaultVfs::Calls(Op op, File file) const {
    int calls = 0;
    for (const Count& count : counts_) {
        // Any adds up all kinds, including the files that Open itself marked Any.
        if (count.op == op && (file == File::Any || count.file == file)) {
            calls += count.calls;
        }
    }
    return calls;
}

// Counts the call, then lets the first ready fault decide. With skip 2 and times 1, calls one and
// two pass, the third fails and later ones pass.
int FaultVfs::Intercept(Op op, File file) {
    bool counted = false;
    for (Count& count : counts_) {
        if (count.op == op && count.file == file) {
            ++count.calls;
            counted = true;
        }
    }
    if (!counted) {
        counts_.push_back({op, file, 1});
    }
    for (Fault& fault : faults_) {
        if (fault.op != op || (fault.file != File::Any && fault.file != file) || fault.times == 0) {
            continue;
        }
        // A skipping fault uses up one skip and lets later faults in the list see the same call.
        // Once a fault fires, those after it do not see the call, so their skips stay unchanged.
        if (fault.skip > 0) {
            --fault.skip;
            continue;
        }
        // A negative count is never reduced, so it fails every further match; a positive one ends
        // at zero, which the test above passes over.
        if (fault.times > 0) {
            --fault.times;
        }
        ++injected_;
        lastErrno_ = fault.sysErrno;
        return fault.code;
    }
    return SQLITE_OK;
}

}  // namespace test
