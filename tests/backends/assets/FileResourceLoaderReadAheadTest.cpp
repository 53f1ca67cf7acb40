#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/assets/FileResourceLoader.h"
#include "engine/Describe.h"
#include "support/EngineFixture.h"
#include "support/TempFolder.h"

namespace {

using testing_support::EngineFixture;

class Painted : public engine::Component {
  public:
    std::shared_ptr<engine::Material> material;
    static void Describe(engine::TypeRegistry::Builder<Painted>& t) {
        t.Field("material", &Painted::material);
    }
};

// The threads that write log lines, and what they write.
struct Writers {
    std::vector<std::thread::id> ids;
    std::vector<std::string> texts;
    void OnMessage(const std::string& text, const std::string&, engine::LogType) {
        ids.push_back(std::this_thread::get_id());
        texts.push_back(text);
    }
};

class FileResourceLoaderReadAheadTest : public EngineFixture {
  protected:
    FileResourceLoaderReadAheadTest() {
        engine().types().Register<Painted>("Painted");
        engine().SetSceneSource(&scenes_);
        engine().SetSceneList({"Menu", "Play", "Broken"});
        Write("Skins/Red.json", R"({"kind": "material", "color": [1, 0, 0, 1]})");
        Write("Scenes/Menu.json", R"({"kind": "scene", "objects": [{"name": "Menu"}]})");
        Write("Scenes/Play.json", R"({"kind": "scene", "objects": [{"name": "Board",
            "components": [{"type": "Painted", "fields": {"material": {"asset": "Skins/Red"}}}]}]})");
        // A typo in a member: the scene is rejected with an error line.
        Write("Scenes/Broken.json", R"({"kind": "scene", "objects": [{"name": "Board",
            "components": [{"type": "Painted", "fieldz": {}}]}]})");
        Write("Levels/Board.json", R"({"kind": "template", "root": {"name": "Board",
            "components": [{"type": "Painted", "fields": {"material": {"asset": "Skins/Red"}}}]}})");
        engine::Log::MessageReceived().Subscribe(listener_);
    }
    ~FileResourceLoaderReadAheadTest() override {
        engine::Log::MessageReceived().Unsubscribe(listener_);
    }

    void Write(const std::string& relative, const std::string& text) {
        const auto file = folder_.Path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    void Remove(const std::string& relative) { std::filesystem::remove(folder_.Path() / relative); }

    // The board built from the scene or the template is painted as its files said when the
    // helper read them.
    static void ExpectBoardAsRead(const engine::Ref<Painted>& board) {
        ASSERT_TRUE(board);
        ASSERT_TRUE(board->material);
        EXPECT_EQ(board->material->color, glm::vec4(1, 0, 0, 1));
    }

    test::TempFolder folder_;
    platform::FileResourceLoader loader_{engine(), folder_.Path()};
    platform::FileSceneSource scenes_{loader_};
    Writers writers_;
    engine::Log::Listener listener_ = engine::Log::Listener::Bind<&Writers::OnMessage>(&writers_);
};

TEST_F(FileResourceLoaderReadAheadTest, ASceneReadAheadIsBuiltFromWhatTheHelperRead) {
    scenes_.ReadAhead("Menu", "Play");
    scenes_.ReadAhead("Menu", "Broken");
    engine().LoadScene("Menu");
    Frame();
    loader_.WaitForHelper();
    // Read, and nothing said yet: the lines belong to the frame that loads the scene.
    EXPECT_TRUE(writers_.texts.empty());
    EXPECT_EQ(loader_.FilesRead(), 0u);
    Remove("Scenes/Play.json");
    Remove("Scenes/Broken.json");
    Remove("Skins/Red.json");

    engine().LoadScene("Play");
    Frame();
    ExpectBoardAsRead(engine().FindObjectOfType<Painted>());
    // The material counts as read by the build that took it.
    EXPECT_EQ(loader_.FilesRead(), 1u);
    EXPECT_TRUE(writers_.texts.empty());

    engine().LoadScene("Broken");
    Frame();
    ASSERT_EQ(writers_.texts.size(), 1u);
    EXPECT_NE(writers_.texts[0].find("fieldz"), std::string::npos) << writers_.texts[0];
    EXPECT_EQ(writers_.ids[0], std::this_thread::get_id());

    // Taken once: a later load of the scene reads its file, which is gone now.
    engine().LoadScene("Play");
    Frame();
    ASSERT_EQ(writers_.texts.size(), 2u);
    EXPECT_NE(writers_.texts[1].find("is missing"), std::string::npos) << writers_.texts[1];
}

TEST_F(FileResourceLoaderReadAheadTest, ATemplateLoadedAsynchronouslyBringsTheAssetsItNames) {
    const auto op = loader_.LoadAsync("Levels/Board");
    Frame();
    ASSERT_TRUE(op.IsDone());
    auto board = std::dynamic_pointer_cast<const engine::Template>(op.Result());
    ASSERT_TRUE(board);
    Remove("Skins/Red.json");

    engine::Ref<engine::GameObject> copy = engine().Instantiate(*board);
    ASSERT_TRUE(copy);
    ExpectBoardAsRead(copy->GetComponent<Painted>());
    EXPECT_EQ(loader_.FilesRead(), 2u);

    // What a template named and no copy asked for goes at the level change.
    Write("Levels/Plain.json", R"({"kind": "template", "root": {"name": "Plain",
        "components": [{"type": "Painted", "fields": {"material": {"asset": "Skins/Blue"}}}]}})");
    Write("Skins/Blue.json", R"({"kind": "material", "color": [0, 0, 1, 1]})");
    const auto plain = loader_.LoadAsync("Levels/Plain");
    Frame();
    ASSERT_TRUE(plain.IsDone());
    loader_.UnloadUnusedAssets();
    Frame();
    Remove("Skins/Blue.json");
    auto plainTemplate = std::dynamic_pointer_cast<const engine::Template>(plain.Result());
    ASSERT_TRUE(plainTemplate);
    // Its file is gone too, so the copy goes without it.
    engine::Ref<engine::GameObject> plainCopy = engine().Instantiate(*plainTemplate);
    ASSERT_TRUE(plainCopy);
    EXPECT_FALSE(plainCopy->GetComponent<Painted>()->material);
}

}  // namespace
