// The behaviour every PrefsStore shares, run against the SQLite backend and the test fake, so
// that tests written against the fake hold for the real store.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "backends/sqlite/SqlitePrefsStore.h"
#include "platform/PrefsStore.h"
#include "support/FakePrefsStore.h"
#include "support/TempFolder.h"

namespace {

// One store under test: the name labels its test runs, and make builds a new store, given a folder
// for a backend that keeps a file.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<platform::PrefsStore>(const test::TempFolder&)> make;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a parameter, where it
// would otherwise dump the struct's bytes.
void PrintTo(const Backend& backend, std::ostream* out) {
    *out << backend.name;
}

const Backend kBackends[] = {
    {"Sqlite",
     [](const test::TempFolder& folder) -> std::unique_ptr<platform::PrefsStore> {
         return std::make_unique<platform::SqlitePrefsStore>(folder / "prefs.sqlite3");
     }},
    {"Fake",
     [](const test::TempFolder&) -> std::unique_ptr<platform::PrefsStore> {
         return std::make_unique<test::FakePrefsStore>();
     }},
};

class PrefsStoreContract : public ::testing::TestWithParam<Backend> {
  protected:
    // Declared before the store, so the store is destroyed first, while the folder with its file
    // still exists.
    test::TempFolder folder;
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() can be used in
    // a member initializer.
    std::unique_ptr<platform::PrefsStore> store = GetParam().make(folder);
};

TEST_P(PrefsStoreContract, AbsentKeysReadTheirDefaults) {
    EXPECT_FALSE(store->HasKey("ADS_KEY"));
    EXPECT_EQ(store->GetInt("ADS_KEY"), 0);
    // Asking again with another default shows that the first get stored nothing.
    EXPECT_EQ(store->GetInt("ADS_KEY", 1), 1);
    EXPECT_EQ(store->GetString("name"), "");
    EXPECT_EQ(store->GetString("name", "fallback"), "fallback");
    // A get does not create the key.
    EXPECT_FALSE(store->HasKey("ADS_KEY"));
}

TEST_P(PrefsStoreContract, ASetIsVisibleAtOnceAndReplacesEitherKind) {
    store->SetInt("GameSession", 1);
    store->SetInt("GameSession", store->GetInt("GameSession") + 1);
    EXPECT_EQ(store->GetInt("GameSession"), 2);

    // A key holds one value of one kind: the text takes the number's place, so GetInt falls back
    // to its default of -1.
    store->SetString("GameSession", "two");
    EXPECT_EQ(store->GetString("GameSession"), "two");
    EXPECT_EQ(store->GetInt("GameSession", -1), -1);

    store->SetInt("GameSession", 3);
    EXPECT_EQ(store->GetInt("GameSession"), 3);
    EXPECT_EQ(store->GetString("GameSession", "none"), "none");
}

TEST_P(PrefsStoreContract, AKeyOfTheOtherKindReadsAsTheDefaultButExists) {
    store->SetInt("number", 5);
    store->SetString("text", "12");
    EXPECT_EQ(store->GetString("number", "d"), "d");
    // The text "12" is not converted to a number, although it would parse as one.
    EXPECT_EQ(store->GetInt("text", -1), -1);
    EXPECT_TRUE(store->HasKey("number"));
    EXPECT_TRUE(store->HasKey("text"));
}

TEST_P(PrefsStoreContract, DeleteRemovesEitherKindAndIgnoresAbsentKeys) {
    store->SetInt("number", 5);
    store->SetString("text", "x");
    store->DeleteKey("number");
    store->DeleteKey("text");
    store->DeleteKey("never-set");
    EXPECT_FALSE(store->HasKey("number"));
    EXPECT_FALSE(store->HasKey("text"));
    EXPECT_EQ(store->GetInt("number", 9), 9);
    EXPECT_EQ(store->GetString("text", "gone"), "gone");
    // A deleted key can be set again like a new one.
    store->SetInt("number", 6);
    EXPECT_EQ(store->GetInt("number"), 6);
}

INSTANTIATE_TEST_SUITE_P(Backends, PrefsStoreContract, ::testing::ValuesIn(kBackends),
                         [](const ::testing::TestParamInfo<Backend>& param) {
                             // The name becomes the suffix of each test's name, so it must be
                             // unique and made of characters GoogleTest accepts there.
                             return std::string(param.param.name);
                         });

// What the fake adds for other tests: the saved snapshot apart from the live values.
TEST(FakePrefsStore, TellsSetAndSavedFromSetWithoutSave) {
    test::FakePrefsStore store;
    // Seeding fills the live value and the saved snapshot together, so nothing is left unsaved.
    store.SeedInt("ADS_KEY", 1);
    EXPECT_EQ(store.GetInt("ADS_KEY"), 1);
    EXPECT_EQ(store.SavedInt("ADS_KEY"), 1);
    EXPECT_FALSE(store.HasUnsavedChanges());

    // From here the two sides differ: the live ADS_KEY is 0 while the snapshot still holds 1.
    store.SetInt("ADS_KEY", 0);
    store.SetInt("GameSession", 1);
    store.DeleteKey("never-set");
    // The default of 1 tells a stored 0 from a missing key.
    EXPECT_EQ(store.GetInt("ADS_KEY", 1), 0);
    EXPECT_EQ(store.SavedInt("ADS_KEY"), 1);
    EXPECT_FALSE(store.SavedHasKey("GameSession"));
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_EQ(store.SaveCount(), 0);

    store.Save();
    EXPECT_EQ(store.SaveCount(), 1);
    EXPECT_EQ(store.SavedInt("ADS_KEY"), 0);
    EXPECT_EQ(store.SavedInt("GameSession"), 1);
    EXPECT_FALSE(store.HasUnsavedChanges());

    // A crash loses what came after the last save, deletions included.
    store.SetInt("GameSession", 2);
    // Both keys return to the snapshot of the one save: GameSession goes from text back to 1, and
    // the deleted ADS_KEY is 0 again.
    store.DeleteKey("ADS_KEY");
    store.SetString("GameSession", "not saved either");
    store.DropUnsaved();
    EXPECT_EQ(store.GetInt("GameSession"), 1);
    EXPECT_EQ(store.GetInt("ADS_KEY", 1), 0);

    // An orderly quit keeps it, without counting as a save request.
    store.SetInt("GameSession", 2);
    store.QuitOrderly();
    EXPECT_EQ(store.SavedInt("GameSession"), 2);
    // The snapshot keeps the kind too: GameSession was last set as a number, so it has no saved
    // string.
    EXPECT_EQ(store.SavedString("GameSession"), std::nullopt);
    EXPECT_EQ(store.SaveCount(), 1);
}

}  // namespace
