#pragma once

#include <chrono>
#include <filesystem>
#include <map>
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
/// a busy disk).
///
/// The file is opened once, when the store is made, and what happens then decides the run:
/// - Writable: saves go to the file.
/// - Locked by another program: the open waits up to `openWait` for it; a file still locked
///   then is left alone for the whole run.
/// - Damaged (not a database, or failing SQLite's quick check): the file is moved aside, with
///   its -wal and -shm, to the first free `<file>.corrupt-N` (N from 1; nothing is deleted), and
///   a fresh file takes its place, so this run and the next ones save again.
/// - Read-only (the file or its folder): the saved values are read and used, nothing is saved.
/// - Anything else (missing folder, I/O error, no room): the store starts from its defaults.
/// A store that is not writable runs in memory and never writes to the file, so a run that
/// could not read the saved progress cannot replace it with its own smaller values. Each of
/// these outcomes but the first is said once, in one log line naming the file. A Save that
/// fails on a writable file (disk full, a lock held beyond `saveWait`) keeps its changes
/// pending for the next Save; the first failure is logged, and the next success.
///
/// Main thread only. Destroying the store saves what is pending (the orderly quit).
class SqlitePrefsStore final : public PrefsStore {
  public:
    /// How the open went; see the class comment.
    enum class Access { Writable, ReadOnly, MemoryOnly };

    /// The file's usual name inside the data folder (see DataDir.h).
    static constexpr const char* kFileName = "prefs.sqlite3";
    /// How long a Save waits for another program that holds the file's write lock. The game
    /// saves at the end of frames, so this bounds the stall of a frame.
    static constexpr std::chrono::milliseconds kDefaultSaveWait{250};
    /// How long the open waits for another program that holds the file locked.
    static constexpr std::chrono::milliseconds kDefaultOpenWait{2000};

    /// Opens (creating when missing) the database `file`; its folder must exist.
    explicit SqlitePrefsStore(std::filesystem::path file,
                              std::chrono::milliseconds saveWait = kDefaultSaveWait,
                              std::chrono::milliseconds openWait = kDefaultOpenWait);
    /// Saves what is pending, then closes the file.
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
    /// for any change, without a log line.
    bool Commit();

    Access access() const { return access_; }
    /// True when saves go to the file.
    bool IsOpen() const { return access_ == Access::Writable; }
    /// True when some change has not reached the file yet.
    bool HasPending() const { return !pending_.empty(); }
    const std::filesystem::path& File() const { return file_; }

  private:
    using Value = std::variant<int, std::string>;

    void Open();
    // Opens the file for reading and writing, configures and loads it; answers the SQLite
    // result of the first step that failed (SQLITE_READONLY for a file opened read-only) and
    // leaves its message in `reason`, the file closed.
    int OpenWritable(std::string& reason);
    // Opens the file read-only and loads it; false, the file closed, when that fails too.
    bool OpenReadOnly(std::string& reason);
    int Configure();
    // SQLite's quick check; SQLITE_CORRUPT, with the verdict in `reason`, when it finds damage.
    int Check(std::string& reason);
    int Load();
    bool MoveAside(std::filesystem::path& target, std::string& reason);
    bool WritePending();
    // Runs a statement prepared once per open file (see statements_); false, with SQLite's
    // message in `error`, when it fails.
    bool Step(int slot, std::string& error);
    // Statement `slot` of statements_, prepared at its first use; null when it cannot be.
    sqlite3_stmt* Prepared(int slot);
    int Fail(int result, std::string& reason);
    void Close();

    std::filesystem::path file_;
    std::chrono::milliseconds saveWait_;
    std::chrono::milliseconds openWait_;
    Access access_ = Access::MemoryOnly;
    // Owned; null unless the file is open.
    sqlite3* db_ = nullptr;
    // The statements of a save, prepared once for the open file (a save on every frame that
    // changes something would otherwise compile them each time) and finalized by Close:
    // BEGIN IMMEDIATE, COMMIT, the upsert and the delete. Owned; null until first used.
    sqlite3_stmt* statements_[4] = {};
    std::map<std::string, Value> values_;
    // Keys set or deleted since the last completed Save.
    std::set<std::string> pending_;
    // A Save has failed and no Save has succeeded since.
    bool saveFailing_ = false;
};

}  // namespace platform
