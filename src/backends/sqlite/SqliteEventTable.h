#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AnalyticsService.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

/// A SQLite file of analytics events, written once, readable with the `sqlite3` tool:
///
///     events(event_id INTEGER PRIMARY KEY, event_date TEXT, event_timestamp INTEGER,
///            event_name TEXT, event_params TEXT, user_pseudo_id TEXT, platform TEXT,
///            app_version TEXT, device_category TEXT, device_model TEXT, country TEXT)
///     event_params(event_id INTEGER, key TEXT, string_value TEXT, int_value INTEGER,
///                  double_value REAL)
///
/// event_id counts the events from 1 in the order they are added; event_params holds one row
/// per parameter, in the event's order, with the one value column of its type set and the
/// others NULL (a double that is not finite is NULL too). The rows go in through prepared
/// statements, `batchRows` events to a transaction; indexes on the event names and on the
/// parameters' events are made by Finish. The file is written at `file` + ".part" and renamed
/// to `file` by Finish, so a failed export leaves no half-written database under the name; the
/// journal is off while it is written (nobody else reads it before Finish). Every failure throws
/// std::runtime_error with SQLite's message. One thread.
class SqliteEventTable {
  public:
    /// The columns of one event; the views need only last through Add.
    struct Row {
        std::string_view date;
        std::int64_t timestampUs = 0;
        std::string_view name;
        /// The parameters as the JSON text of the event_params column.
        std::string_view paramsJson;
        const std::vector<AnalyticsParameter>* parameters = nullptr;
        std::string_view userPseudoId;
        std::string_view platform;
        std::string_view appVersion;
        std::string_view deviceCategory;
        std::string_view deviceModel;
        std::string_view country;
    };

    /// Replaces whatever `file` + ".part" holds with the empty tables.
    explicit SqliteEventTable(std::filesystem::path file, int batchRows = 20'000);
    ~SqliteEventTable();
    SqliteEventTable(const SqliteEventTable&) = delete;
    SqliteEventTable& operator=(const SqliteEventTable&) = delete;

    void Add(const Row& row);
    /// Commits, indexes, closes and moves the file to its name (replacing one there).
    void Finish();

    std::int64_t rows() const { return rows_; }

  private:
    void Open();
    void Exec(const char* sql);
    void Step(sqlite3_stmt* stmt);
    [[noreturn]] void Fail(const std::string& doing);
    void Close();

    std::filesystem::path file_;
    std::filesystem::path part_;
    int batchRows_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insertEvent_ = nullptr;
    sqlite3_stmt* insertParam_ = nullptr;
    std::int64_t rows_ = 0;
    bool inBatch_ = false;
};

}  // namespace platform
