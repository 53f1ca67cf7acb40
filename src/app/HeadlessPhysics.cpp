// The headless program's physics world (see backends/bullet/PhysicsWorldFactory.h): made on its
// first use from the physics module beside the program, so that the program's start loads and
// binds none of the physics library's symbols. Linked into the headless program only; every
// other program and the tests link the Bullet world itself.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/ExitCodes.h"
#include "app/LazyPhysicsWorld.h"
#include "backends/bullet/PhysicsWorldFactory.h"
#include "engine/Log.h"

namespace platform {
namespace {

/// Installed and built beside the program.
constexpr const char* kModuleName = "webgrab-physics.so";

std::filesystem::path ModulePath() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path() : program.parent_path()) / kModuleName;
}

std::unique_ptr<PhysicsWorld> LoadModuleWorld() {
    const std::filesystem::path path = ModulePath();
    // The module stays loaded for the rest of the process: its code runs until the world goes.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    using Entry = PhysicsWorld* (*)();
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives the entry's address
    auto* entry =
        module ? reinterpret_cast<Entry>(dlsym(module, "webgrab_new_physics_world")) : nullptr;
    if (entry == nullptr) {
        const char* reason = dlerror();
        engine::Log::Error("Cannot load the physics module " + path.string() + " (" +
                           (reason ? reason : "no entry") +
                           "): it is built and installed beside the program; build the webgrab "
                           "target again or reinstall. The run stops.");
        std::fflush(nullptr);
        std::_Exit(app::kRunFailedExitCode);
    }
    return std::unique_ptr<PhysicsWorld>(entry());
}

}  // namespace

std::unique_ptr<PhysicsWorld> MakePhysicsWorld() {
    return std::make_unique<app::LazyPhysicsWorld>(&LoadModuleWorld);
}

}  // namespace platform
