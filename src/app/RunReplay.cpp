#include "app/RunReplay.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>

#include "app/CaptureDocument.h"
#include "app/DataDirLock.h"
#include "app/DataFolderFiles.h"
#include "app/ExitCodes.h"
#include "app/HeadlessRunner.h"
#include "app/ReplayCheck.h"
#include "app/SandboxFiles.h"
#include "app/WindowReplay.h"
#include "engine/Log.h"

namespace app {
namespace {

namespace fs = std::filesystem;

/// The name the device profile of the capture gets in the replay's data folder.
constexpr const char* kDeviceFileName = "captured-device.json";

/// The replay's data folder: --data-dir's when given (new or empty), else a new temporary
/// one. Empty, with `error` set, when there is none.
fs::path ReplayFolder(const fs::path& given, std::string& error) {
    std::error_code ec;
    if (!given.empty()) {
        if (fs::exists(given, ec) && !(fs::is_directory(given, ec) && fs::is_empty(given, ec))) {
            error = "--data-dir \"" + given.string() +
                    "\" holds files already: a replay makes its data folder from the capture, "
                    "so give a new or empty folder, or leave --data-dir out for a temporary one";
            return {};
        }
        fs::create_directories(given, ec);
        if (ec) {
            error = "--data-dir \"" + given.string() + "\" cannot be made: " + ec.message();
            return {};
        }
        return fs::absolute(given, ec);
    }
    std::string pattern = (fs::temp_directory_path(ec) / "webgrab-replay-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        error = "no temporary folder for the replay's data could be made in " +
                fs::temp_directory_path(ec).string() + "; give one with --data-dir";
        return {};
    }
    return pattern;
}

/// Writes what the capture's run read from outside into `dir` and points `run` at it: the data
/// folder's files, the device profile (the machine's figures as one when the run had none) and
/// the remote-configuration document, where the run's options look for it first. False, with
/// `error` set, when a file cannot be written.
bool MakeDataFolder(const CaptureDocument& capture, const fs::path& dir, Options& run,
                    std::string& error) {
    std::vector<CapturedFile> files = capture.dataFolder;
    const std::optional<std::string> device =
        capture.deviceProfile ? std::optional<std::string>(capture.deviceProfile->bytes)
                              : capture.machineDevice;
    if (device) {
        files.push_back({kDeviceFileName, *device});
        run.device = (dir / kDeviceFileName).string();
    }
    if (capture.remoteConfig) {
        const fs::path remote =
            run.remote.empty() ? fs::path(SandboxFiles::kRemoteFileName)
                               : fs::path(SandboxFiles::kRemoteFolder) / (run.remote + ".json");
        files.push_back({remote.generic_string(), capture.remoteConfig->bytes});
    }
    return WriteDataFolderFiles(dir, files, error);
}

/// The run's options as captured, for a headless replay in `dir`: what the replay's command
/// line says of the assets, the log and the report in place of the capture's.
Options ReplayOptions(const CaptureDocument& capture, const Options& replay, const fs::path& dir) {
    Options run = capture.options;
    run.headless = true;
    run.dataDir = dir;
    run.assetsDir = replay.assetsDir;
    run.logLevel = replay.logLevel;
    run.report = replay.report;
    run.screenshot.clear();
    run.stats = false;
    run.capture.clear();
    run.replay.clear();
    if (capture.kind == CaptureDocument::Kind::Headless) {
        // The frames the capture played, also when a stop signal ended it early.
        run.frames = capture.frames;
    }
    return run;
}

}  // namespace

int RunReplay(const Options& options, const fs::path& assetsDir) {
    std::string error;
    const std::optional<CaptureDocument> capture = CaptureDocument::Read(options.replay, error);
    if (!capture) {
        std::fprintf(stderr, "webgrab: %s\n", error.c_str());
        return kCaptureUnreadableExitCode;
    }
    const fs::path dir = ReplayFolder(options.dataDir, error);
    if (dir.empty()) {
        std::fprintf(stderr, "webgrab: %s\n", error.c_str());
        return kUsageExitCode;
    }
    Options run = ReplayOptions(*capture, options, dir);
    int exitCode = kRunFailedExitCode;
    if (!MakeDataFolder(*capture, dir, run, error)) {
        engine::Log::Error("The replay could not make its data folder: " + error);
    } else {
        engine::Log::Info(
            "Replaying " + options.replay.string() + " (" +
            (capture->kind == CaptureDocument::Kind::Window ? "a window run" : "a headless run") +
            " of " + capture->program + ", " + std::to_string(capture->frames) +
            " frames) in the data folder " + dir.string());
        ReplayCheck check(*capture);
        try {
            exitCode = capture->kind == CaptureDocument::Kind::Window
                           ? ReplayWindowFrames(*capture, run, assetsDir, check)
                           : RunHeadless(run, assetsDir, &check);
        } catch (const DataFolderInUse& refusal) {
            exitCode = RefuseRun(refusal);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("webgrab could not replay: ") + e.what());
        }
    }
    if (options.dataDir.empty()) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    } else {
        engine::Log::Info("The replay's data folder is kept: " + dir.string());
    }
    return exitCode;
}

}  // namespace app
