// The headless program's physics world (see backends/bullet/PhysicsWorldFactory.h): made on its
// first use from the physics module (beside the program, or in the installed library folder), so
// that the program's start loads and binds none of the physics library's symbols. Linked into the
// headless program only; every other program and the tests link the Bullet world itself.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/ExitCodes.h"
#include "app/LazyPhysicsWorld.h"
#include "backends/bullet/PhysicsWorldFactory.h"
#include "engine/Log.h"

namespace platform {
namespace {

constexpr const char* kModuleName = "webgrab-physics.so";

/// Where the module may be, in order: beside the program (a build tree), then in the installed
/// layout's module folder (WEBGRAB_MODULES_FROM_BIN, from the program's folder).
std::vector<std::filesystem::path> ModulePaths() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path bin = error ? std::filesystem::path() : program.parent_path();
    return {bin / kModuleName, (bin / WEBGRAB_MODULES_FROM_BIN / kModuleName).lexically_normal()};
}

std::unique_ptr<PhysicsWorld> LoadModuleWorld() {
    using Entry = PhysicsWorld* (*)();
    std::string tried;
    std::string reasons;
    for (const std::filesystem::path& path : ModulePaths()) {
        // The module stays loaded for the rest of the process: its code runs until the world
        // goes.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives its address
        auto* entry =
            module ? reinterpret_cast<Entry>(dlsym(module, "webgrab_new_physics_world")) : nullptr;
        if (entry != nullptr) {
            return std::unique_ptr<PhysicsWorld>(entry());
        }
        const char* reason = dlerror();
        tried += (tried.empty() ? "" : " or ") + path.string();
        reasons += (reasons.empty() ? "" : "; ") + std::string(reason ? reason : "no entry");
    }
    engine::Log::Error("Cannot load the physics module " + tried + " (" + reasons +
                       "): it is built beside the program and installed in the game's library "
                       "folder; build the webgrab target again or reinstall. The run stops.");
    std::fflush(nullptr);
    std::_Exit(app::kRunFailedExitCode);
}

}  // namespace

std::unique_ptr<PhysicsWorld> MakePhysicsWorld() {
    return std::make_unique<app::LazyPhysicsWorld>(&LoadModuleWorld);
}

}  // namespace platform
