/*
 * Writes small JSON files into a temporary folder and loads each one as a device profile, a scene
 * or a material. A JSON number given for a text member has to be refused with an error that names
 * the file, the member and the expected type, and the same member given as text has to load.
 * Read() turns the different ways of reporting a failure into one string, which both passes of the
 * test then check.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "backends/assets/FileResourceLoader.h"
#include "backends/sim/DeviceProfile.h"
#include "engine/Describe.h"
#include "support/EngineFixture.h"
#include "support/TempFolder.h"

namespace {

using testing_support::EngineFixture;

// Gives the scene case a component with a text field that a scene file can set.
class Labelled : public engine::Component {
  public:
    std::string label = "none";
    static void Describe(engine::TypeRegistry::Builder<Labelled>& t) {
        t.Field("label", &Labelled::label);
    }
};

enum class FileKind { DeviceProfile, Scene, Material };

struct NumberForText {
    const char* name;
    FileKind kind;
    /// Inside the assets folder (or the profile's own folder).
    const char* file;
    // The JSON written to the file before it is loaded.
    const char* text;
    // Path of the refused member as the error spells it; left empty in the cases that load.
    const char* member;
};

class NumberForTextMemberTest : public EngineFixture {
  protected:
    NumberForTextMemberTest() {
        engine().types().Register<Labelled>("Labelled");
        engine().SetSceneSource(&scenes_);
        engine().SetSceneList({"Main"});
    }

    /// The error the file gave, or empty when it was read.
    std::string Read(const NumberForText& c) {
        const std::filesystem::path file = folder_.Path() / c.file;
        // The stream below creates no folders, so "Scenes" and "Skins" must exist first.
        std::filesystem::create_directories(file.parent_path());
        // The unnamed stream closes at the end of this statement, so the text is on disk before a
        // loader opens the file.
        std::ofstream(file, std::ios::trunc) << c.text;
        // Errors of an earlier case must not be taken for this one's.
        log_.Clear();
        switch (c.kind) {
            case FileKind::DeviceProfile: {
                std::string error;
                return platform::sim::DeviceProfile::Load(file, error) ? std::string() : error;
            }
            case FileKind::Scene:
                engine().LoadScene("Main");
                Frame();
                // A scene counts as read when its Labelled component exists after a frame.
                if (engine().FindObjectOfType<Labelled>()) {
                    return {};
                }
                break;
            case FileKind::Material:
                if (loader_.LoadMaterial("Skins/Skin")) {
                    return {};
                }
                break;
        }
        const auto errors = log_.Errors();
        // A refusal that logs nothing still returns text, since an empty string means success to
        // the caller.
        return errors.empty() ? "(rejected without an error line)" : errors.back();
    }

    // Declaration order matters here: the loader takes the folder's path and the scene source
    // takes the loader.
    test::TempFolder folder_;
    platform::FileResourceLoader loader_{engine(), folder_.Path()};
    platform::FileSceneSource scenes_{loader_};
};

// A number where a file people write by hand wants text is a slip: the file is refused, naming
// itself and the member. (The device policy document reads it as its decimal text; its own
// tests pin that.)
TEST_F(NumberForTextMemberTest, ANumberForATextMemberIsAnErrorNamingTheFileAndTheMember) {
    // Array positions in a member path count from zero: in ["com.a", 7] the number is the second
    // element, hence installedPackages[1].
    const NumberForText cases[] = {
        {"ProfileModel", FileKind::DeviceProfile, "phone.json", R"({"deviceModel": 5})",
         "deviceModel"},
        {"ProfilePackage", FileKind::DeviceProfile, "phone.json",
         R"({"installedPackages": ["com.a", 7]})", "installedPackages[1]"},
        {"ProfileOrientation", FileKind::DeviceProfile, "phone.json", R"({"orientation": 1})",
         "orientation"},
        {"SceneLabel", FileKind::Scene, "Scenes/Main.json",
         R"({"kind": "scene", "objects": [{"name": "A", "components": [{"type": "Labelled",
            "fields": {"label": 42}}]}]})",
         "objects[0].components[0].fields.label"},
        {"MaterialTexture", FileKind::Material, "Skins/Skin.json",
         R"({"kind": "material", "texture": 2.5})", "texture"},
    };
    for (const NumberForText& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = Read(c);
        EXPECT_NE(error.find((folder_.Path() / c.file).string()), std::string::npos) << error;
        EXPECT_NE(error.find("member '" + std::string(c.member) + "'"), std::string::npos) << error;
        EXPECT_NE(error.find("expected a string"), std::string::npos) << error;
    }
    // The same members given as text are read.
    const NumberForText good[] = {
        {"ProfileModel", FileKind::DeviceProfile, "phone.json", R"({"deviceModel": "5"})", ""},
        {"SceneLabel", FileKind::Scene, "Scenes/Main.json",
         R"({"kind": "scene", "objects": [{"name": "A", "components": [{"type": "Labelled",
            "fields": {"label": "42"}}]}]})",
         ""},
        {"MaterialTexture", FileKind::Material, "Skins/Skin.json",
         R"({"kind": "material", "texture": "checker"})", ""},
    };
    for (const NumberForText& c : good) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c), "");
    }
}

}  // namespace
