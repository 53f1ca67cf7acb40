#pragma once

#include <sqlite3.h>

#include <filesystem>

namespace test {

/// A connection of another program that holds a SQLite file's write lock (as `sqlite3` does
/// inside BEGIN IMMEDIATE) until it is released or destroyed.
class SqliteWriteLock {
  public:
    explicit SqliteWriteLock(const std::filesystem::path& file) {
        ok_ = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~SqliteWriteLock() { Release(); }
    SqliteWriteLock(const SqliteWriteLock&) = delete;
    SqliteWriteLock& operator=(const SqliteWriteLock&) = delete;

    /// The lock was taken.
    bool Ok() const { return ok_; }
    void Release() {
        if (db_ != nullptr) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
    }

  private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

}  // namespace test
