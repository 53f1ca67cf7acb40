/*
 * Keeps int and string preferences in a map in memory and mirrors them to one SQLite table.
 * Opening configures the database and loads its rows into values_; gets read that map alone, while
 * sets and deletes change it and note the key in pending_. Commit writes the pending keys in one
 * transaction and clears pending_ only once that has succeeded. When the file could not be opened,
 * db_ stays null and the next Commit with changes tries again.
 */
#include "platform/sqlite/SqlitePrefsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <utility>

#include "engine/Log.h"

namespace platform {
namespace {

// The checks keep the unused value column null but do not require the used one to be filled, and a
// SQLite column type is only a preference. A row can therefore hold an 'int' without an integer,
// which is why Load tests the stored types.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (\n"
    "  key TEXT PRIMARY KEY NOT NULL,\n"
    "  kind TEXT NOT NULL CHECK (kind IN ('int', 'string')),\n"
    "  int_value INTEGER,\n"
    "  text_value TEXT,\n"
    "  CHECK ((kind = 'int' AND text_value IS NULL) OR (kind = 'string' AND int_value IS NULL))\n"
    ")";
constexpr const char* kSelectAll = "SELECT key, kind, int_value, text_value FROM prefs";
// Kind and both value columns are replaced together, so a key that changes from int to string
// leaves no old number behind to break the table's check.
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, kind, int_value, text_value) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (key) DO UPDATE SET"
    " kind = excluded.kind, int_value = excluded.int_value, text_value = excluded.text_value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

// These must match the kinds allowed by the check in kCreateTable.
constexpr const char* kIntKind = "int";
constexpr const char* kStringKind = "string";

// A prepared statement, finalized when it goes out of scope.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        result_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    // Finalizing a null statement does nothing, so a failed prepare needs no special case.
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return result_ == SQLITE_OK && stmt_ != nullptr; }
    sqlite3_stmt* Get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int result_ = SQLITE_ERROR;
};

// NOTE: the bound text must outlive the step: it is bound without a copy (a null destructor is
// SQLite's "static" text), and every caller steps and resets before the string can change.
int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    // The explicit byte count keeps zero bytes inside the text, and data() is not null for an
    // empty string, so that is stored as empty text and not as NULL.
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), nullptr, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    // The text is asked for before its size, because the call may convert the value and change the
    // byte count. SQLite owns the buffer and may reuse it at the next step, hence the copy
    // returned below.
    const unsigned char* text = sqlite3_column_text(stmt, column);
    const int bytes = sqlite3_column_bytes(stmt, column);
    if (text == nullptr || bytes <= 0) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

}  // namespace

SqlitePrefsStore::SqlitePrefsStore(std::filesystem::path file,
                                   std::chrono::milliseconds busyTimeout)
    : file_(std::move(file)), busyTimeout_(busyTimeout) {
    // A failed open does not throw: the store then works in memory.
    Open();
}

SqlitePrefsStore::~SqlitePrefsStore() {
    // NOTE: nothing may escape a destructor; a log line that cannot be written must not end the
    // process during its orderly quit.
    try {
        Commit();
    } catch (...) {
    }
    // A separate try block, so the connection is closed even when Commit threw.
    try {
        Close();
    } catch (...) {
    }
}

int SqlitePrefsStore::GetInt(const std::string& key, int defaultValue) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    // A key that holds a string gives the default; nothing is converted between the kinds.
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

void SqlitePrefsStore::SetInt(const std::string& key, int value) {
    values_[key] = value;
    pending_.insert(key);
}

std::string SqlitePrefsStore::GetString(const std::string& key, const std::string& defaultValue) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        return defaultValue;
    }
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : defaultValue;
}

void SqlitePrefsStore::SetString(const std::string& key, const std::string& value) {
    values_[key] = value;
    pending_.insert(key);
}

bool SqlitePrefsStore::HasKey(const std::string& key) {
    // True for either kind, so GetInt can still answer its default for a key that exists as a
    // string.
    return values_.contains(key);
}

void SqlitePrefsStore::DeleteKey(const std::string& key) {
    values_.erase(key);
    // Pending even when the key was absent in memory: the file may hold a row that the load
    // skipped as unreadable, and a delete must remove it too.
    pending_.insert(key);
}

void SqlitePrefsStore::Save() {
    Commit();
}

bool SqlitePrefsStore::Commit() {
    if (pending_.empty()) {
        return true;
    }
    if (db_ == nullptr && !Open()) {
        engine::Log::Error("PrefsStore: " + std::to_string(pending_.size()) +
                           " changed keys not saved, because '" + file_.string() +
                           "' could not be opened (see above). They are kept in memory and "
                           "written by the next save that can open the file.");
        return false;
    }
    // Holds SQLite's message after a failure, copied before the ROLLBACK below can replace it.
    // Empty means the transaction was committed.
    std::string error;
    // IMMEDIATE takes the write lock at the start, so a lock held by another program shows up
    // here, after the busy timeout, before any row is written.
    if (Exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
    } else if (!WritePending() || Exec(db_, "COMMIT") != SQLITE_OK) {
        error = sqlite3_errmsg(db_);
    }
    if (error.empty()) {
        pending_.clear();
        return true;
    }
    // A failed statement or COMMIT can leave the transaction open; some errors (a full disk)
    // have rolled it back already.
    if (sqlite3_get_autocommit(db_) == 0) {
        Exec(db_, "ROLLBACK");
    }
    engine::Log::Error("PrefsStore: could not save " + std::to_string(pending_.size()) +
                       " changed keys to '" + file_.string() + "': " + error +
                       ". Nothing of this save was written; the changes stay in memory for the "
                       "next save. Free disk space, or close any other program using the file.");
    return false;
}

// Runs inside the transaction Commit has begun and stops at the first failure, leaving the
// rollback to Commit.
bool SqlitePrefsStore::WritePending() {
    const Statement upsert(db_, kUpsert);
    const Statement erase(db_, kDelete);
    if (!upsert.Ok() || !erase.Ok()) {
        return false;
    }
    for (const std::string& key : pending_) {
        // Only the final state of a key counts: SetInt("a", 5) followed by DeleteKey("a") leaves
        // "a" pending once and absent from values_, so a single delete runs.
        auto it = values_.find(key);
        sqlite3_stmt* stmt = it == values_.end() ? erase.Get() : upsert.Get();
        // Parameter 1 is the key in both statements. The first bind error is carried through the
        // chain below, so no later bind hides it.
        int result = BindText(stmt, 1, key);
        if (it != values_.end()) {
            if (const int* number = std::get_if<int>(&it->second)) {
                result = result == SQLITE_OK ? sqlite3_bind_text(stmt, 2, kIntKind, -1, nullptr)
                                             : result;
                result = result == SQLITE_OK ? sqlite3_bind_int(stmt, 3, *number) : result;
                result = result == SQLITE_OK ? sqlite3_bind_null(stmt, 4) : result;
            } else {
                const std::string& text = std::get<std::string>(it->second);
                result = result == SQLITE_OK ? sqlite3_bind_text(stmt, 2, kStringKind, -1, nullptr)
                                             : result;
                result = result == SQLITE_OK ? sqlite3_bind_null(stmt, 3) : result;
                result = result == SQLITE_OK ? BindText(stmt, 4, text) : result;
            }
        }
        // Neither statement returns rows, so SQLITE_DONE is success; deleting a key that has no
        // row ends the same way.
        if (result != SQLITE_OK || sqlite3_step(stmt) != SQLITE_DONE) {
            return false;
        }
        // A stepped statement must be reset before it can be bound again. The reset keeps the
        // bindings, so they are cleared separately, which drops the pointers to this key and text.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    return true;
}

bool SqlitePrefsStore::Open() {
    sqlite3* db = nullptr;
    // CREATE makes a missing file but not a missing folder.
    const int result =
        sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Even a failed open may hand back a handle, which carries the message and must be closed.
    db_ = db;
    if (result != SQLITE_OK || db_ == nullptr) {
        // Logged before Close here and below, because the message belongs to the handle.
        LogFailure("cannot open");
        Close();
        return false;
    }
    // Configure comes before Load, since it creates the table that Load selects from.
    if (!Configure()) {
        LogFailure("cannot use");
        Close();
        return false;
    }
    if (!Load()) {
        LogFailure("cannot read");
        Close();
        return false;
    }
    return true;
}

bool SqlitePrefsStore::Configure() {
    // SQLite takes an int: a negative wait becomes 0, and one of 3000000000 ms becomes 2147483647.
    const auto timeout = std::clamp<std::chrono::milliseconds::rep>(
        busyTimeout_.count(), 0, std::numeric_limits<int>::max());
    // Set first, so the statements below already wait for a lock held elsewhere.
    sqlite3_busy_timeout(db_, static_cast<int>(timeout));
    {
        const Statement journal(db_, "PRAGMA journal_mode = WAL");
        if (!journal.Ok() || sqlite3_step(journal.Get()) != SQLITE_ROW) {
            return false;
        }
        // A file system without shared memory keeps the rollback journal, which is atomic too.
        const std::string mode = ColumnText(journal.Get(), 0);
        if (mode != "wal") {
            engine::Log::Warning("PrefsStore: '" + file_.string() + "' stays in journal mode '" +
                                 mode + "' instead of WAL; saves remain atomic.");
        }
    }
    // This setting belongs to the connection and not to the file, so each open sets it again. FULL
    // makes SQLite sync at every commit.
    return Exec(db_, "PRAGMA synchronous = FULL") == SQLITE_OK &&
           Exec(db_, kCreateTable) == SQLITE_OK;
}

bool SqlitePrefsStore::Load() {
    const Statement select(db_, kSelectAll);
    if (!select.Ok()) {
        return false;
    }
    // Rows are gathered here and merged only after a complete read, so an error halfway leaves
    // values_ untouched.
    std::map<std::string, Value> loaded;
    sqlite3_stmt* stmt = select.Get();
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(stmt)) == SQLITE_ROW) {
        const std::string key = ColumnText(stmt, 0);
        const std::string kind = ColumnText(stmt, 1);
        std::string problem;
        if (kind == kIntKind) {
            const sqlite3_int64 number = sqlite3_column_int64(stmt, 2);
            if (sqlite3_column_type(stmt, 2) != SQLITE_INTEGER) {
                problem = "its int_value is not an integer";
            } else if (number < std::numeric_limits<int>::min() ||
                       number > std::numeric_limits<int>::max()) {
                problem = "its int_value " + std::to_string(number) + " is out of the int range";
            } else {
                // The range test makes this cast exact: a stored 3000000000 is above 2147483647
                // and was turned away instead of wrapping.
                loaded.emplace(key, static_cast<int>(number));
            }
        } else if (kind == kStringKind) {
            if (sqlite3_column_type(stmt, 3) != SQLITE_TEXT) {
                problem = "its text_value is not text";
            } else {
                loaded.emplace(key, ColumnText(stmt, 3));
            }
        } else {
            problem = "its kind '" + kind + "' is neither 'int' nor 'string'";
        }
        if (!problem.empty()) {
            // One unreadable row costs only its own key, and the load goes on.
            engine::Log::Warning("PrefsStore: ignoring key '" + key + "' in '" + file_.string() +
                                 "': " + problem +
                                 ". It reads as its default until it is set again.");
        }
    }
    // The loop also ends on errors; only SQLITE_DONE means that every row was seen.
    if (result != SQLITE_DONE) {
        return false;
    }
    // A late open (at a Save after a failed one) keeps what was set meanwhile.
    for (auto& [key, value] : loaded) {
        // If the file has "a" = 5 and SetInt("a", 9) came before this open, 9 stays. A key deleted
        // meanwhile is pending too, so its row does not bring it back.
        if (!pending_.contains(key)) {
            values_.insert_or_assign(key, std::move(value));
        }
    }
    return true;
}

void SqlitePrefsStore::Close() {
    if (db_ == nullptr) {
        return;
    }
    // Every statement is finalized by now, so the close completes here; the last connection
    // to close folds the write-ahead log into the database file.
    sqlite3_close_v2(db_);
    // Null makes a second Close return at once and lets Commit open the file again.
    db_ = nullptr;
}

void SqlitePrefsStore::LogFailure(const std::string& what) {
    // SQLite leaves the handle null only when it could not allocate one, so there is no message to
    // ask for.
    const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    engine::Log::Error("PrefsStore: " + what + " the preferences file '" + file_.string() +
                       "': " + reason +
                       ". Preferences start from their defaults and are kept in memory only; "
                       "check that the folder exists and is writable, or move a damaged file "
                       "aside. The file is left as it is.");
}

}  // namespace platform
