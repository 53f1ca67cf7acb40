#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <variant>

#include "platform/PrefsStore.h"

struct sqlite3;

namespace platform {

/// The PrefsStore in one SQLite file, readable with the `sqlite3` tool:
///
///     prefs(key TEXT PRIMARY KEY, kind TEXT 'int' | 'string', int_value INTEGER, text_value TEXT)
///
/// Every row is read when the store opens; gets and sets work on memory only. Save writes the
/// keys set or deleted since the previous Save in one `BEGIN IMMEDIATE` transaction (upserts and
/// deletes through bound parameters) and rolls it back on any error, so the file holds either
/// the old or the new values of a Save, never a mix. The file is kept in WAL mode with full
/// synchronisation: a completed Save survives a crash of the process and of the machine.
///
/// Failures never reach the caller. A file that cannot be opened or read (missing folder, no
/// permission, not a database) is logged and left untouched; the store then runs in memory and
/// tries to open the file again at each Save. A Save that fails (disk full, file locked by
/// another process beyond the busy timeout) is logged and its changes stay pending for the next
/// Save. Every log line names the file.
///
/// Main thread only. Destroying the store saves what is pending (the orderly quit).
class SqlitePrefsStore final : public PrefsStore {
  public:
    /// The file's usual name inside the data folder (see DataDir.h).
    static constexpr const char* kFileName = "prefs.sqlite3";
    /// How long a Save waits for another process that holds the file's write lock.
    static constexpr std::chrono::milliseconds kDefaultBusyTimeout{2000};

    /// Opens (creating when missing) the database `file`; its folder must exist.
    explicit SqlitePrefsStore(std::filesystem::path file,
                              std::chrono::milliseconds busyTimeout = kDefaultBusyTimeout);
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
    /// pending). On false the reason has been logged and the changes stay pending.
    bool Commit();

    /// True while the file is open; false after an open failure until a Save opens it.
    bool IsOpen() const { return db_ != nullptr; }
    const std::filesystem::path& File() const { return file_; }

  private:
    using Value = std::variant<int, std::string>;

    // Opens, configures and loads the file; on failure logs, closes and answers false.
    bool Open();
    bool Configure();
    bool Load();
    bool WritePending();
    void Close();
    void LogFailure(const std::string& what);

    std::filesystem::path file_;
    std::chrono::milliseconds busyTimeout_;
    // Owned; null while the file is not open.
    sqlite3* db_ = nullptr;
    std::map<std::string, Value> values_;
    // Keys set or deleted since the last completed Save.
    std::set<std::string> pending_;
};

}  // namespace platform
