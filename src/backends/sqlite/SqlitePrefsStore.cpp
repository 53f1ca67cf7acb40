#include "backends/sqlite/SqlitePrefsStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <map>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/Log.h"

namespace platform {
namespace {

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (\n"
    "  key TEXT PRIMARY KEY NOT NULL,\n"
    "  kind TEXT NOT NULL CHECK (kind IN ('int', 'string')),\n"
    "  int_value INTEGER,\n"
    "  text_value TEXT,\n"
    "  CHECK ((kind = 'int' AND text_value IS NULL) OR (kind = 'string' AND int_value IS NULL))\n"
    ")";
constexpr const char* kSelectAll = "SELECT key, kind, int_value, text_value FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, kind, int_value, text_value) VALUES (?1, ?2, ?3, ?4)"
    " ON CONFLICT (key) DO UPDATE SET"
    " kind = excluded.kind, int_value = excluded.int_value, text_value = excluded.text_value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

// The statements of a save, in the order of SqlitePrefsStore::statements_.
enum StatementSlot { kBeginSlot, kCommitSlot, kUpsertSlot, kDeleteSlot, kSlotCount };
constexpr const char* kSaveStatements[kSlotCount] = {"BEGIN IMMEDIATE", "COMMIT", kUpsert, kDelete};

constexpr const char* kIntKind = "int";
constexpr const char* kStringKind = "string";

// A prepared statement, finalized when it goes out of scope.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql) {
        result_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return result_ == SQLITE_OK && stmt_ != nullptr; }
    /// The result of the prepare; an error code whenever Ok() is false.
    int Result() const { return result_ == SQLITE_OK && stmt_ == nullptr ? SQLITE_ERROR : result_; }
    sqlite3_stmt* Get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
    int result_ = SQLITE_ERROR;
};

// NOTE: the bound text must outlive the step: it is bound without a copy (a null destructor is
// SQLite's "static" text), and every caller steps and resets before the string can change.
int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), nullptr, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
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

int BusyMilliseconds(std::chrono::milliseconds wait) {
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(
        wait.count(), 0, std::numeric_limits<int>::max()));
}

// `file` as an SQLite URI that opens it read-only and immutable: the way to read a database in
// WAL mode whose folder is read-only, where SQLite cannot make the -shm file. Every byte but
// the unreserved ones and the slashes is percent-encoded, so no character of the path can add
// a query parameter.
std::string ImmutableUri(const std::filesystem::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : std::filesystem::absolute(file).string()) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri + "?immutable=1";
}

bool IsDamage(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool IsLock(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// A fault that may pass: a read or write that the system refused, a full disk.
bool IsIoFault(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_IOERR || primary == SQLITE_FULL;
}

bool IsDiskFull(int result, int sysErrno) {
    return (result & 0xFF) == SQLITE_FULL || sysErrno == ENOSPC || sysErrno == EDQUOT;
}

// The SQLite result codes that a quick check's verdict names ("unable to get the page. error
// code=266"): a page that could not be read is an I/O error, not damage of the file.
int ReadFailureIn(const std::string& verdict) {
    static constexpr std::string_view kMarker = "error code=";
    for (std::size_t at = verdict.find(kMarker); at != std::string::npos;
         at = verdict.find(kMarker, at + 1)) {
        const int code = std::atoi(verdict.c_str() + at + kMarker.size());
        if (IsIoFault(code) || (code & 0xFF) == SQLITE_NOMEM) {
            return code;
        }
    }
    return SQLITE_OK;
}

bool IsNoWriteAccess(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM;
}

std::string WithSuffix(const std::filesystem::path& file, const char* suffix) {
    return file.string() + suffix;
}

}  // namespace

SqlitePrefsStore::SqlitePrefsStore(std::filesystem::path file, std::chrono::milliseconds flushWait,
                                   std::chrono::milliseconds openWait)
    : file_(std::move(file)), flushWait_(flushWait), openWait_(openWait) {
    Open();
}

SqlitePrefsStore::~SqlitePrefsStore() {
    // NOTE: nothing may escape a destructor; a log line that cannot be written must not end the
    // process during its orderly quit.
    try {
        Flush();
    } catch (...) {
    }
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
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

void SqlitePrefsStore::SetInt(const std::string& key, int value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // The same value again is no change: the file holds it already, or it is pending.
        if (const int* held = std::get_if<int>(&it->second); held && *held == value) {
            return;
        }
        it->second = value;
    } else {
        values_.emplace(key, value);
    }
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
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const std::string* held = std::get_if<std::string>(&it->second);
            held && *held == value) {
            return;
        }
        it->second = value;
    } else {
        values_.emplace(key, value);
    }
    pending_.insert(key);
}

bool SqlitePrefsStore::HasKey(const std::string& key) {
    return values_.contains(key);
}

void SqlitePrefsStore::DeleteKey(const std::string& key) {
    values_.erase(key);
    // Pending even when the key was absent in memory: the file may hold a row that the load
    // skipped as unreadable, and a delete must remove it too (and lets it be written again).
    held_.erase(key);
    pending_.insert(key);
}

std::optional<int> SqlitePrefsStore::SavedInt(const std::string& key) const {
    auto it = saved_.find(key);
    if (it == saved_.end()) {
        return std::nullopt;
    }
    const int* value = std::get_if<int>(&it->second);
    return value ? std::optional<int>(*value) : std::nullopt;
}

void SqlitePrefsStore::Save() {
    Commit();
}

bool SqlitePrefsStore::Commit() {
    return Write(false);
}

bool SqlitePrefsStore::Flush() {
    return Write(!flushFailed_);
}

bool SqlitePrefsStore::HasWritable() const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [this](const std::string& key) { return !held_.contains(key); });
}

bool SqlitePrefsStore::Write(bool wait) {
    if (!HasWritable()) {
        // Nothing pending, or only keys whose rows are kept from being written over.
        return true;
    }
    if (access_ == Access::ReadOnly && reopenWhenRoom_ && !Reopen()) {
        ++failedSaves_;
        ++failedSinceSuccess_;
        saveFailing_ = true;
        flushFailed_ = flushFailed_ || wait;
        return false;
    }
    if (access_ != Access::Writable || db_ == nullptr) {
        // Said once, when the store opened.
        return false;
    }
    if (wait) {
        sqlite3_busy_timeout(db_, BusyMilliseconds(flushWait_));
    }
    std::string error;
    if (Step(kBeginSlot, error)) {
        if (WritePending(error)) {
            Step(kCommitSlot, error);
        }
    }
    if (wait) {
        sqlite3_busy_timeout(db_, 0);
    }
    if (error.empty()) {
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (held_.contains(*it)) {
                ++it;
                continue;
            }
            if (auto value = values_.find(*it); value != values_.end()) {
                saved_.insert_or_assign(*it, value->second);
            } else {
                saved_.erase(*it);
            }
            it = pending_.erase(it);
        }
        flushFailed_ = false;
        if (saveFailing_) {
            saveFailing_ = false;
            engine::Log::Info("PrefsStore: '" + file_.string() + "' is saved again, after " +
                              std::to_string(failedSinceSuccess_) +
                              " failed saves, with every change kept since the first.");
        }
        failedSinceSuccess_ = 0;
        return true;
    }
    // A failed statement or COMMIT can leave the transaction open; some errors (a full disk)
    // have rolled it back already.
    if (sqlite3_get_autocommit(db_) == 0) {
        Exec(db_, "ROLLBACK");
    }
    flushFailed_ = flushFailed_ || wait;
    SaveFailed(error, lastResult_);
    return false;
}

void SqlitePrefsStore::SaveFailed(const std::string& error, int result) {
    ++failedSaves_;
    ++failedSinceSuccess_;
    if (saveFailing_) {
        // The game saves every frame that changes something: one line until a save succeeds,
        // which gives the count.
        return;
    }
    saveFailing_ = true;
    std::string cause = error;
    std::string advice;
    if (IsDiskFull(result, lastErrno_)) {
        cause = "disk full (" + error + ")";
        advice = " Free disk space.";
    } else if (IsLock(result)) {
        cause = "locked by another program (" + error + ")";
        advice = " Close the other program using the file.";
    }
    engine::Log::Error("PrefsStore: could not save " + std::to_string(pending_.size()) +
                       " changed keys to '" + file_.string() + "': " + cause +
                       ". Nothing of this save was written; the changes stay in memory and later "
                       "saves try again." +
                       advice);
}

sqlite3_stmt* SqlitePrefsStore::Prepared(int slot) {
    if (statements_[slot] == nullptr) {
        sqlite3_prepare_v3(db_, kSaveStatements[slot], -1, SQLITE_PREPARE_PERSISTENT,
                           &statements_[slot], nullptr);
    }
    return statements_[slot];
}

bool SqlitePrefsStore::Step(int slot, std::string& error) {
    sqlite3_stmt* stmt = Prepared(slot);
    if (stmt == nullptr) {
        NoteError(error);
        return false;
    }
    const int result = sqlite3_step(stmt);
    if (result != SQLITE_DONE) {
        NoteError(error);
    }
    sqlite3_reset(stmt);
    return result == SQLITE_DONE;
}

void SqlitePrefsStore::NoteError(std::string& error) {
    error = sqlite3_errmsg(db_);
    lastResult_ = sqlite3_extended_errcode(db_);
    lastErrno_ = sqlite3_system_errno(db_);
}

bool SqlitePrefsStore::WritePending(std::string& error) {
    sqlite3_stmt* const upsert = Prepared(kUpsertSlot);
    // The message of a failed prepare, before the next one replaces it.
    if (upsert == nullptr) {
        NoteError(error);
        return false;
    }
    sqlite3_stmt* const erase = Prepared(kDeleteSlot);
    if (erase == nullptr) {
        NoteError(error);
        return false;
    }
    for (const std::string& key : pending_) {
        if (held_.contains(key)) {
            continue;
        }
        auto it = values_.find(key);
        sqlite3_stmt* stmt = it == values_.end() ? erase : upsert;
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
        const bool done = result == SQLITE_OK && sqlite3_step(stmt) == SQLITE_DONE;
        if (!done) {
            NoteError(error);
        }
        // A kept statement is left reset and unbound, failed or not, for the next save.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (!done) {
            return false;
        }
    }
    return true;
}

void SqlitePrefsStore::Open() {
    const std::string name = "'" + file_.string() + "'";
    const std::string inMemory =
        "preferences start from their defaults and are kept in memory for this run; nothing "
        "is saved over the file";
    std::string reason;
    Snapshot snapshot;
    int result = OpenWritable(reason, snapshot);
    if (IsIoFault(result) || IsDamage(result)) {
        // A read that failed once (which also fails the quick check) is not yet damage.
        reason.clear();
        snapshot = {};
        result = OpenWritable(reason, snapshot);
    }
    if (result == SQLITE_OK) {
        access_ = Access::Writable;
        Adopt(std::move(snapshot), true);
        return;
    }
    if (IsDamage(result)) {
        std::filesystem::path target;
        std::string moveReason;
        if (!MoveAside(target, moveReason)) {
            engine::Log::Error("PrefsStore: " + name + " is damaged (" + reason +
                               ") and could not be moved aside (" + moveReason + "): " + inMemory +
                               ". Move the file away so that the game saves again.");
            return;
        }
        std::string freshReason;
        Snapshot fresh;
        if (OpenWritable(freshReason, fresh) != SQLITE_OK) {
            engine::Log::Error("PrefsStore: " + name + " was damaged (" + reason +
                               "); it was moved to '" + target.string() +
                               "', but a fresh store cannot be made (" + freshReason +
                               "): " + inMemory + ".");
            return;
        }
        access_ = Access::Writable;
        Adopt(std::move(fresh), true);
        engine::Log::Error("PrefsStore: " + name + " was damaged (" + reason +
                           "): it was moved to '" + target.string() +
                           "' and a fresh store started, so the saved progress starts again "
                           "from the beginning.");
        return;
    }
    if (IsLock(result)) {
        engine::Log::Error("PrefsStore: " + name + " is locked by another program (" + reason +
                           ", still after " + std::to_string(openWait_.count()) + " ms): " +
                           inMemory + ". Close the other program and start the game again.");
        return;
    }
    if (result == kForeignTable) {
        if (snapshot.complete) {
            access_ = Access::ReadOnly;
            Adopt(std::move(snapshot), true);
            engine::Log::Error("PrefsStore: " + name +
                               " holds a prefs table that this game does "
                               "not write (" +
                               reason +
                               "): its values are used, but the file "
                               "is left as it is and what this run changes is not saved.");
        } else {
            engine::Log::Error("PrefsStore: " + name +
                               " holds a prefs table that this game "
                               "cannot read (" +
                               reason + "): " + inMemory + ", and the file is left as it is.");
        }
        return;
    }
    std::error_code ec;
    const bool isFile = std::filesystem::is_regular_file(file_, ec);
    // No room for the -wal or -shm file may show as a file that cannot be opened.
    const bool diskFull = IsDiskFull(result, lastErrno_);
    if (IsNoWriteAccess(result) && isFile && !diskFull) {
        std::string readReason;
        if (OpenReadOnly(readReason, snapshot, true)) {
            access_ = Access::ReadOnly;
            Adopt(std::move(snapshot), true);
            engine::Log::Error("PrefsStore: " + name + " is not writable (" + reason +
                               "): its saved values are used, but what this run changes is "
                               "kept in memory and not saved. Make the file and its folder "
                               "writable.");
            return;
        }
        reason += "; reading it: " + readReason;
    }
    if ((IsIoFault(result) || diskFull) && isFile) {
        const std::string cause = diskFull ? "disk full: " + reason : "I/O error: " + reason;
        std::string readReason;
        snapshot = {};
        OpenReadOnly(readReason, snapshot, false);
        if (!snapshot.values.empty() || snapshot.complete) {
            access_ = Access::ReadOnly;
            reopenWhenRoom_ = diskFull && snapshot.complete;
            const std::string part = snapshot.complete
                                         ? "its saved values are used"
                                         : "only part of its saved values could be read (" +
                                               readReason + ") and are used";
            Adopt(std::move(snapshot), true);
            engine::Log::Error(
                "PrefsStore: " + name + " cannot be opened for writing (" + cause +
                ", twice): " + part + "; the file is left where it is and what this run " +
                (reopenWhenRoom_ ? "changes is kept in memory until there is room to save it. "
                                   "Free disk space."
                                 : "changes is kept in memory and not saved. Check the disk."));
            return;
        }
        engine::Log::Error("PrefsStore: " + name + " cannot be read (" + cause +
                           ", twice; reading it: " + readReason + "): " + inMemory +
                           ", and the file is left where it is. " +
                           (diskFull ? "Free disk space." : "Check the disk."));
        return;
    }
    engine::Log::Error(
        "PrefsStore: cannot open the preferences file " + name + " (" +
        (diskFull ? "disk full: " : "") + reason + "): " + inMemory + ". " +
        (diskFull ? "Free disk space." : "Check that the folder exists and is writable."));
}

void SqlitePrefsStore::Adopt(Snapshot snapshot, bool warn) {
    for (const auto& [key, problem] : snapshot.unreadable) {
        held_.insert(key);
        if (warn) {
            std::string message = "PrefsStore: ignoring key '" + key;
            message += "' in '";
            message += file_.string();
            message += "': ";
            message += problem;
            message +=
                ". It reads as its default; what this run sets under it is kept in memory "
                "and not written over the file's value.";
            engine::Log::Warning(message);
        }
    }
    saved_ = snapshot.values;
    values_ = std::move(snapshot.values);
}

bool SqlitePrefsStore::Reopen() {
    std::string reason;
    Snapshot snapshot;
    const int result = OpenWritable(reason, snapshot);
    if (result != SQLITE_OK) {
        lastResult_ = result;
        return false;
    }
    std::set<std::string> unreadable;
    for (const auto& entry : snapshot.unreadable) {
        unreadable.insert(entry.first);
    }
    if (snapshot.values != saved_ || unreadable != held_) {
        // Read without its write-ahead log, or changed by another program since: this run's
        // changes would go over values it never saw.
        Close();
        reopenWhenRoom_ = false;
        engine::Log::Error("PrefsStore: '" + file_.string() +
                           "' can be written again, but it holds other values than the ones "
                           "read at the start: nothing of this run is saved over them.");
        return false;
    }
    access_ = Access::Writable;
    reopenWhenRoom_ = false;
    return true;
}

int SqlitePrefsStore::OpenWritable(std::string& reason, Snapshot& snapshot) {
    sqlite3* db = nullptr;
    const int result =
        sqlite3_open_v2(file_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Even a failed open may hand back a handle, which carries the message and must be closed.
    db_ = db;
    if (result != SQLITE_OK || db_ == nullptr) {
        return Fail(result == SQLITE_OK ? SQLITE_NOMEM : result, reason);
    }
    // SQLite falls back to reading when it may not write the file itself.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        reason = "the file is read-only";
        Close();
        return SQLITE_READONLY;
    }
    sqlite3_busy_timeout(db_, BusyMilliseconds(openWait_));
    // The checks come before anything writes, so that a damaged file is moved aside as it was
    // and a foreign one is left as it is.
    int step = Check(reason);
    step = step == SQLITE_OK ? CheckTable(reason) : step;
    if (step == kForeignTable) {
        std::string ignored;
        Load(snapshot);
        Fail(step, ignored);
        return kForeignTable;
    }
    step = step == SQLITE_OK ? Configure() : step;
    step = step == SQLITE_OK ? Load(snapshot) : step;
    if (step != SQLITE_OK) {
        return Fail(step, reason);
    }
    // The saves of the frames never wait for another program's lock; a Flush sets its own wait.
    sqlite3_busy_timeout(db_, 0);
    return SQLITE_OK;
}

bool SqlitePrefsStore::OpenReadOnly(std::string& reason, Snapshot& snapshot, bool check) {
    // First as any reader would; then, for a folder where SQLite may not make its -shm file,
    // as an immutable file (which a read-only folder keeps it).
    const std::string plain = file_.string();
    const std::string uri = ImmutableUri(file_);
    const std::pair<const char*, int> ways[] = {
        {plain.c_str(), SQLITE_OPEN_READONLY},
        {uri.c_str(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI},
    };
    Snapshot best;
    for (const auto& [name, flags] : ways) {
        reason.clear();
        Snapshot attempt;
        sqlite3* db = nullptr;
        const int result = sqlite3_open_v2(name, &db, flags, nullptr);
        db_ = db;
        if (result != SQLITE_OK || db_ == nullptr) {
            Fail(result == SQLITE_OK ? SQLITE_NOMEM : result, reason);
            continue;
        }
        sqlite3_busy_timeout(db_, BusyMilliseconds(openWait_));
        int step = check ? Check(reason) : SQLITE_OK;
        step = step == SQLITE_OK ? Load(attempt) : step;
        if (step != SQLITE_OK) {
            Fail(step, reason);
            if (attempt.values.size() > best.values.size()) {
                best = std::move(attempt);
            }
            continue;
        }
        // Nothing is ever written through this connection.
        Close();
        snapshot = std::move(attempt);
        return true;
    }
    if (!check) {
        snapshot = std::move(best);
    }
    return false;
}

int SqlitePrefsStore::Configure() {
    {
        const Statement journal(db_, "PRAGMA journal_mode = WAL");
        if (!journal.Ok()) {
            return journal.Result();
        }
        const int step = sqlite3_step(journal.Get());
        if (step != SQLITE_ROW) {
            return step;
        }
        // A file system without shared memory keeps the rollback journal, which is atomic too.
        const std::string mode = ColumnText(journal.Get(), 0);
        if (mode != "wal") {
            engine::Log::Warning("PrefsStore: '" + file_.string() + "' stays in journal mode '" +
                                 mode + "' instead of WAL; saves remain atomic.");
        }
    }
    const int sync = Exec(db_, "PRAGMA synchronous = NORMAL");
    return sync == SQLITE_OK ? Exec(db_, kCreateTable) : sync;
}

int SqlitePrefsStore::Check(std::string& reason) {
    // Damage that a plain read of the rows would not meet (a broken index, a lost page) shows
    // here; the file is small, so the check costs little.
    const Statement check(db_, "PRAGMA quick_check");
    if (!check.Ok()) {
        return check.Result();
    }
    std::string verdict;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(check.Get())) == SQLITE_ROW) {
        verdict += (verdict.empty() ? "" : "; ") + ColumnText(check.Get(), 0);
    }
    if (step != SQLITE_DONE) {
        return step;
    }
    if (verdict != "ok") {
        reason = "quick check: " + verdict;
        // A page the check could not read says nothing about the file's bytes.
        const int failure = ReadFailureIn(verdict);
        return failure != SQLITE_OK ? failure : SQLITE_CORRUPT;
    }
    return SQLITE_OK;
}

int SqlitePrefsStore::CheckTable(std::string& reason) {
    const Statement table(db_,
                          "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'");
    if (!table.Ok()) {
        return table.Result();
    }
    const int step = sqlite3_step(table.Get());
    if (step == SQLITE_DONE) {
        return SQLITE_OK;
    }
    if (step != SQLITE_ROW) {
        return step;
    }
    // The table is there: the statements of the load and of a save compile on it only when it
    // has this store's columns and a unique key (compiling them reads nothing and writes
    // nothing).
    for (const char* sql : {kSelectAll, kUpsert, kDelete}) {
        const Statement statement(db_, sql);
        if (!statement.Ok()) {
            const int result = statement.Result();
            if ((result & 0xFF) != SQLITE_ERROR) {
                return result;
            }
            reason = sqlite3_errmsg(db_);
            return kForeignTable;
        }
    }
    return SQLITE_OK;
}

int SqlitePrefsStore::Load(Snapshot& snapshot) {
    const Statement select(db_, kSelectAll);
    if (!select.Ok()) {
        return select.Result();
    }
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
                snapshot.values.emplace(key, static_cast<int>(number));
            }
        } else if (kind == kStringKind) {
            if (sqlite3_column_type(stmt, 3) != SQLITE_TEXT) {
                problem = "its text_value is not text";
            } else {
                snapshot.values.emplace(key, ColumnText(stmt, 3));
            }
        } else {
            problem = "its kind '" + kind + "' is neither 'int' nor 'string'";
        }
        if (!problem.empty()) {
            snapshot.unreadable.emplace(key, problem);
        }
    }
    if (result != SQLITE_DONE) {
        return result;
    }
    snapshot.complete = true;
    return SQLITE_OK;
}

bool SqlitePrefsStore::MoveAside(std::filesystem::path& target, std::string& reason) {
    constexpr int kMaxCopies = 10000;
    std::error_code ec;
    for (int n = 1; n <= kMaxCopies; ++n) {
        target = WithSuffix(file_, (".corrupt-" + std::to_string(n)).c_str());
        if (!std::filesystem::exists(target, ec) &&
            !std::filesystem::exists(WithSuffix(target, "-wal"), ec)) {
            break;
        }
        if (n == kMaxCopies) {
            reason = std::to_string(kMaxCopies) + " damaged copies are there already";
            return false;
        }
    }
    std::filesystem::rename(file_, target, ec);
    if (ec) {
        reason = ec.message();
        return false;
    }
    // NOTE: the write-ahead log goes with its database: a fresh file beside a stale log would
    // read the old pages back.
    for (const char* suffix : {"-wal", "-shm"}) {
        const std::filesystem::path part = WithSuffix(file_, suffix);
        if (std::filesystem::exists(part, ec)) {
            std::filesystem::rename(part, WithSuffix(target, suffix), ec);
            if (ec) {
                reason = "moving " + part.string() + ": " + ec.message();
                return false;
            }
        }
    }
    return true;
}

int SqlitePrefsStore::Fail(int result, std::string& reason) {
    if (reason.empty()) {
        reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    }
    lastResult_ = result;
    lastErrno_ = db_ ? sqlite3_system_errno(db_) : 0;
    Close();
    return result;
}

void SqlitePrefsStore::Close() {
    if (db_ == nullptr) {
        return;
    }
    for (sqlite3_stmt*& stmt : statements_) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    // Every statement is finalized by now, so the close completes here; the last connection
    // to close folds the write-ahead log into the database file.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

}  // namespace platform
