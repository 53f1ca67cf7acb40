/*
 * Collects a run's inputs and results in one document and writes it out when the run ends. The
 * constructor takes the files the run starts from, so it must come before the game can change
 * them. During the run, what happens ahead of a frame is stamped with the coming frame's number
 * and what is seen after it with the current one, so both name the same frame. Viewport and
 * pointer are stored only when they change, while seconds and checkpoints get an entry at each
 * call.
 */
#include "app/RunCapture.h"

#include <cinttypes>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/DataDir.h"
#include "app/DataFolderFiles.h"
#include "app/ExitCodes.h"
#include "app/Game.h"
#include "app/GameStateHash.h"
#include "app/SandboxFiles.h"
#include "app/Version.h"
#include "builtins/ScriptedPointer.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "platform/DeviceInfo.h"
#include "platform/RenderBackend.h"

namespace app {
namespace {

namespace fs = std::filesystem;

// An empty path and a file that cannot be opened both give no value, so callers can pass an unset
// path straight in. Binary mode keeps the bytes exactly as they are on disk.
std::optional<CapturedFile> ReadWhole(const fs::path& file) {
    if (file.empty()) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::stringstream bytes;
    bytes << in.rdbuf();
    return CapturedFile{file.string(), bytes.str()};
}

/// The device's answers as a device profile (platform::sim::DeviceProfile).
std::string DeviceProfileText(const platform::DeviceInfo& device) {
    // The ordered variant writes the fields in the sequence they are set here; the plain json type
    // would sort them by name.
    nlohmann::ordered_json profile;
    profile["operatingSystem"] = device.OperatingSystem();
    profile["deviceModel"] = device.DeviceModel();
    profile["systemMemoryMb"] = device.SystemMemorySizeMb();
    profile["graphicsMemoryMb"] = device.GraphicsMemorySizeMb();
    profile["batteryLevel"] = device.BatteryLevel();
    profile["screenWidth"] = device.ScreenWidth();
    profile["screenHeight"] = device.ScreenHeight();
    profile["orientation"] = platform::ToString(device.Orientation());
    profile["reachability"] = platform::ToString(device.InternetReachability());
    profile["appVersion"] = device.AppVersion();
    return profile.dump(1);
}

// The number of the frame about to run. If the engine stands at frame 7, an action done now is
// stamped 8, and so is the pointer recorded after that frame.
std::int64_t ComingFrame(Game& game) {
    return game.engine().time().frameCount() + 1;
}

}  // namespace

engine::DateTime CaptureClockStart() {
    const engine::DateTime now = engine::RealClock().LocalNow();
    // Going through the text form drops whatever the text cannot hold, so the clock starts at just
    // the moment that the capture's start time spells out. If the text cannot be read back, the
    // unrounded time is used.
    return ReadStartTime(now.ToString()).value_or(now);
}

RunCapture::RunCapture(const Options& options, CaptureDocument::Kind kind)
    : file_(options.capture) {
    document_.kind = kind;
    document_.program = VersionText();
    document_.options = options;
    fs::path dataDir;
    try {
        dataDir = ResolveDataDir(options.dataDir);
    } catch (const std::exception&) {
        // The game says what is wrong with the folder when it cannot make it.
    }
    if (dataDir.empty()) {
        return;
    }
    document_.dataFolder = ReadDataFolderFiles(dataDir, {options.capture, options.report});
    std::string error;
    // When the options name a profile or variant that cannot be found, the capture is left without
    // either document and the message is not logged here.
    if (const std::optional<SandboxFiles> sandbox = FindSandboxFiles(options, dataDir, error)) {
        document_.deviceProfile = ReadWhole(sandbox->deviceProfile);
        document_.remoteConfig = ReadWhole(sandbox->remoteConfig);
    }
}

void RunCapture::Started(Game& game) {
    document_.startTime = game.engine().time().Now().ToString();
    // The machine's figures are taken only when no profile was named; a replay turns them into a
    // profile of its own.
    if (document_.options.device.empty()) {
        if (const auto* device = game.engine().services().Get<platform::DeviceInfo>()) {
            document_.machineDevice = DeviceProfileText(*device);
        }
    }
}

void RunCapture::BeforeFrame(Game& game, double seconds) {
    // Stored before the backend check, so a frame's seconds are kept even when there is no
    // viewport to record.
    document_.frameSeconds.push_back(seconds);
    const auto* backend = game.engine().services().Get<platform::RenderBackend>();
    if (!backend) {
        return;
    }
    const platform::UiCanvas canvas = backend->UiLayoutCanvas();
    const CapturedViewport viewport{ComingFrame(game), backend->ViewportWidth(),
                                    backend->ViewportHeight(), canvas.top, canvas.bottom};
    // The frame number is left out of the comparison, since it differs each time and would make
    // every viewport look new. The first one is stored because there is nothing to compare it
    // with.
    const bool changed = !lastViewport_ || lastViewport_->width != viewport.width ||
                         lastViewport_->height != viewport.height ||
                         lastViewport_->top != viewport.top ||
                         lastViewport_->bottom != viewport.bottom;
    if (changed) {
        document_.viewports.push_back(viewport);
        lastViewport_ = viewport;
    }
}

void RunCapture::Action(Game& game, WindowAction action) {
    document_.actions.push_back({ComingFrame(game), action});
}

void RunCapture::RemoteEdit(Game& game, const std::string& key, const std::string& text) {
    document_.remoteEdits.push_back({ComingFrame(game), key, text});
}

void RunCapture::AfterFrame(Game& game) {
    const platform::PointerState state = game.pointer().Primary();
    const CapturedPointer pointer{game.engine().time().frameCount(), state.position.x,
                                  state.position.y, state.held};
    const bool changed = !lastPointer_ || lastPointer_->x != pointer.x ||
                         lastPointer_->y != pointer.y || lastPointer_->down != pointer.down;
    if (changed) {
        document_.pointer.push_back(pointer);
        lastPointer_ = pointer;
    }
    // One hash per frame, in order: the replay finds a frame's checkpoint by its position in this
    // list, and the frame count below must equal the list's length.
    document_.checkpoints.push_back(GameStateHash(game));
    ++document_.frames;
}

int RunCapture::Finished(Game& game, std::optional<std::uint64_t> botStateHash) {
    document_.botStateHash = botStateHash;
    // The bot's hash wins when there is one. Otherwise the last checkpoint serves, and a run of no
    // frames hashes the game now, because back() on an empty list is undefined.
    document_.stateHash = botStateHash                    ? *botStateHash
                          : document_.checkpoints.empty() ? GameStateHash(game)
                                                          : document_.checkpoints.back();
    std::string error;
    if (!document_.Write(file_, error)) {
        engine::Log::Error(error);
        return kRunFailedExitCode;
    }
    std::printf("capture: %lld frames, state hash %s, written to %s\n",
                static_cast<long long>(document_.frames), HashText(document_.stateHash).c_str(),
                file_.string().c_str());
    std::fflush(stdout);
    return kSuccessExitCode;
}

}  // namespace app
