// The layers of the source tree and the direction of their includes:
//
//     engine  <-  platform (the interfaces)  <-  builtins  <-  the system (gameplay, ads,
//     adpolicy, analytics, prompts)  <-  app; the backends (backends/<name>/) see only engine
//     and platform, and app sees them
//
// A file may include its own layer and the layers below it; a backend only engine and platform.
// The system and the backends do not know each other, and a backend knows no other backend. The
// build links the libraries in the same order, and each layer compiles with an include root of its
// own folders and those below; this test names the offending line of an include that points up.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Layer {
    enum Kind { Engine, Platform, Builtins, System, Backend, App };
    Kind kind;
    /// The backend's folder for a backend, empty otherwise.
    std::string backend;
};

/// The layer of a path relative to src/ ("gameplay/Player.h", "backends/sdl/UiLayer.cpp"), or
/// none for a path outside the layers.
std::optional<Layer> LayerOf(const std::string& path) {
    const auto slash = path.find('/');
    if (slash == std::string::npos) {
        return std::nullopt;
    }
    const std::string top = path.substr(0, slash);
    if (top == "engine") {
        return Layer{Layer::Engine, {}};
    }
    if (top == "platform") {
        return Layer{Layer::Platform, {}};
    }
    if (top == "backends") {
        const auto second = path.find('/', slash + 1);
        if (second == std::string::npos) {
            return std::nullopt;
        }
        return Layer{Layer::Backend, path.substr(slash + 1, second - slash - 1)};
    }
    if (top == "builtins") {
        return Layer{Layer::Builtins, {}};
    }
    if (top == "gameplay" || top == "ads" || top == "adpolicy" || top == "analytics" ||
        top == "prompts") {
        return Layer{Layer::System, {}};
    }
    if (top == "app") {
        return Layer{Layer::App, {}};
    }
    return std::nullopt;
}

int Rank(Layer::Kind kind) {
    switch (kind) {
        case Layer::Engine:
            return 0;
        case Layer::Platform:
            return 1;
        case Layer::Builtins:
            return 2;
        case Layer::System:
        case Layer::Backend:
            return 3;
        case Layer::App:
            return 4;
    }
    return 4;
}

/// Whether a file of layer `from` may include a file of layer `to`. A backend is handed what it
/// works on through the interfaces, so it sees no built-in component either.
bool MayInclude(const Layer& from, const Layer& to) {
    if (from.kind == to.kind) {
        return from.kind != Layer::Backend || from.backend == to.backend;
    }
    if (from.kind == Layer::Backend && to.kind == Layer::Builtins) {
        return false;
    }
    return Rank(to.kind) < Rank(from.kind);
}

bool MayInclude(const std::string& fromPath, const std::string& toPath) {
    const std::optional<Layer> from = LayerOf(fromPath);
    const std::optional<Layer> to = LayerOf(toPath);
    return !from || !to || MayInclude(*from, *to);
}

TEST(Layers, IncludesPointOnlyDownward) {
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"engine/Engine.cpp", "engine/Log.h", true},
        {"engine/Engine.cpp", "platform/PrefsStore.h", false},
        {"platform/PrefsStore.h", "engine/Log.h", true},
        {"platform/DeviceInfo.h", "builtins/Camera.h", false},
        {"builtins/Camera.cpp", "platform/DeviceInfo.h", true},
        {"builtins/Camera.cpp", "gameplay/Player.h", false},
        {"gameplay/Player.cpp", "builtins/Camera.h", true},
        {"ads/AdController.cpp", "analytics/QZAnalysisManager.h", true},
        {"analytics/QZAnalysisManager.cpp", "ads/AdController.h", true},
        {"gameplay/Player.cpp", "backends/sqlite/SqlitePrefsStore.h", false},
        {"backends/sdl/UiLayer.cpp", "builtins/Ui.h", false},
        {"backends/sdl/DesktopFrontend.cpp", "builtins/ScriptedPointer.h", false},
        {"backends/bullet/BulletPhysicsWorld.cpp", "builtins/Rigidbody.h", false},
        {"backends/sdl/UiLayer.cpp", "platform/UiDraw.h", true},
        {"backends/sdl/UiLayer.cpp", "backends/sdl/GlSceneRenderer.h", true},
        {"backends/sdl/UiLayer.cpp", "backends/bullet/BulletMath.h", false},
        {"backends/sim/SimReviewApi.cpp", "prompts/InappReviewManager.h", false},
        {"app/Game.cpp", "backends/sim/SimTimers.h", true},
        {"app/Game.cpp", "gameplay/LevelManager.h", true},
        {"backends/sqlite/SqlitePrefsStore.cpp", "app/DataDir.h", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MayInclude(c.from, c.to), c.allowed) << c.from << " -> " << c.to;
    }
}

TEST(Layers, NoSourceFileIncludesALayerAboveIt) {
    const fs::path src = fs::path(WEBGRAB_SOURCE_DIR) / "src";
    ASSERT_TRUE(fs::is_directory(src)) << src;
    const std::regex include(R"(^\s*#\s*include\s*\"([^\"]+)\")");
    std::vector<std::string> violations;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        const fs::path& file = entry.path();
        if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp")) {
            continue;
        }
        ++files;
        const std::string from = fs::relative(file, src).generic_string();
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (std::regex_search(line, m, include) && !MayInclude(from, m[1].str())) {
                violations.push_back(from + ":" + std::to_string(number) + " includes " +
                                     m[1].str());
            }
        }
    }
    EXPECT_GT(files, 100);
    std::string report;
    for (const std::string& v : violations) {
        report += "\n  " + v;
    }
    EXPECT_TRUE(violations.empty())
        << "An include points up the layers (engine <- platform <- builtins <- system <- app, "
           "engine <- platform <- backends <- app); move the shared piece down or pass it in "
           "from above:"
        << report;
}

}  // namespace
