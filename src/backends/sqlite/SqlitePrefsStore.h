#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "platform/PrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// The PrefsStore in one SQLite file, readable with the `sqlite3` tool:
///
///     prefs(key TEXT PRIMARY KEY, kind TEXT 'int' | 'string', int_value INTEGER, text_value TEXT)
///
/// Every row is read when the store opens; gets and sets work on memory only. Save writes the
/// keys set or deleted since the previous Save in one `BEGIN IMMEDIATE` transaction (upserts and
/// deletes through bound parameters) and rolls it back on any error, so the file holds either
/// the old or the new values of a Save, never a mix. A Save with nothing pending does not touch
/// the file, and a set to the value a key already holds is no change. The file is kept in WAL
/// mode with normal synchronisation: a completed Save survives a crash of the process at any
/// moment, and a crash of the machine (power loss) may take back the last Saves but never leaves
/// a damaged file. The game saves on every frame that changes something, on the main thread, so
/// a Save does not wait for the disk to confirm each write (that wait cost up to ~4 ms a frame on
/// a busy disk), nor for another program that holds the write lock: such a Save fails at once
/// and its changes stay pending. Only Flush (pause, quit) waits for the lock, up to `flushWait`.
///
/// The file is opened once, when the store is made, and what happens then decides the run:
/// - Writable: saves go to the file.
/// - Locked by another program: the open waits up to `openWait` for it; a file still locked
///   then is left alone for the whole run.
/// - An I/O error or a full disk (which also fail SQLite's quick check, with the file sound):
///   the open is tried once more; when that fails too, the saved values are read as far as they
///   can be and used, and nothing is saved (read-only), or, when nothing can be read, the store
///   starts from its defaults (memory only). The file stays where it is. On a full disk the
///   saves keep trying to open the file for writing, and save once there is room again, unless
///   the file then holds other values than the ones read.
/// - Damaged (not a database, or failing SQLite's quick check, twice): the file is moved aside,
///   with its -wal and -shm, to the first free `<file>.corrupt-N` (N from 1; nothing is
///   deleted), and a fresh file takes its place, so this run and the next ones save again.
/// - A `prefs` table of another shape (other columns, no unique key): its values are read when
///   they can be and used, and the file is left exactly as it is (read-only).
/// - Read-only (the file or its folder): the saved values are read and used, nothing is saved.
/// - Anything else (missing folder): the store starts from its defaults.
/// A store that is not writable runs in memory and never writes to the file, so a run that
/// could not read the saved progress cannot replace it with its own smaller values. Each of
/// these outcomes but the first is said once, in one log line naming the file. A row that
/// cannot be read (an int_value that is no integer, an unknown kind) is said once too; its key
/// reads as its default and, for the whole run, what is set under it stays in memory and is
/// never written over that row (a delete still removes it). A Save that fails on a writable file
/// (disk full, the lock held, an I/O error) keeps its changes pending for the next Save; the
/// first failure is logged with its cause, the others are counted (FailedSaves) and the count
/// is given with the next success.
///
/// Main thread only. Destroying the store flushes what is pending (the orderly quit).
class SqlitePrefsStore final : public PrefsStore {
  public:
    /// How the open went; see the class comment.
    enum class Access { Writable, ReadOnly, MemoryOnly };

    /// The file's usual name inside the data folder (see DataDir.h).
    static constexpr const char* kFileName = "prefs.sqlite3";
    /// How long a Flush waits for another program that holds the file's write lock: the wait of
    /// a pause or a quit with changes pending. A Save never waits for it.
    static constexpr std::chrono::milliseconds kDefaultFlushWait{500};
    /// How long the open waits for another program that holds the file locked.
    static constexpr std::chrono::milliseconds kDefaultOpenWait{2000};

    /// Opens (creating when missing) the database `file`; its folder must exist.
    explicit SqlitePrefsStore(std::filesystem::path file,
                              std::chrono::milliseconds flushWait = kDefaultFlushWait,
                              std::chrono::milliseconds openWait = kDefaultOpenWait);
    /// Flushes what is pending, then closes the file.
    ~SqlitePrefsStore() override;

    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    int GetInt(const std::string& key, int defaultValue = 0) override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) override;
    void DeleteKey(const std::string& key) override;
    /// Commit() without its result.
    void Save() override;

    /// Save, answering whether every pending change is now in the file (true when nothing was
    /// pending). On false the changes stay pending; a store that is not writable answers false
    /// for any change, without a log line. A change to a key whose row could not be read is
    /// never written and is left out of the answer (HasPending still tells of it).
    bool Commit();
    /// Commit, waiting up to `flushWait` for another program that holds the write lock. A Flush
    /// after one that failed, with no save succeeding since, does not wait again: a quit waits
    /// once, whatever it flushes.
    bool Flush();

    Access access() const { return access_; }
    /// True when saves go to the file.
    bool IsOpen() const { return access_ == Access::Writable; }
    /// True when some change has not reached the file yet.
    bool HasPending() const { return !pending_.empty(); }
    /// True from a save that tried the file and failed until one succeeds.
    bool SaveFailing() const { return saveFailing_; }
    /// The saves that tried the file and failed, over the store's life.
    int FailedSaves() const { return failedSaves_; }
    /// The int that the file holds under `key`, as read at the open and written by the saves
    /// since; none when it holds no int there or could not be read.
    std::optional<int> SavedInt(const std::string& key) const;
    const std::filesystem::path& File() const { return file_; }

  private:
    using Value = std::variant<int, std::string>;
    // The rows of the file as one open read them.
    struct Snapshot {
        std::map<std::string, Value> values;
        // The keys of rows that could not be read, each with what is wrong with it.
        std::map<std::string, std::string> unreadable;
        // Every row was read.
        bool complete = false;
    };

    void Open();
    // Opens the file for reading and writing, checks, configures and loads it into `snapshot`;
    // answers the SQLite result of the first step that failed (SQLITE_READONLY for a file opened
    // read-only, kForeignTable for a table of another shape, which is loaded all the same) and
    // leaves its message in `reason`, the file closed.
    int OpenWritable(std::string& reason, Snapshot& snapshot);
    // Opens the file read-only and loads it, after the quick check when `check`; false, the
    // file closed, when that fails. Without `check`, what was read before a failure stays in
    // `snapshot`.
    bool OpenReadOnly(std::string& reason, Snapshot& snapshot, bool check);
    // Takes the rows of an open as the store's values.
    void Adopt(Snapshot snapshot, bool warn);
    int Configure();
    // SQLite's quick check; SQLITE_CORRUPT, with the verdict in `reason`, when it finds damage,
    // and the I/O error when it could not read a page.
    int Check(std::string& reason);
    // Whether the prefs table has the shape the saves write (kForeignTable when not); a missing
    // table is made by Configure.
    int CheckTable(std::string& reason);
    int Load(Snapshot& snapshot);
    // After a full disk at the open: tries the open for writing again; true when the store is
    // writable now.
    bool Reopen();
    bool MoveAside(std::filesystem::path& target, std::string& reason);
    bool Write(bool wait);
    // False, with SQLite's message in `error`, when a statement fails.
    bool WritePending(std::string& error);
    bool HasWritable() const;
    void SaveFailed(const std::string& error, int result);
    // Runs a statement prepared once per open file (see statements_); false, with SQLite's
    // message in `error`, when it fails.
    bool Step(int slot, std::string& error);
    // Takes SQLite's message, result code and system error number of the failure just met.
    void NoteError(std::string& error);
    // Statement `slot` of statements_, prepared at its first use; null when it cannot be.
    sqlite3_stmt* Prepared(int slot);
    int Fail(int result, std::string& reason);
    void Close();

    static constexpr int kForeignTable = -1;

    std::filesystem::path file_;
    std::chrono::milliseconds flushWait_;
    std::chrono::milliseconds openWait_;
    Access access_ = Access::MemoryOnly;
    // Owned; null unless the file is open.
    sqlite3* db_ = nullptr;
    // The statements of a save, prepared once for the open file (a save on every frame that
    // changes something would otherwise compile them each time) and finalized by Close:
    // BEGIN IMMEDIATE, COMMIT, the upsert and the delete. Owned; null until first used.
    sqlite3_stmt* statements_[4] = {};
    std::map<std::string, Value> values_;
    // What the file holds, as far as this store knows: the rows read and the saves since.
    std::map<std::string, Value> saved_;
    // Keys whose rows could not be read: they are never written.
    std::set<std::string> held_;
    // Keys set or deleted since the last completed Save.
    std::set<std::string> pending_;
    // The disk was full when the store opened: the saves try to open the file for writing.
    bool reopenWhenRoom_ = false;
    // A Save has failed and no Save has succeeded since.
    bool saveFailing_ = false;
    // A Flush has failed and no save has succeeded since.
    bool flushFailed_ = false;
    int failedSaves_ = 0;
    int failedSinceSuccess_ = 0;
    // The extended result code and the system's error number of the last failure of SQLite,
    // taken before its handle closes.
    int lastResult_ = 0;
    int lastErrno_ = 0;
};

}  // namespace platform
