/*
 * Checks how the data folder is chosen from an override, XDG_DATA_HOME and HOME, and how it is
 * created. The tests change the environment of the whole process, so the fixture saves both
 * variables when it is built and puts them back when it goes. One test covers the choice, one the
 * error when there is nothing to choose from, and one the creation of the folder with its
 * failures.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/DataDir.h"
#include "support/TempFolder.h"

namespace {

// Sets HOME and XDG_DATA_HOME for one test and puts the originals back afterwards.
class DataDirTest : public ::testing::Test {
  protected:
    ~DataDirTest() override {
        Put("HOME", savedHome_);
        Put("XDG_DATA_HOME", savedXdg_);
    }

    // Null unsets the variable.
    static void Put(const char* name, const std::optional<std::string>& value) {
        if (value) {
            // The 1 makes `setenv` replace a value that is already there; with 0 the old one would
            // stay.
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    static std::optional<std::string> Get(const char* name) {
        const char* value = getenv(name);
        // Keeps an unset variable apart from an empty one, and copies the text, since a later
        // `setenv` may make the pointer invalid.
        return value ? std::optional<std::string>(value) : std::nullopt;
    }

  private:
    // Read while the fixture is being built, before a test body can change the variables.
    std::optional<std::string> savedHome_ = Get("HOME");
    std::optional<std::string> savedXdg_ = Get("XDG_DATA_HOME");
};

TEST_F(DataDirTest, ResolvesTheOverrideThenXdgDataHomeThenHome) {
    struct Case {
        const char* name;
        // Null means that the variable is unset and "" that it is set but empty; both must lead to
        // the same choice. An empty `overrideDir` stands for no override.
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::filesystem::path overrideDir;
        std::filesystem::path expected;
    };
    const std::filesystem::path cwd = std::filesystem::current_path();
    // "webgrab" is added to a folder that comes from a variable, but an override is taken as it
    // is. A relative override is resolved against the current folder and tidied, so "rel/../dir"
    // becomes `cwd / "dir"`.
    const Case cases[] = {
        {"xdg wins over home", "/xdg/data", "/home/u", {}, "/xdg/data/webgrab"},
        {"no xdg", std::nullopt, "/home/u", {}, "/home/u/.local/share/webgrab"},
        {"empty xdg is unset", "", "/home/u", {}, "/home/u/.local/share/webgrab"},
        {"relative xdg is ignored", "rel/data", "/home/u", {}, "/home/u/.local/share/webgrab"},
        {"xdg without home", "/xdg/data", std::nullopt, {}, "/xdg/data/webgrab"},
        {"override wins", "/xdg/data", "/home/u", "/chosen/dir", "/chosen/dir"},
        {"override without any variable", std::nullopt, std::nullopt, "/chosen/dir", "/chosen/dir"},
        {"relative override", "/xdg/data", "/home/u", "rel/../dir", cwd / "dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put("XDG_DATA_HOME", c.xdg);
        Put("HOME", c.home);
        EXPECT_EQ(app::ResolveDataDir(c.overrideDir), c.expected);
    }
}

TEST_F(DataDirTest, WithoutHomeOrXdgDataHomeTheErrorNamesTheFix) {
    // Unset, empty and relative values are all passed over, and without HOME there is nothing left
    // to fall back on.
    const std::optional<std::string> unusable[] = {std::nullopt, "", "relative"};
    for (const auto& xdg : unusable) {
        Put("XDG_DATA_HOME", xdg);
        Put("HOME", std::nullopt);
        try {
            app::ResolveDataDir();
            // Reached only if nothing was thrown. It records the failure without stopping, so the
            // remaining values are still tried.
            ADD_FAILURE() << "no folder, yet no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("--data-dir"), std::string::npos)
                << error.what();
        }
    }
}

TEST_F(DataDirTest, PrepareCreatesTheFolderOrSaysWhichOneFailed) {
    test::TempFolder temp;
    // Neither "deep" nor "data" exists yet, so the whole chain of folders has to be created.
    Put("XDG_DATA_HOME", (temp / "deep" / "data").string());
    const std::filesystem::path expected = temp / "deep" / "data" / "webgrab";
    EXPECT_EQ(app::PrepareDataDir(), expected);
    EXPECT_TRUE(std::filesystem::is_directory(expected));
    // An existing folder is fine.
    EXPECT_EQ(app::PrepareDataDir(), expected);

    // A regular file blocks the path in two ways: as the wanted folder itself and as a parent of
    // it.
    std::ofstream(temp / "file") << "in the way";
    struct Case {
        const char* name;
        std::filesystem::path overrideDir;
    };
    const Case failures[] = {
        {"a file is in the way", temp / "file"},
        {"a parent is a file", temp / "file" / "data"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.name);
        try {
            app::PrepareDataDir(c.overrideDir);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            // The message must name the folder that was asked for as well as the option that
            // chooses another.
            EXPECT_NE(message.find(c.overrideDir.string()), std::string::npos) << message;
            EXPECT_NE(message.find("--data-dir"), std::string::npos) << message;
        }
    }
}

}  // namespace
