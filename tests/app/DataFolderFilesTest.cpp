/*
 * Checks that the files a run reads can be collected from a data folder and written into another
 * unchanged, and that a path leading out of the folder is refused. The first test fills a folder,
 * collects it, then writes the result to a fresh one and collects again, so both directions are
 * checked against each other.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/DataFolderFiles.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before anything reads it.
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(DataFolderFilesTest, WhatARunReadsIsTakenWithItsBytesAndWhatItOnlyWritesIsLeftOut) {
    test::TempFolder data;
    // The explicit length keeps the bytes after the embedded null: 6 letters + 3 bytes = 9.
    const std::string binary("SQLite\0\xff\x01", 9);
    Write(data / "prefs.sqlite3", binary);
    Write(data / "sim-settings.json", "{}");
    Write(data / "remote-config" / "gap2.json", R"({"values": {}})");
    Write(data / "webgrab.lock", "123");
    Write(data / "sim-record.jsonl", "{}\n");
    Write(data / "sim-record.1.jsonl", "{}\n");
    Write(data / "webgrab-1.png", "png");
    Write(data / "run.json", "an earlier capture");

    const std::vector<app::CapturedFile> files =
        app::ReadDataFolderFiles(data.Path(), {data / "run.json"});
    std::vector<std::string> paths;
    for (const app::CapturedFile& file : files) {
        paths.push_back(file.path);
    }
    // The comparison is order-sensitive: paths come relative to the folder and sorted, which also
    // makes files[0] the binary one below.
    EXPECT_EQ(paths, (std::vector<std::string>{"prefs.sqlite3", "remote-config/gap2.json",
                                               "sim-settings.json"}));
    ASSERT_FALSE(files.empty());
    EXPECT_EQ(files[0].bytes, binary);

    // Written back into a fresh folder, they are the same files.
    test::TempFolder fresh;
    std::string error;
    ASSERT_TRUE(app::WriteDataFolderFiles(fresh.Path(), files, error)) << error;
    const std::vector<app::CapturedFile> again = app::ReadDataFolderFiles(fresh.Path(), {});
    ASSERT_EQ(again.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(again[i].path, files[i].path);
        EXPECT_EQ(again[i].bytes, files[i].bytes);
    }
}

TEST(DataFolderFilesTest, AFileWhosePathLeadsOutOfTheFolderIsNotWritten) {
    test::TempFolder folder;
    // The data folder sits one level down, so "../outside.json" would land inside the temporary
    // folder, where the test can look for it.
    const fs::path data = folder / "data";
    fs::create_directories(data);
    const std::vector<std::string> paths = {"../outside.json", "remote-config/../../outside.json",
                                            (folder / "outside.json").string(), ""};
    for (const std::string& path : paths) {
        std::string error;
        EXPECT_FALSE(app::WriteDataFolderFiles(data, {{path, "x"}}, error)) << path;
        EXPECT_NE(error.find("outside the data folder"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(folder / "outside.json")) << path;
    }
}

}  // namespace
