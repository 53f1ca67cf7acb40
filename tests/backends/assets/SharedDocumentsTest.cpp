/*
 * Checks the process-wide switch that lets a new resource loader reuse a document that an earlier
 * loader parsed. The tests write a template into a temporary folder, load it through a fresh
 * loader and compare the root name of an instantiated copy, which tells whether the file was read
 * again. The switch is static and outlives the loaders, so the fixture turns it off when a test
 * ends.
 */
#include "backends/assets/SharedDocuments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/assets/FileResourceLoader.h"
#include "support/EngineFixture.h"
#include "support/TempFolder.h"

namespace {

using testing_support::EngineFixture;

/// Two loaders of one folder, one after the other, as two games of one process make them.
class SharedDocumentsTest : public EngineFixture {
  protected:
    ~SharedDocumentsTest() override { platform::SharedDocuments::SetEnabled(false); }

    void Write(const std::string& relative, const std::string& text) {
        const auto file = folder_.Path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    static std::string Thing(const std::string& name) {
        return R"({"kind": "template", "root": {"name": ")" + name + R"("}})";
    }

    /// The root name of a copy of the template a new loader loads; empty when none loads.
    std::string NameFromANewLoader(const std::string& path) {
        // The loader dies with this call, so whatever a later call still knows of the file was
        // kept outside it.
        platform::FileResourceLoader loader(engine(), folder_.Path());
        const auto thing = loader.LoadTemplate(path);
        if (!thing) {
            return {};
        }
        const engine::Ref<engine::GameObject> copy = engine().Instantiate(*thing);
        return copy ? copy->name() : std::string();
    }

    test::TempFolder folder_;
};

TEST_F(SharedDocumentsTest, WhileOnALaterLoaderTakesTheFileAsTheFirstParsedItAndOffItReadsIt) {
    for (const bool shared : {false, true}) {
        platform::SharedDocuments::SetEnabled(shared);
        // Each pass has a file of its own, so neither can be answered with what the other left
        // behind.
        const std::string path = shared ? "Props/Shared" : "Props/Own";
        Write(path + ".json", Thing("First"));
        EXPECT_EQ(NameFromANewLoader(path), "First");
        Write(path + ".json", Thing("Second"));
        EXPECT_EQ(NameFromANewLoader(path), shared ? "First" : "Second") << shared;
    }
}

TEST_F(SharedDocumentsTest, AFileThatDidNotParseIsReportedByEveryLoaderAndSwitchingOffForgets) {
    platform::SharedDocuments::SetEnabled(true);
    Write("Props/Late.json", R"({"kind": "template", "root": )");
    for (int loader = 0; loader < 2; ++loader) {
        // Without this the second loader would see two errors, its own and the first one's.
        log_.Clear();
        EXPECT_EQ(NameFromANewLoader("Props/Late"), "");
        ASSERT_EQ(log_.Errors().size(), 1u) << "loader " << loader;
        EXPECT_NE(log_.Errors()[0].find("Late.json"), std::string::npos) << log_.Errors()[0];
    }
    Write("Props/Late.json", Thing("Mended"));
    // Switching off drops the remembered failure. The file was mended just before, so a loader
    // that now reads it finds the new name.
    platform::SharedDocuments::SetEnabled(false);
    platform::SharedDocuments::SetEnabled(true);
    EXPECT_EQ(NameFromANewLoader("Props/Late"), "Mended");
}

}  // namespace
