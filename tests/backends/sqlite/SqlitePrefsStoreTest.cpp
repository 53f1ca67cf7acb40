#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backends/sqlite/SqlitePrefsStore.h"
#include "engine/Log.h"
#include "support/FaultVfs.h"
#include "support/TempFolder.h"

namespace {

using platform::SqlitePrefsStore;

// Collects the log's lines and keeps them off the console.
class LogCapture {
  public:
    LogCapture() {
        engine::Log::MessageReceived().Subscribe(listener_);
        engine::Log::SetConsoleEnabled(false);
    }
    ~LogCapture() {
        engine::Log::SetConsoleEnabled(true);
        engine::Log::MessageReceived().Unsubscribe(listener_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool Has(engine::LogType type, std::string_view part) const {
        for (const auto& [lineType, text] : lines_) {
            if (lineType == type && text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    int Count(engine::LogType type) const {
        int count = 0;
        for (const auto& line : lines_) {
            count += line.first == type ? 1 : 0;
        }
        return count;
    }

  private:
    std::vector<std::pair<engine::LogType, std::string>> lines_;
    engine::Log::Listener listener_ = engine::Log::Listener::Lambda(
        [this](const std::string& text, const std::string&, engine::LogType type) {
            lines_.emplace_back(type, text);
        });
};

// A plain connection to the store's file, as another program (the sqlite3 tool) opens it.
class RawDb {
  public:
    explicit RawDb(const std::filesystem::path& file, int flags = SQLITE_OPEN_READWRITE) {
        sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    }
    ~RawDb() { sqlite3_close_v2(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    int Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

    // Every row, each column as text and NULL as "NULL".
    std::vector<std::vector<std::string>> Query(const char* sql) {
        std::vector<std::vector<std::string>> rows;
        const int result = sqlite3_exec(
            db_, sql,
            [](void* out, int columns, char** values, char**) {
                std::vector<std::string> row;
                for (int i = 0; i < columns; ++i) {
                    row.emplace_back(values[i] ? values[i] : "NULL");
                }
                static_cast<std::vector<std::vector<std::string>>*>(out)->push_back(row);
                return 0;
            },
            &rows, nullptr);
        EXPECT_EQ(result, SQLITE_OK) << sql << ": " << sqlite3_errmsg(db_);
        return rows;
    }

  private:
    sqlite3* db_ = nullptr;
};

using Rows = std::vector<std::vector<std::string>>;

// Runs `body` in a child process that ends with _exit(the body's result) and never returns
// into the test framework. No store may be open in the parent while it forks.
template <class Body>
pid_t Spawn(Body body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 100;
        try {
            code = body();
        } catch (...) {
            code = 101;
        }
        _exit(code);
    }
    return pid;
}

// The child's exit code, or -signal when a signal ended it.
int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return INT_MIN;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class SqlitePrefsStoreTest : public ::testing::Test {
  protected:
    test::TempFolder folder;
    std::filesystem::path file = folder / SqlitePrefsStore::kFileName;
};

TEST_F(SqlitePrefsStoreTest, SavedValuesReachTheFileWholeAndReadBackExactly) {
    struct IntCase {
        std::string key;
        int value;
    };
    struct StringCase {
        std::string key;
        std::string value;
    };
    const IntCase ints[] = {
        {"CurrentLevel", 0}, {"ActualLevel", -1}, {"min", INT_MIN}, {"max", INT_MAX}, {"", 7}};
    const StringCase strings[] = {
        {"empty", ""},
        {"nul", std::string("a\0b", 3)},
        {"utf8",
         "\xC3\x9Cn\xC3\xAF"
         "code \xF0\x9F\x95\xB8"},
        {"quote'); DROP TABLE prefs; --", "it's \"quoted\""},
        {"long", std::string(100000, 'x')},
        {std::string("k\0ey", 4), "a key with a NUL"},
    };

    SqlitePrefsStore writer(file);
    ASSERT_TRUE(writer.IsOpen());
    for (const IntCase& c : ints) {
        writer.SetInt(c.key, c.value);
    }
    for (const StringCase& c : strings) {
        writer.SetString(c.key, c.value);
    }
    ASSERT_TRUE(writer.Commit());

    // A second store reads the file while the writer is still open: the Save alone wrote it.
    SqlitePrefsStore reader(file);
    for (const IntCase& c : ints) {
        EXPECT_TRUE(reader.HasKey(c.key)) << c.key;
        EXPECT_EQ(reader.GetInt(c.key, 12345), c.value) << c.key;
    }
    for (const StringCase& c : strings) {
        EXPECT_EQ(reader.GetString(c.key, "absent"), c.value) << c.key;
    }
    EXPECT_FALSE(reader.HasKey("k"));
}

TEST_F(SqlitePrefsStoreTest, ChangesWithoutSaveReachTheFileAtAnOrderlyQuit) {
    {
        SqlitePrefsStore store(file);
        store.SetInt("GameSession", 1);
        store.SetString("name", "first");
        store.SetInt("AppOpenSplash", 1);
        ASSERT_TRUE(store.Commit());
    }
    {
        SqlitePrefsStore store(file);
        store.SetInt("GameSession", store.GetInt("GameSession") + 1);
        store.SetString("name", "second");
        store.DeleteKey("AppOpenSplash");
    }
    SqlitePrefsStore store(file);
    EXPECT_EQ(store.GetInt("GameSession"), 2);
    EXPECT_EQ(store.GetString("name"), "second");
    EXPECT_FALSE(store.HasKey("AppOpenSplash"));
}

TEST_F(SqlitePrefsStoreTest, ChangesWithoutSaveAreLostWhenTheProcessDies) {
    const pid_t child = Spawn([&] {
        SqlitePrefsStore store(file);
        store.SetInt("ADS_KEY", 0);
        store.SetString("name", "saved");
        store.SetInt("CP_Menu", 0);
        if (!store.Commit()) {
            return 3;
        }
        store.SetInt("ADS_KEY", 1);
        store.SetString("name", "unsaved");
        store.SetInt("GameSession", 5);
        store.DeleteKey("CP_Menu");
        // Ends with the store still alive, so its destructor never runs, as in a crash.
        _exit(0);
    });
    ASSERT_EQ(Wait(child), 0);

    SqlitePrefsStore store(file);
    EXPECT_EQ(store.GetInt("ADS_KEY", 1), 0);
    EXPECT_EQ(store.GetString("name"), "saved");
    EXPECT_FALSE(store.HasKey("GameSession"));
    EXPECT_EQ(store.GetInt("CP_Menu", 1), 0);
}

// A child saves a counter in a tight loop, under several int keys and as a string in the same
// save, and reports each completed save through a pipe; it is killed at an arbitrary moment,
// often in the middle of a save. Each round starts from what the previous kill left.
TEST_F(SqlitePrefsStoreTest, AKillDuringSavesKeepsTheLastSaveWhole) {
    constexpr int kRounds = 6;
    constexpr int kSavesBeforeKill = 20;
    constexpr int kKillDelaysMicroseconds[kRounds] = {0, 70, 150, 300, 600, 1200};
    // More keys per save widen the window in which a save that is not one transaction would be
    // caught half-written.
    const std::string copies[] = {"copy 1", "copy 2", "copy 3"};
    int lastReported = 0;
    for (int round = 0; round < kRounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = Spawn([&] {
            close(fds[0]);
            SqlitePrefsStore store(file);
            if (!store.IsOpen()) {
                return 3;
            }
            const int start = store.GetInt("counter");
            for (int i = start + 1; i < start + 1000000; ++i) {
                store.SetInt("counter", i);
                for (const std::string& copy : copies) {
                    store.SetInt(copy, i);
                }
                store.SetString("counterText", std::to_string(i));
                if (!store.Commit()) {
                    return 4;
                }
                if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) {
                    return 5;
                }
            }
            return 6;
        });
        close(fds[1]);

        const int roundStart = lastReported;
        int value = 0;
        bool killed = false;
        ssize_t got = 0;
        while ((got = read(fds[0], &value, sizeof value)) != 0) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            ASSERT_EQ(got, static_cast<ssize_t>(sizeof value));
            EXPECT_EQ(value, lastReported + 1) << "round " << round;
            lastReported = value;
            if (!killed && value >= roundStart + kSavesBeforeKill) {
                // The report arrives just after a save; a short pause of its own length in each
                // round moves the kill to other points of the next save.
                usleep(static_cast<useconds_t>(kKillDelaysMicroseconds[round]));
                kill(child, SIGKILL);
                killed = true;
            }
        }
        close(fds[0]);
        ASSERT_EQ(Wait(child), -SIGKILL) << "round " << round;

        {
            RawDb raw(file);
            EXPECT_EQ(raw.Query("PRAGMA integrity_check"), (Rows{{"ok"}})) << "round " << round;
        }
        SqlitePrefsStore store(file);
        ASSERT_TRUE(store.IsOpen());
        const int counter = store.GetInt("counter", -1);
        // The save after the last report may have completed before the kill.
        EXPECT_GE(counter, lastReported) << "round " << round;
        EXPECT_LE(counter, lastReported + 1) << "round " << round;
        EXPECT_EQ(store.GetString("counterText"), std::to_string(counter)) << "round " << round;
        for (const std::string& copy : copies) {
            EXPECT_EQ(store.GetInt(copy, -1), counter) << copy << ", round " << round;
        }
        lastReported = counter;
    }
}

// Holds the file locked the way another program would, in SQLite's exclusive locking mode: no
// other connection can read it until this one closes.
class ExclusiveLock {
  public:
    explicit ExclusiveLock(const std::filesystem::path& file) : raw_(file) {
        ok_ = raw_.Exec("PRAGMA locking_mode = EXCLUSIVE") == SQLITE_OK &&
              raw_.Exec("BEGIN EXCLUSIVE") == SQLITE_OK && raw_.Exec("COMMIT") == SQLITE_OK;
    }
    bool Ok() const { return ok_; }

  private:
    RawDb raw_;
    bool ok_ = false;
};

TEST_F(SqlitePrefsStoreTest, AFileThatCannotBeOpenedIsNeverWrittenOverAndSaidSoOnce) {
    {
        SqlitePrefsStore earlier(file);
        earlier.SetInt("CurrentLevel", 180);
    }
    struct Case {
        const char* name;
        std::filesystem::path file;
        const char* expected;  // In the one error line.
    };
    std::ofstream(folder / "plain") << "a plain file where a folder should be";
    std::filesystem::create_directory(folder / "folder.sqlite3");
    const Case cases[] = {
        {"missing folder", folder / "missing" / "prefs.sqlite3", "cannot open"},
        {"parent is a file", folder / "plain" / "prefs.sqlite3", "cannot open"},
        {"a folder of that name", folder / "folder.sqlite3", "cannot open"},
        {"locked by another program", file, "locked"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> before = ReadFile(c.file);
        {
            ExclusiveLock lock(file);
            ASSERT_TRUE(lock.Ok());
            LogCapture log;
            {
                SqlitePrefsStore store(c.file, std::chrono::milliseconds(0),
                                       std::chrono::milliseconds(50));
                EXPECT_EQ(store.access(), SqlitePrefsStore::Access::MemoryOnly);
                EXPECT_TRUE(log.Has(engine::LogType::Error, c.file.string()));
                EXPECT_TRUE(log.Has(engine::LogType::Error, c.expected));
                // The run plays from the defaults, in memory.
                EXPECT_EQ(store.GetInt("CurrentLevel", -1), -1);
                store.SetInt("CurrentLevel", 3);
                EXPECT_EQ(store.GetInt("CurrentLevel"), 3);
                EXPECT_FALSE(store.Commit());
                store.SetInt("CurrentLevel", 4);
                EXPECT_FALSE(store.Commit());
            }
            EXPECT_EQ(log.Count(engine::LogType::Error), 1);
        }
        EXPECT_TRUE(ReadFile(c.file) == before);
        EXPECT_FALSE(std::filesystem::exists(c.file.string() + "-wal"));
    }
    // The level saved before is still there for the next run that can open the file.
    SqlitePrefsStore store(file);
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(store.GetInt("CurrentLevel"), 180);
}

// A valid database of `rows` rows whose page `page` (from 1) is overwritten with `garbage` from
// its page header on.
void WriteDamagedDatabase(const std::filesystem::path& file, int rows, int page,
                          const std::string& garbage) {
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(file.string() + suffix);
    }
    {
        RawDb raw(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_EQ(raw.Exec("PRAGMA page_size = 1024"), SQLITE_OK);
        ASSERT_EQ(raw.Exec("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL,"
                           " int_value INTEGER, text_value TEXT)"),
                  SQLITE_OK);
        ASSERT_EQ(raw.Exec("BEGIN"), SQLITE_OK);
        for (int i = 0; i < rows; ++i) {
            const std::string insert = "INSERT INTO prefs VALUES ('key " + std::to_string(i) +
                                       "', 'int', " + std::to_string(i) + ", NULL)";
            ASSERT_EQ(raw.Exec(insert.c_str()), SQLITE_OK);
        }
        ASSERT_EQ(raw.Exec("COMMIT"), SQLITE_OK);
    }
    std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
    // From the page's header on (page 1 starts with the file's header).
    out.seekp(static_cast<std::streamoff>(page - 1) * 1024 + (page == 1 ? 100 : 0));
    out << garbage;
}

TEST_F(SqlitePrefsStoreTest, ADamagedFileIsMovedAsideNumberedAndAFreshStoreSavesAgain) {
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const std::string noise(600, '\x5A');
    const Case cases[] = {
        {"not a database",
         [&] {
             std::ofstream(file, std::ios::binary)
                 << "These are not the bytes of a database, but a user's file all the same. "
                    "These are not the bytes of a database, but a user's file all the same.";
         }},
        // The header is sound; the table's pages are not.
        {"a damaged table page", [&] { WriteDamagedDatabase(file, 200, 3, noise); }},
        {"a damaged index page", [&] { WriteDamagedDatabase(file, 200, 5, noise); }},
    };
    // A copy of an earlier damage that is in the way of the first number.
    std::ofstream(file.string() + ".corrupt-1") << "kept from before";

    int number = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        const std::optional<std::string> damaged = ReadFile(file);
        ASSERT_TRUE(damaged);
        const std::filesystem::path aside = file.string() + ".corrupt-" + std::to_string(number);
        {
            LogCapture log;
            SqlitePrefsStore store(file);
            EXPECT_TRUE(store.IsOpen());
            EXPECT_EQ(log.Count(engine::LogType::Error), 1);
            EXPECT_TRUE(log.Has(engine::LogType::Error, aside.string()));
            EXPECT_FALSE(store.HasKey("key 1"));
            store.SetInt("CurrentLevel", number);
            EXPECT_TRUE(store.Commit());
        }
        // Moved, byte for byte; nothing deleted.
        EXPECT_TRUE(ReadFile(aside) == damaged);
        EXPECT_EQ(ReadFile(file.string() + ".corrupt-1"), "kept from before");
        SqlitePrefsStore next(file);
        EXPECT_TRUE(next.IsOpen());
        EXPECT_EQ(next.GetInt("CurrentLevel"), number);
        ++number;
    }
}

// Makes `path` read-only for this process, for root too (whom the mode bits do not stop): the
// write bits go and, for root, the file system's immutable flag is set. Undone when it goes.
class ReadOnlyPath {
  public:
    explicit ReadOnlyPath(std::filesystem::path path) : path_(std::move(path)) {
        std::error_code ec;
        perms_ = std::filesystem::status(path_, ec).permissions();
        std::filesystem::permissions(path_,
                                     std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_write |
                                         std::filesystem::perms::others_write,
                                     std::filesystem::perm_options::remove, ec);
        ok_ = !ec;
        if (ok_ && geteuid() == 0) {
            immutable_ = SetImmutable(true);
            ok_ = immutable_;
        }
    }
    ~ReadOnlyPath() {
        if (immutable_) {
            SetImmutable(false);
        }
        std::error_code ec;
        std::filesystem::permissions(path_, perms_, ec);
    }
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

    /// False when this file system cannot make the path read-only for this process.
    bool Ok() const { return ok_; }

  private:
    bool SetImmutable(bool on) {
        const int fd = open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        close(fd);
        return done;
    }

    std::filesystem::path path_;
    std::filesystem::perms perms_ = std::filesystem::perms::none;
    bool ok_ = false;
    bool immutable_ = false;
};

TEST_F(SqlitePrefsStoreTest, AReadOnlyFileIsReadAndItsLevelUsedButNothingIsWritten) {
    struct Case {
        const char* name;
        bool folderReadOnly;  // Else the file itself.
    };
    const Case cases[] = {{"read-only file", false}, {"read-only folder", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder data;
        const std::filesystem::path prefs = data / SqlitePrefsStore::kFileName;
        {
            SqlitePrefsStore earlier(prefs);
            earlier.SetInt("CurrentLevel", 42);
            earlier.SetString("name", "saved");
        }
        const std::optional<std::string> before = ReadFile(prefs);
        {
            ReadOnlyPath readOnly(c.folderReadOnly ? data.Path() : prefs);
            if (!readOnly.Ok()) {
                GTEST_SKIP() << "this file system cannot make a path read-only for this process";
            }
            LogCapture log;
            {
                SqlitePrefsStore store(prefs);
                EXPECT_EQ(store.access(), SqlitePrefsStore::Access::ReadOnly);
                EXPECT_EQ(store.GetInt("CurrentLevel"), 42);
                EXPECT_EQ(store.GetString("name"), "saved");
                store.SetInt("CurrentLevel", 43);
                EXPECT_EQ(store.GetInt("CurrentLevel"), 43);
                EXPECT_FALSE(store.Commit());
            }
            EXPECT_EQ(log.Count(engine::LogType::Error), 1);
            EXPECT_TRUE(log.Has(engine::LogType::Error, "not writable"));
            EXPECT_TRUE(log.Has(engine::LogType::Error, prefs.string()));
        }
        EXPECT_TRUE(ReadFile(prefs) == before);
        SqlitePrefsStore store(prefs);
        EXPECT_EQ(store.GetInt("CurrentLevel"), 42);
    }
}

TEST_F(SqlitePrefsStoreTest, ASaveWithNothingChangedLeavesTheFileUntouched) {
    SqlitePrefsStore store(file);
    store.SetInt("CurrentLevel", 5);
    store.SetString("name", "web");
    ASSERT_TRUE(store.Commit());
    RawDb reader(file);
    // The number changes whenever another connection has committed to the file.
    const Rows version = reader.Query("PRAGMA data_version");
    const auto walSize = std::filesystem::file_size(file.string() + "-wal");

    ASSERT_TRUE(store.Commit());
    store.SetInt("CurrentLevel", 5);
    store.SetString("name", "web");
    EXPECT_FALSE(store.HasPending());
    ASSERT_TRUE(store.Commit());
    store.Save();
    EXPECT_EQ(reader.Query("PRAGMA data_version"), version);
    EXPECT_EQ(std::filesystem::file_size(file.string() + "-wal"), walSize);

    store.SetInt("CurrentLevel", 6);
    EXPECT_TRUE(store.HasPending());
    ASSERT_TRUE(store.Commit());
    EXPECT_NE(reader.Query("PRAGMA data_version"), version);
    EXPECT_EQ(reader.Query("SELECT int_value FROM prefs WHERE key = 'CurrentLevel'"),
              (Rows{{"6"}}));
}

TEST_F(SqlitePrefsStoreTest, ASaveBlockedByAnotherWriterWritesNothingAndSucceedsLater) {
    SqlitePrefsStore store(file, std::chrono::milliseconds(0));
    store.SetInt("ADS_KEY", 1);
    ASSERT_TRUE(store.Commit());

    RawDb other(file);
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    store.SetInt("ADS_KEY", 0);
    store.SetString("name", "pending");
    {
        LogCapture log;
        EXPECT_FALSE(store.Commit());
        EXPECT_TRUE(log.Has(engine::LogType::Error, file.string()));
        EXPECT_TRUE(log.Has(engine::LogType::Error, "locked"));
    }
    EXPECT_EQ(store.GetInt("ADS_KEY"), 0);
    EXPECT_EQ(other.Query("SELECT key, int_value FROM prefs"), (Rows{{"ADS_KEY", "1"}}));
    {
        // The game saves every frame: a lock that lasts gives one line, not one a frame.
        LogCapture log;
        store.SetInt("GameSession", 2);
        EXPECT_FALSE(store.Commit());
        EXPECT_FALSE(store.Commit());
        EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    }
    ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);

    LogCapture log;
    EXPECT_TRUE(store.Commit());
    EXPECT_TRUE(log.Has(engine::LogType::Info, "saved again"));
    EXPECT_EQ(
        other.Query("SELECT key, int_value, text_value FROM prefs ORDER BY key"),
        (Rows{
            {"ADS_KEY", "0", "NULL"}, {"GameSession", "2", "NULL"}, {"name", "NULL", "pending"}}));
}

TEST_F(SqlitePrefsStoreTest, UnreadableRowsReadAsDefaultsAndADeleteRemovesThem) {
    {
        SqlitePrefsStore store(file);
        store.SetInt("good", 7);
    }
    const char* badKeys[] = {"too big", "words", "no number", "bytes"};
    {
        RawDb raw(file);
        ASSERT_EQ(raw.Exec("INSERT INTO prefs VALUES"
                           " ('too big', 'int', 4294967296, NULL),"
                           " ('words', 'int', 'seven', NULL),"
                           " ('no number', 'int', NULL, NULL),"
                           " ('bytes', 'string', NULL, x'00ff')"),
                  SQLITE_OK);
    }

    LogCapture log;
    SqlitePrefsStore store(file);
    ASSERT_TRUE(store.IsOpen());
    EXPECT_EQ(store.GetInt("good"), 7);
    for (const char* key : badKeys) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(store.HasKey(key));
        EXPECT_EQ(store.GetInt(key, 42), 42);
        EXPECT_EQ(store.GetString(key, "d"), "d");
        EXPECT_TRUE(log.Has(engine::LogType::Warning, "'" + std::string(key) + "'"));
    }
    EXPECT_EQ(log.Count(engine::LogType::Warning), 4);
    EXPECT_TRUE(log.Has(engine::LogType::Warning, file.string()));

    store.DeleteKey("too big");
    store.SetInt("words", 3);
    ASSERT_TRUE(store.Commit());
    RawDb raw(file);
    EXPECT_EQ(raw.Query("SELECT key FROM prefs WHERE key IN ('too big', 'words') ORDER BY key"),
              (Rows{{"words"}}));
}

TEST_F(SqlitePrefsStoreTest, TheFileIsOnePlainTableInWalMode) {
    {
        SqlitePrefsStore store(file);
        store.SetInt("GameSession", 3);
        store.SetString("name", "web");
        store.SetInt("gone", 1);
        ASSERT_TRUE(store.Commit());
        store.DeleteKey("gone");
    }
    RawDb raw(file);
    EXPECT_EQ(raw.Query("PRAGMA journal_mode"), (Rows{{"wal"}}));
    EXPECT_EQ(raw.Query("SELECT name FROM sqlite_schema WHERE type = 'table'"), (Rows{{"prefs"}}));
    EXPECT_EQ(raw.Query("SELECT key, kind, int_value, text_value FROM prefs ORDER BY key"),
              (Rows{{"GameSession", "int", "3", "NULL"}, {"name", "string", "NULL", "web"}}));
}

// A store saved by an earlier run: level 180, closed in order (no -wal, no -shm left).
void WriteEarlierRun(const std::filesystem::path& file) {
    SqlitePrefsStore earlier(file);
    earlier.SetInt("CurrentLevel", 180);
    earlier.SetString("name", "saved");
}

bool NoCopyAside(const std::filesystem::path& file) {
    return !std::filesystem::exists(file.string() + ".corrupt-1");
}

using Fault = test::FaultVfs::Fault;
using Op = test::FaultVfs::Op;
using FileKind = test::FaultVfs::File;

// A read of the disk that fails once, wherever it falls in the open (the header, the schema,
// a page of the quick check, a row of the load), costs nothing: the open is tried again and the
// file is neither moved nor given up.
TEST_F(SqlitePrefsStoreTest, OneFailedReadAtTheOpenIsTriedAgainAndTheProgressKept) {
    WriteEarlierRun(file);
    const std::optional<std::string> before = ReadFile(file);
    int reads = 0;
    {
        test::FaultVfs counter;
        SqlitePrefsStore store(file);
        reads = counter.Calls(Op::Read, FileKind::Database);
    }
    ASSERT_GT(reads, 1);
    for (int skip = 0; skip < reads; ++skip) {
        SCOPED_TRACE("reads before the failed one: " + std::to_string(skip));
        LogCapture log;
        test::FaultVfs faults;
        faults.Add({Op::Read, FileKind::Database, SQLITE_IOERR_READ, EIO, skip, 1});
        {
            SqlitePrefsStore store(file);
            EXPECT_EQ(faults.Injected(), 1);
            EXPECT_TRUE(store.IsOpen());
            EXPECT_EQ(store.GetInt("CurrentLevel"), 180);
            EXPECT_EQ(store.GetString("name"), "saved");
        }
        EXPECT_EQ(log.Count(engine::LogType::Error), 0);
        EXPECT_TRUE(NoCopyAside(file));
        EXPECT_TRUE(ReadFile(file) == before);
    }
}

// Reads that keep failing are no damage either: the run uses what it could read, says which
// way it goes on in one line, saves nothing, and leaves the file where it is for the next run.
TEST_F(SqlitePrefsStoreTest, ReadsThatKeepFailingLeaveTheFileWhereItIsAndSaveNothing) {
    struct Case {
        const char* name;
        Fault fault;
        SqlitePrefsStore::Access access;
        int level;             // As the run reads it.
        const char* expected;  // In the one error line.
    };
    const Case cases[] = {
        // Both writable opens fail; the read-only one that follows reads everything.
        {"the writable opens fail",
         {Op::Read, FileKind::Database, SQLITE_IOERR_READ, EIO, 0, 2},
         SqlitePrefsStore::Access::ReadOnly,
         180,
         "its saved values are used"},
        {"every read fails",
         {Op::Read, FileKind::Database, SQLITE_IOERR_READ, EIO, 0, -1},
         SqlitePrefsStore::Access::MemoryOnly,
         0,
         "cannot be read (I/O error"},
    };
    WriteEarlierRun(file);
    const std::optional<std::string> before = ReadFile(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        {
            test::FaultVfs faults;
            faults.Add(c.fault);
            SqlitePrefsStore store(file);
            EXPECT_EQ(store.access(), c.access);
            EXPECT_EQ(store.GetInt("CurrentLevel"), c.level);
            store.SetInt("CurrentLevel", c.level + 1);
            EXPECT_FALSE(store.Commit());
            EXPECT_EQ(store.SavedInt("CurrentLevel"),
                      c.level == 0 ? std::nullopt : std::optional<int>(c.level));
        }
        EXPECT_EQ(log.Count(engine::LogType::Error), 1);
        EXPECT_TRUE(log.Has(engine::LogType::Error, c.expected));
        EXPECT_TRUE(log.Has(engine::LogType::Error, "left where it is"));
        EXPECT_TRUE(NoCopyAside(file));
        EXPECT_TRUE(ReadFile(file) == before);
    }
    SqlitePrefsStore next(file);
    EXPECT_TRUE(next.IsOpen());
    EXPECT_EQ(next.GetInt("CurrentLevel"), 180);
}

// A full disk at the open (no room for the -shm file) reads the saved values, says "disk full",
// and saves as soon as there is room again; every save that failed until then is counted.
TEST_F(SqlitePrefsStoreTest, AFullDiskAtTheOpenReadsTheValuesAndSavesOnceThereIsRoom) {
    WriteEarlierRun(file);
    LogCapture log;
    test::FaultVfs faults;
    faults.Add({Op::ShmMap, FileKind::Any, SQLITE_IOERR_SHMSIZE, ENOSPC, 0, -1});
    SqlitePrefsStore store(file);
    EXPECT_EQ(store.access(), SqlitePrefsStore::Access::ReadOnly);
    EXPECT_EQ(store.GetInt("CurrentLevel"), 180);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "disk full"));
    EXPECT_FALSE(log.Has(engine::LogType::Error, "folder"));

    store.SetInt("CurrentLevel", 181);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(store.Commit());
    }
    EXPECT_EQ(store.FailedSaves(), 3);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1);

    faults.Clear();
    EXPECT_TRUE(store.Commit());
    EXPECT_TRUE(store.IsOpen());
    EXPECT_EQ(store.SavedInt("CurrentLevel"), 181);
    EXPECT_TRUE(log.Has(engine::LogType::Info, "after 3 failed saves"));
    RawDb raw(file);
    EXPECT_EQ(raw.Query("SELECT int_value FROM prefs WHERE key = 'CurrentLevel'"), (Rows{{"181"}}));
}

// The file read at a full disk's open may not be the file found once there is room (another
// program wrote it meanwhile): the run's changes are then not written over values it never saw.
TEST_F(SqlitePrefsStoreTest, AFileChangedWhileTheDiskWasFullIsNotWrittenOver) {
    WriteEarlierRun(file);
    LogCapture log;
    test::FaultVfs faults;
    faults.Add({Op::ShmMap, FileKind::Any, SQLITE_IOERR_SHMSIZE, ENOSPC, 0, -1});
    SqlitePrefsStore store(file);
    ASSERT_EQ(store.access(), SqlitePrefsStore::Access::ReadOnly);
    faults.Clear();
    {
        RawDb other(file);
        ASSERT_EQ(other.Exec("UPDATE prefs SET int_value = 200 WHERE key = 'CurrentLevel'"),
                  SQLITE_OK);
    }
    store.SetInt("CurrentLevel", 181);
    EXPECT_FALSE(store.Commit());
    EXPECT_FALSE(store.Commit());
    EXPECT_EQ(store.access(), SqlitePrefsStore::Access::ReadOnly);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "other values"));
    RawDb raw(file);
    EXPECT_EQ(raw.Query("SELECT int_value FROM prefs WHERE key = 'CurrentLevel'"), (Rows{{"200"}}));
}

// A full disk or a failing write during a save: the save is rolled back whole, the line names
// the cause, every later failure is counted, and the next success writes every change kept.
TEST_F(SqlitePrefsStoreTest, AFailedWriteOfASaveIsSaidWithItsCauseCountedAndTriedAgain) {
    struct Case {
        const char* name;
        Fault fault;
        const char* expected;
    };
    const Case cases[] = {
        {"no room in the WAL", {Op::Write, FileKind::Wal, SQLITE_FULL, ENOSPC, 0, -1}, "disk full"},
        {"an I/O error on the WAL",
         {Op::Write, FileKind::Wal, SQLITE_IOERR_WRITE, EIO, 0, -1},
         "disk I/O error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder data;
        const std::filesystem::path prefs = data / SqlitePrefsStore::kFileName;
        LogCapture log;
        test::FaultVfs faults;
        SqlitePrefsStore store(prefs);
        store.SetInt("CurrentLevel", 5);
        ASSERT_TRUE(store.Commit());

        faults.Add(c.fault);
        store.SetInt("CurrentLevel", 6);
        store.SetInt("ActualLevel", 6);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(store.Commit());
        }
        EXPECT_TRUE(store.SaveFailing());
        EXPECT_EQ(store.FailedSaves(), 4);
        EXPECT_EQ(store.SavedInt("CurrentLevel"), 5);
        EXPECT_EQ(log.Count(engine::LogType::Error), 1);
        EXPECT_TRUE(log.Has(engine::LogType::Error, c.expected));
        EXPECT_FALSE(log.Has(engine::LogType::Error, "not an error"));

        faults.Clear();
        EXPECT_TRUE(store.Commit());
        EXPECT_FALSE(store.SaveFailing());
        EXPECT_EQ(store.SavedInt("CurrentLevel"), 6);
        EXPECT_TRUE(log.Has(engine::LogType::Info, "after 4 failed saves"));
        RawDb raw(prefs);
        EXPECT_EQ(raw.Query("SELECT key, int_value FROM prefs ORDER BY key"),
                  (Rows{{"ActualLevel", "6"}, {"CurrentLevel", "6"}}));
    }
}

// Another program holds the write lock: a save gives up at once, without a single wait; only a
// flush (pause, quit) waits for it, a bounded time, and a second flush with nothing new does not
// wait again. Once the lock goes, the next save writes everything.
TEST_F(SqlitePrefsStoreTest, ASaveNeverWaitsForAnotherProgramsLockAndAFlushWaitsOnce) {
    test::FaultVfs faults;
    SqlitePrefsStore store(file, std::chrono::milliseconds(30));
    store.SetInt("CurrentLevel", 1);
    ASSERT_TRUE(store.Commit());

    RawDb other(file);
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), SQLITE_OK);
    LogCapture log;
    store.SetInt("CurrentLevel", 2);
    const int sleeps = faults.Sleeps();
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(store.Commit());
    }
    EXPECT_EQ(faults.Sleeps(), sleeps);
    EXPECT_TRUE(log.Has(engine::LogType::Error, "locked by another program"));

    EXPECT_FALSE(store.Flush());
    const int flushSleeps = faults.Sleeps();
    EXPECT_GT(flushSleeps, sleeps);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(faults.Sleeps(), flushSleeps);
    EXPECT_EQ(store.FailedSaves(), 7);

    ASSERT_EQ(other.Exec("ROLLBACK"), SQLITE_OK);
    EXPECT_TRUE(store.Commit());
    EXPECT_EQ(other.Query("SELECT int_value FROM prefs WHERE key = 'CurrentLevel'"), (Rows{{"2"}}));
}

// A prefs table of another shape belongs to someone else: its values are used where they can
// be read, and the file is left exactly as it was, in its own journal mode.
TEST_F(SqlitePrefsStoreTest, AForeignPrefsTableIsReadButTheFileLeftAsItIs) {
    struct Case {
        const char* name;
        const char* schema;
        SqlitePrefsStore::Access access;
        int level;
    };
    const Case cases[] = {
        {"no primary key",
         "CREATE TABLE prefs (key TEXT, kind TEXT, int_value INTEGER, text_value TEXT);"
         "INSERT INTO prefs VALUES ('CurrentLevel', 'int', 7, NULL)",
         SqlitePrefsStore::Access::ReadOnly, 7},
        {"other columns",
         "CREATE TABLE prefs (name TEXT PRIMARY KEY, value);"
         "INSERT INTO prefs VALUES ('CurrentLevel', 7)",
         SqlitePrefsStore::Access::MemoryOnly, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder data;
        const std::filesystem::path prefs = data / SqlitePrefsStore::kFileName;
        {
            RawDb raw(prefs, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            ASSERT_EQ(raw.Exec(c.schema), SQLITE_OK);
        }
        const std::optional<std::string> before = ReadFile(prefs);
        LogCapture log;
        {
            SqlitePrefsStore store(prefs);
            EXPECT_EQ(store.access(), c.access);
            EXPECT_EQ(store.GetInt("CurrentLevel"), c.level);
            store.SetInt("CurrentLevel", c.level + 1);
            EXPECT_FALSE(store.Commit());
        }
        EXPECT_EQ(log.Count(engine::LogType::Error), 1);
        EXPECT_TRUE(log.Has(engine::LogType::Error, "prefs table"));
        EXPECT_FALSE(log.Has(engine::LogType::Error, "not an error"));
        EXPECT_TRUE(ReadFile(prefs) == before);
        EXPECT_FALSE(std::filesystem::exists(prefs.string() + "-wal"));
        RawDb raw(prefs);
        EXPECT_EQ(raw.Query("PRAGMA journal_mode"), (Rows{{"delete"}}));
    }
}

// A level counter that an outside edit left unreadable (text where the number goes) is said
// once; the run plays on from the default, saves its other keys, and never writes its own
// counter over the file's.
TEST_F(SqlitePrefsStoreTest, AnUnreadableLevelIsSaidOnceAndNeverWrittenOver) {
    {
        SqlitePrefsStore store(file);
        store.SetInt("ActualLevel", 3);
    }
    {
        RawDb raw(file);
        ASSERT_EQ(raw.Exec("INSERT INTO prefs VALUES ('CurrentLevel', 'int', 'level 12', NULL)"),
                  SQLITE_OK);
    }
    LogCapture log;
    {
        SqlitePrefsStore store(file);
        ASSERT_TRUE(store.IsOpen());
        EXPECT_EQ(store.GetInt("CurrentLevel"), 0);
        for (int level = 1; level <= 3; ++level) {
            store.SetInt("CurrentLevel", level);
            store.SetInt("ActualLevel", level + 3);
            // Every change that may be written is.
            EXPECT_TRUE(store.Commit());
            EXPECT_EQ(store.GetInt("CurrentLevel"), level);
        }
        EXPECT_TRUE(store.HasPending());
        EXPECT_FALSE(store.SaveFailing());
        EXPECT_EQ(store.SavedInt("CurrentLevel"), std::nullopt);
        EXPECT_EQ(store.SavedInt("ActualLevel"), 6);
    }
    EXPECT_EQ(log.Count(engine::LogType::Warning), 1);
    EXPECT_TRUE(log.Has(engine::LogType::Warning, "'CurrentLevel'"));
    EXPECT_EQ(log.Count(engine::LogType::Error), 0);
    RawDb raw(file);
    EXPECT_EQ(raw.Query("SELECT key, int_value FROM prefs ORDER BY key"),
              (Rows{{"ActualLevel", "6"}, {"CurrentLevel", "level 12"}}));
}

}  // namespace
