/*
 * Writes analytics events into a new SQLite database, one row per event plus one per parameter.
 * All work goes to a ".part" file beside the target: the constructor creates its tables and
 * prepares the inserts, `Add` fills it in batched transactions, and `Finish` adds the indexes and
 * renames it to the final name. Without a successful `Finish`, the destructor deletes the partial
 * file.
 */
#include "backends/sqlite/SqliteEventTable.h"

#include <sqlite3.h>

#include <cmath>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace platform {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE events ("
    " event_id INTEGER PRIMARY KEY,"
    " event_date TEXT NOT NULL,"
    " event_timestamp INTEGER NOT NULL,"
    " event_name TEXT NOT NULL,"
    " event_params TEXT NOT NULL,"
    " user_pseudo_id TEXT NOT NULL,"
    " platform TEXT NOT NULL,"
    " app_version TEXT NOT NULL,"
    " device_category TEXT NOT NULL,"
    " device_model TEXT NOT NULL,"
    " country TEXT NOT NULL);"
    "CREATE TABLE event_params ("
    " event_id INTEGER NOT NULL REFERENCES events (event_id),"
    " key TEXT NOT NULL,"
    " string_value TEXT,"
    " int_value INTEGER,"
    " double_value REAL);";
// Built by `Finish` once all rows are in, so that the inserts do not have to maintain them.
constexpr const char* kIndexes =
    "CREATE INDEX events_by_name ON events (event_name);"
    "CREATE INDEX event_params_by_event ON event_params (event_id, key);";
constexpr const char* kInsertEvent =
    "INSERT INTO events (event_id, event_date, event_timestamp, event_name, event_params,"
    " user_pseudo_id, platform, app_version, device_category, device_model, country)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
constexpr const char* kInsertParam =
    "INSERT INTO event_params (event_id, key, string_value, int_value, double_value)"
    " VALUES (?1, ?2, ?3, ?4, ?5)";

// The text is copied by SQLite only when the statement needs it past the step: each bound
// view outlives the step and the reset that follows it.
void BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    sqlite3_bind_text64(stmt, index, text.data(), text.size(), nullptr, SQLITE_UTF8);
}

}  // namespace

SqliteEventTable::SqliteEventTable(std::filesystem::path file, int batchRows)
    : file_(std::move(file)), batchRows_(batchRows > 0 ? batchRows : 1) {
    part_ = file_;
    part_ += ".part";
    std::error_code ec;
    // A leftover partial file must go first: it could already hold the tables, and `CREATE TABLE`
    // would then fail.
    std::filesystem::remove(part_, ec);
    try {
        Open();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the handle and
        // the file are released here.
        Close();
        std::filesystem::remove(part_, ec);
        throw;
    }
}

void SqliteEventTable::Open() {
    if (sqlite3_open_v2(part_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        Fail("open");
    }
    // With no journal and no syncing, a crash can leave the partial file damaged. The target is
    // not touched before the rename in `Finish`.
    Exec("PRAGMA journal_mode = OFF");
    Exec("PRAGMA synchronous = OFF");
    Exec(kSchema);
    // Needs the tables from `kSchema`, since SQLite resolves table names when it prepares a
    // statement.
    if (sqlite3_prepare_v3(db_, kInsertEvent, -1, SQLITE_PREPARE_PERSISTENT, &insertEvent_,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, kInsertParam, -1, SQLITE_PREPARE_PERSISTENT, &insertParam_,
                           nullptr) != SQLITE_OK) {
        Fail("prepare the inserts of");
    }
}

SqliteEventTable::~SqliteEventTable() {
    Close();
    if (!part_.empty()) {
        std::error_code ec;
        std::filesystem::remove(part_, ec);
    }
}

void SqliteEventTable::Close() {
    // Statements go before the connection, because `sqlite3_close` refuses to close while any is
    // left. Finalizing or closing null does nothing, so `Close` may be called repeatedly.
    sqlite3_finalize(insertEvent_);
    sqlite3_finalize(insertParam_);
    insertEvent_ = nullptr;
    insertParam_ = nullptr;
    sqlite3_close(db_);
    db_ = nullptr;
}

void SqliteEventTable::Fail(const std::string& doing) {
    // SQLite leaves the handle null when it cannot allocate the connection, and there is then no
    // message to ask for.
    const std::string reason = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
    throw std::runtime_error("cannot " + doing + " " + part_.string() + ": " + reason);
}

void SqliteEventTable::Exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        Fail("write");
    }
}

void SqliteEventTable::Step(sqlite3_stmt* stmt) {
    const int result = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    // Bindings survive a reset. Without this, the text of one parameter would stay in
    // `string_value` of the next row, even if that one holds a number.
    sqlite3_clear_bindings(stmt);
    if (result != SQLITE_DONE) {
        Fail("write");
    }
}

void SqliteEventTable::Add(const Row& row) {
    // Opens a transaction only when a row arrives, so no empty one is left for `Finish`.
    if (!inBatch_) {
        Exec("BEGIN");
        inBatch_ = true;
    }
    // Written to both tables, this id ties the parameter rows to their event.
    const std::int64_t id = ++rows_;
    sqlite3_bind_int64(insertEvent_, 1, id);
    BindText(insertEvent_, 2, row.date);
    sqlite3_bind_int64(insertEvent_, 3, row.timestampUs);
    BindText(insertEvent_, 4, row.name);
    BindText(insertEvent_, 5, row.paramsJson);
    BindText(insertEvent_, 6, row.userPseudoId);
    BindText(insertEvent_, 7, row.platform);
    BindText(insertEvent_, 8, row.appVersion);
    BindText(insertEvent_, 9, row.deviceCategory);
    BindText(insertEvent_, 10, row.deviceModel);
    BindText(insertEvent_, 11, row.country);
    Step(insertEvent_);
    if (row.parameters != nullptr) {
        for (const AnalyticsParameter& p : *row.parameters) {
            sqlite3_bind_int64(insertParam_, 1, id);
            BindText(insertParam_, 2, p.name);
            // The value columns not bound stay NULL.
            if (const auto* text = std::get_if<std::string>(&p.value)) {
                BindText(insertParam_, 3, *text);
            } else if (const auto* whole = std::get_if<std::int64_t>(&p.value)) {
                sqlite3_bind_int64(insertParam_, 4, *whole);
            } else if (const double number = std::get<double>(p.value); std::isfinite(number)) {
                // NaN and infinity are not bound: their row keeps the key, with all three value
                // columns NULL.
                sqlite3_bind_double(insertParam_, 5, number);
            }
            Step(insertParam_);
        }
    }
    // Counts events, not parameter rows. With a batch of 100, the 100th event commits together
    // with its parameters, and the 101st begins a new transaction.
    if (rows_ % batchRows_ == 0) {
        Exec("COMMIT");
        inBatch_ = false;
    }
}

void SqliteEventTable::Finish() {
    if (inBatch_) {
        Exec("COMMIT");
        inBatch_ = false;
    }
    // The order matters: indexes need the open connection, and the file is closed before it is
    // moved. `Finish` is therefore the last call, as no statements remain for another `Add`.
    Exec(kIndexes);
    Close();
    std::error_code ec;
    std::filesystem::rename(part_, file_, ec);
    if (ec) {
        // `part_` is still set here, so the destructor removes the file that could not be moved.
        throw std::runtime_error("cannot move " + part_.string() + " to " + file_.string() + ": " +
                                 ec.message());
    }
    // An empty path tells the destructor that there is nothing left to delete.
    part_.clear();
}

}  // namespace platform
