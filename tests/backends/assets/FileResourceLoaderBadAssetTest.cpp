/*
 * Checks what happens when an asset named by a template or a scene cannot be read. The fixture
 * fills a temporary folder with a good material, two clips and a template; a test then damages or
 * removes a file, builds from the template or the scene, and examines the finished component
 * together with the error log. A broken material or clip leaves just its own field or list slot
 * null and the build goes on, whereas a nested template that cannot be used stops the scene. A
 * file has to be spoiled before the load that reads it, and scenes are checked after a Frame().
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "backends/assets/FileResourceLoader.h"
#include "engine/Describe.h"
#include "support/EngineFixture.h"
#include "support/TempFolder.h"

namespace {

using testing_support::EngineFixture;

// A character's look and voice: what a level template or the gameplay scene names.
class Dressed : public engine::Component {
  public:
    std::shared_ptr<engine::Material> material;
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;
    std::shared_ptr<const engine::Template> prop;
    static void Describe(engine::TypeRegistry::Builder<Dressed>& t) {
        // These strings are the keys the JSON "fields" objects use, so renaming one means changing
        // the templates and scenes in this file too.
        t.Field("material", &Dressed::material)
            .Field("clips", &Dressed::clips)
            .Field("prop", &Dressed::prop);
    }
};

// A mono 16-bit clip of `samples` samples at 8 kHz.
std::string Wave(std::uint32_t samples) {
    // Wave(10) gives 64 bytes: a 44-byte header and 20 bytes of samples. The tests cut it at byte
    // 30, which falls inside the format block, before the "data" chunk begins.
    std::string out;
    // Copies the number in the host's byte order. WAVE files are little-endian, so the result is
    // right on a little-endian host.
    auto u32 = [&](std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.append(reinterpret_cast<const char*>(&v), 2); };
    out += "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples. For 10 samples that is 56.
    u32(36 + 2 * samples);
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // Bytes per second: 8000 samples of 2 bytes on one channel.
    u32(16000);
    u16(2);
    u16(16);
    out += "data";
    u32(2 * samples);
    out.append(std::size_t{2} * samples, '\x01');
    return out;
}

constexpr const char* kCharacter = R"({"kind": "template", "root": {"name": "Character",
  "components": [{"type": "Dressed", "fields": {"material": {"asset": "Skins/Skin"},
  "clips": [{"asset": "Audio/A"}, {"asset": "Audio/B"}]}}]}})";

class FileResourceLoaderBadAssetTest : public EngineFixture {
  protected:
    FileResourceLoaderBadAssetTest() {
        engine().types().Register<Dressed>("Dressed");
        // The body runs after the members are built, so the source and its loader are ready when
        // the engine is given the pointer.
        engine().SetSceneSource(&scenes_);
        engine().SetSceneList({"Main"});
        Write("Skins/Skin.json", R"({"kind": "material", "color": [1, 0, 0, 1]})");
        Write("Audio/A.wav", Wave(10));
        Write("Audio/B.wav", Wave(10));
        Write("Props/Character.json", kCharacter);
    }

  public:
    // The cases of a table spoil the folder through these.
    void Write(const std::string& relative, const std::string& bytes) {
        const auto file = folder_.Path() / relative;
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before a caller starts a load. Truncating matters because cases overwrite a longer
        // file with a shorter one.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    void Remove(const std::string& relative) { std::filesystem::remove(folder_.Path() / relative); }

  protected:
    // Declaration order counts: the loader takes the folder's path and the scene source takes the
    // loader, so each must be built after the one it uses and destroyed before it.
    test::TempFolder folder_;
    platform::FileResourceLoader loader_{engine(), folder_.Path()};
    platform::FileSceneSource scenes_{loader_};
};

// One way to spoil the folder, with the error and the null fields it should lead to.
struct BadAsset {
    const char* name;
    std::function<void(FileResourceLoaderBadAssetTest&)> spoil;
    /// The file the one error line names, and a word of what is wrong with it.
    const char* file;
    const char* mustMention;
    // Both flags are compared with the null state exactly, so a case also proves that the asset it
    // did not touch still arrives.
    bool materialLeftOut;
    bool secondClipLeftOut;
};

TEST_F(FileResourceLoaderBadAssetTest, ABadMaterialOrClipIsLeftOutWithOneErrorLineNamingItsFile) {
    const BadAsset cases[] = {
        {"TruncatedClip", [](auto& t) { t.Write("Audio/B.wav", Wave(10).substr(0, 30)); },
         "Audio/B.wav", "silent", false, true},
        {"GarbageClip", [](auto& t) { t.Write("Audio/B.wav", "not a sound at all"); },
         "Audio/B.wav", "silent", false, true},
        {"MissingClip", [](auto& t) { t.Remove("Audio/B.wav"); }, "Audio/B.wav", "restore", false,
         true},
        {"MaterialNotJson",
         [](auto& t) { t.Write("Skins/Skin.json", R"({"kind": "material", "color": [0.2)"); },
         "Skins/Skin.json", "not valid JSON", true, false},
        {"MaterialWithABadMember",
         [](auto& t) { t.Write("Skins/Skin.json", R"({"kind": "material", "colour": [1]})"); },
         "Skins/Skin.json", "colour", true, false},
        {"MaterialWithANumberForItsTexture",
         [](auto& t) { t.Write("Skins/Skin.json", R"({"kind": "material", "texture": 7})"); },
         "Skins/Skin.json", "member 'texture'", true, false},
        {"MissingMaterial", [](auto& t) { t.Remove("Skins/Skin.json"); }, "Skins/Skin.json",
         "restore", true, false},
    };
    for (const BadAsset& c : cases) {
        SCOPED_TRACE(c.name);
        // A loader of its own for each case keeps assets and failures remembered from an earlier
        // case out of this one.
        platform::FileResourceLoader loader(engine(), folder_.Path());
        // Undoes the previous case's damage before the new damage is done; otherwise two bad files
        // could be reported at once.
        Write("Skins/Skin.json", R"({"kind": "material", "color": [1, 0, 0, 1]})");
        Write("Audio/B.wav", Wave(10));
        c.spoil(*this);
        log_.Clear();

        const auto character = loader.LoadTemplate("Props/Character");
        ASSERT_TRUE(character);
        // Every level places its copy; the bad file is reported once.
        for (int copy = 0; copy < 3; ++copy) {
            engine::Ref<engine::GameObject> placed = engine().Instantiate(*character);
            ASSERT_TRUE(placed);
            const Dressed* dressed = placed->GetComponent<Dressed>().Get();
            ASSERT_TRUE(dressed);
            EXPECT_EQ(dressed->material == nullptr, c.materialLeftOut);
            // A clip that failed keeps its place as a null entry, so the list still has two slots
            // and the indices of the others do not shift.
            ASSERT_EQ(dressed->clips.size(), 2u);
            EXPECT_TRUE(dressed->clips[0]);
            EXPECT_EQ(dressed->clips[1] == nullptr, c.secondClipLeftOut);
            // Destroying the copy and sweeping between rounds imitates a level change, which must
            // not make the loader report the same file again.
            engine().Destroy(*placed);
            loader.UnloadUnusedAssets();
            Frame();
        }
        const auto errors = log_.Errors();
        // Counted after all three copies: one line in total, not one for each copy.
        ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
        EXPECT_NE(errors[0].find((folder_.Path() / c.file).string()), std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.mustMention), std::string::npos) << errors[0];
    }
}

TEST_F(FileResourceLoaderBadAssetTest, ASceneWithABrokenClipIsBuiltAndPlaysTheOthers) {
    Write("Audio/B.wav", Wave(10).substr(0, 30));
    Write("Scenes/Main.json", R"({"kind": "scene", "objects": [{"name": "Sound",
      "components": [{"type": "Dressed", "fields": {"clips": [{"asset": "Audio/A"},
      {"asset": "Audio/B"}]}}]}]})");
    // The scene goes through the fixture's own loader_ here, by way of scenes_, and is built by
    // the following Frame().
    engine().LoadScene("Main");
    Frame();
    const engine::Ref<Dressed> sound = engine().FindObjectOfType<Dressed>();
    ASSERT_TRUE(sound);
    ASSERT_EQ(sound->clips.size(), 2u);
    ASSERT_TRUE(sound->clips[0]);
    EXPECT_EQ(sound->clips[0]->samples.size(), 10u);
    EXPECT_FALSE(sound->clips[1]);
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_NE(log_.Errors()[0].find("B.wav"), std::string::npos) << log_.Errors()[0];
}

TEST_F(FileResourceLoaderBadAssetTest, ATemplateASceneNamesStillStopsItsBuildWhenItCannotBeUsed) {
    const char* scene = R"({"kind": "scene", "objects": [{"name": "Shelf",
      "components": [{"type": "Dressed", "fields": {"prop": {"asset": "Props/Vase"}}}]}]})";
    // The file stays in the folder once written, so the entry that stands for an absent template
    // has to come before the one that writes a cut-off file.
    for (const char* vase : {"", R"({"kind": "template", "root": )"}) {
        SCOPED_TRACE(vase);
        log_.Clear();
        if (*vase) {
            Write("Props/Vase.json", vase);
        }
        Write("Scenes/Main.json", scene);
        engine().LoadScene("Main");
        Frame();
        EXPECT_EQ(engine().ObjectCount(), 0u);
        const auto errors = log_.Errors();
        ASSERT_FALSE(errors.empty());
        // The last line is the scene's own, naming the scene file and the member that asked for
        // the template; lines about the template itself may come before it.
        EXPECT_NE(errors.back().find("Main.json"), std::string::npos) << errors.back();
        EXPECT_NE(errors.back().find("fields.prop"), std::string::npos) << errors.back();
    }
}

}  // namespace
