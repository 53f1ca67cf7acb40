#include "app/PrefsFrameSaver.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "backends/sqlite/SqlitePrefsStore.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "support/EngineFixture.h"
#include "support/SqliteWriteLock.h"
#include "support/TempFolder.h"

namespace {

// Runs the test's hooks at its lifecycle moments.
class Hooks : public engine::Component {
  public:
    // An empty function is skipped, so a test sets just the hooks it needs. They are looked up at
    // each call and can be assigned later, even from within another hook.
    std::function<void()> onUpdate;
    std::function<void()> onDestroy;
    std::function<void(bool)> onPause;

  protected:
    void Update() override {
        if (onUpdate) {
            onUpdate();
        }
    }
    void OnDestroy() override {
        if (onDestroy) {
            onDestroy();
        }
    }
    void OnApplicationPause(bool paused) override {
        if (onPause) {
            onPause(paused);
        }
    }
};

// A connection of its own to the store's file, as another process reads it.
class Reader {
  public:
    // A read-only open does not create a missing file, so the store must have saved once before a
    // Reader is built.
    explicit Reader(const std::filesystem::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    }
    ~Reader() { sqlite3_close_v2(db_); }
    // A copy would hold the same handle, and the destructors would close it twice.
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Gives nullopt when the key has no row, which is distinct from a stored 0. Finalizing the
    // statement ends its read, so the connection keeps no lock between calls and the next call
    // sees newer commits.
    std::optional<int> Int(const std::string& key) {
        std::optional<int> value;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, "SELECT int_value FROM prefs WHERE key = ?1", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            value = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
        return value;
    }
    // Changes whenever another connection has committed to the file since the last call.
    int DataVersion() {
        // The number means something only when compared with an earlier one from this same
        // connection. -1 stands for a failed query.
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db_, "PRAGMA data_version", -1, &stmt, nullptr);
        const int version = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return version;
    }

  private:
    sqlite3* db_ = nullptr;
};

class PrefsFrameSaverTest : public testing_support::EngineFixture {
  protected:
    PrefsFrameSaverTest() {
        engine().services().Set<platform::PrefsStore>(&prefs_);
        engine().AddFrameListener(&saver_);
        // The file exists, with its table, before the reader opens it.
        prefs_.SetInt("GameSession", 1);
        prefs_.Save();
    }
    void TearDown() override {
        EngineFixture::TearDown();
        // The saver is a member of this class and is destroyed before the base class, so the
        // engine must let go of its pointer while the saver still exists.
        engine().RemoveFrameListener(&saver_);
    }

    Hooks& AddHooks(const char* name) { return engine().CreateObject(name).AddComponent<Hooks>(); }

    // The order of these members matters: the path is built from the folder, the store opens the
    // path, and the saver takes the store.
    test::TempFolder folder_;
    std::filesystem::path file_ = folder_ / platform::SqlitePrefsStore::kFileName;
    platform::SqlitePrefsStore prefs_{file_, std::chrono::milliseconds(0)};
    app::PrefsFrameSaver saver_{prefs_};
};

enum class Moment { Update, OnDestroy, AfterRelease, BetweenFrames, Pause };

struct MomentCase {
    const char* name;
    Moment moment;
};

class PrefsFrameSaverMomentTest : public PrefsFrameSaverTest,
                                  public ::testing::WithParamInterface<MomentCase> {};

// Whatever part of a frame sets the counters, they are in the file, together, once that frame
// is over: a kill after it loses nothing of it.
TEST_P(PrefsFrameSaverMomentTest, ChangesAreInTheFileWhenTheirFrameEnds) {
    // Both counters are set in one go, so finding one of them without the other in the file would
    // show a frame that was saved by halves.
    const Moment moment = GetParam().moment;
    auto setCounters = [this] {
        prefs_.SetInt("CurrentLevel", 7);
        prefs_.SetInt("ActualLevel", 2);
    };
    // Armed just for the frame under observation and cleared on first use. The warm-up frames
    // therefore change nothing, and the counters are set in one known frame.
    bool act = false;
    Hooks& hooks = AddHooks("hooks");
    engine::GameObject& doomed = engine().CreateObject("doomed");
    Hooks& doomedHooks = doomed.AddComponent<Hooks>();
    hooks.onUpdate = [&] {
        if (!act) {
            return;
        }
        act = false;
        switch (moment) {
            case Moment::Update:
                setCounters();
                break;
            case Moment::OnDestroy:
                // Installed only in this case, so that in the others the destruction of the object
                // at teardown sets nothing. Destroy is called in Update, and the hook has to run
                // and be saved within the same frame.
                doomedHooks.onDestroy = setCounters;
                engine().Destroy(doomed);
                break;
            case Moment::AfterRelease:
                engine().AfterRelease(setCounters);
                break;
            // BetweenFrames and Pause act outside Update and are handled further down.
            default:
                break;
        }
    };
    hooks.onPause = [&](bool paused) {
        if (paused && moment == Moment::Pause) {
            setCounters();
        }
    };
    Frames(3);
    Reader reader(file_);
    // Shows that the reader works and that the level has no row yet, so a 7 found later can come
    // only from the moment being tested.
    ASSERT_EQ(reader.Int("GameSession"), 1);
    EXPECT_EQ(reader.Int("CurrentLevel"), std::nullopt);

    if (moment == Moment::Pause) {
        // The app may be ended while paused, without another frame.
        engine().SetApplicationPaused(true);
    } else if (moment == Moment::BetweenFrames) {
        // No frame is running at this point, so the next one has to save a change that it did not
        // make itself.
        setCounters();
        Frame();
    } else {
        act = true;
        Frame();
    }
    EXPECT_EQ(reader.Int("CurrentLevel"), 7);
    EXPECT_EQ(reader.Int("ActualLevel"), 2);
    EXPECT_FALSE(prefs_.HasPending());
}

INSTANTIATE_TEST_SUITE_P(Moments, PrefsFrameSaverMomentTest,
                         ::testing::Values(MomentCase{"Update", Moment::Update},
                                           MomentCase{"OnDestroy", Moment::OnDestroy},
                                           MomentCase{"AfterRelease", Moment::AfterRelease},
                                           MomentCase{"BetweenFrames", Moment::BetweenFrames},
                                           MomentCase{"Pause", Moment::Pause}),
                         [](const ::testing::TestParamInfo<MomentCase>& p) {
                             // GoogleTest puts this text into the test's name, so the case names
                             // must be unique and made of letters, digits or underscores.
                             return std::string(p.param.name);
                         });

TEST_F(PrefsFrameSaverTest, FramesThatChangeNothingWriteNothing) {
    int level = 3;
    Hooks& hooks = AddHooks("hooks");
    // Sets the counter every frame, mostly to the value it holds already.
    hooks.onUpdate = [&] { prefs_.SetInt("CurrentLevel", level); };
    Frame();
    Reader reader(file_);
    ASSERT_EQ(reader.Int("CurrentLevel"), 3);
    const int version = reader.DataVersion();

    // Twenty frames set CurrentLevel to the 3 it already holds, and a pause and a resume follow.
    // An unchanged data version means that none of this reached the file as a commit.
    Frames(20);
    engine().SetApplicationPaused(true);
    engine().SetApplicationPaused(false);
    EXPECT_EQ(reader.DataVersion(), version);

    level = 4;
    Frame();
    // Also proves that the version does move on a real change; without this, the equality above
    // could hold for a probe that notices nothing.
    EXPECT_NE(reader.DataVersion(), version);
    EXPECT_EQ(reader.Int("CurrentLevel"), 4);
}

using WriteLock = test::SqliteWriteLock;

// A save that cannot take the lock is not tried twice a frame for as long as the lock lasts:
// the tries space out, up to kMaxRetryFrames apart, and the first one after the lock goes saves.
TEST_F(PrefsFrameSaverTest, SavesBlockedByALockSpaceOutAndSaveOnceItGoes) {
    WriteLock lock(file_);
    ASSERT_TRUE(lock.Ok());
    prefs_.SetInt("CurrentLevel", 7);
    constexpr int kFrames = 300;
    Frames(kFrames);
    EXPECT_TRUE(prefs_.HasPending());
    // 1 + 2 + 4 + ... + 64 frames, then one try every 64 frames.
    EXPECT_GE(prefs_.FailedSaves(), 5);
    EXPECT_LE(prefs_.FailedSaves(), 12);

    lock.Release();
    Frames(app::PrefsFrameSaver::kMaxRetryFrames + 1);
    Reader reader(file_);
    EXPECT_EQ(reader.Int("CurrentLevel"), 7);
    EXPECT_FALSE(prefs_.HasPending());

    // Saved again: the next change goes to the file in its own frame.
    prefs_.SetInt("CurrentLevel", 8);
    Frame();
    EXPECT_EQ(reader.Int("CurrentLevel"), 8);
}

// A pause does not wait for the next try: it flushes at once.
TEST_F(PrefsFrameSaverTest, APauseFlushesASaveThatIsWaitingForItsNextTry) {
    WriteLock lock(file_);
    ASSERT_TRUE(lock.Ok());
    prefs_.SetInt("CurrentLevel", 7);
    Frames(40);
    lock.Release();
    engine().SetApplicationPaused(true);
    Reader reader(file_);
    EXPECT_EQ(reader.Int("CurrentLevel"), 7);
}

}  // namespace
