#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backends/assets/LoadWorker.h"
#include "engine/Engine.h"
#include "engine/LogDeferral.h"
#include "engine/scene/SceneDocument.h"
#include "platform/ResourceLoader.h"

namespace platform {

/// Packaged assets from a folder: "<path>.json" (a template, a material or a scene, told apart
/// by its "kind") and "<path>.wav" (16-bit PCM). A missing asset yields none silently (callers
/// have their own rule for it); a malformed one yields none with an error line naming the file
/// and the member, once a run. A scene or template whose material or clip is missing or
/// malformed is built all the same, without it (LoadNamed). Main thread only.
///
/// An asynchronous load reads and parses its file on a helper thread (LoadWorker) and completes
/// at the next frame, as a load from the cache does; should the helper not be done by then, that
/// frame waits for it (or reads the file itself when the helper has not begun it), so a load
/// always takes one frame and a seeded run plays the same game.
/// Its log lines are written on the main thread when it completes.
///
/// Loaded assets are kept while anything else holds them. UnloadUnusedAssets (at a level change)
/// puts aside what nothing holds; the next level loads an asset put aside again from memory (the
/// skins and emojis that levels share), and the sweep after it releases what was not asked for
/// again. So at most the assets of two consecutive levels stay in memory. The helper frees
/// released assets, so that their memory is given back off the main thread.
class FileResourceLoader final : public ResourceLoader {
  public:
    FileResourceLoader(engine::Engine& engine, std::filesystem::path root);

    std::shared_ptr<const engine::Template> LoadTemplate(const std::string& path) override;
    std::shared_ptr<engine::Material> LoadMaterial(const std::string& path) override;
    std::shared_ptr<const engine::AudioClip> LoadClip(const std::string& path) override;
    engine::AsyncOperation<std::shared_ptr<engine::Asset>> LoadAsync(
        const std::string& path) override;
    void UnloadUnusedAssets() override;

    /// Any asset at `path`, or none.
    std::shared_ptr<engine::Asset> Load(const std::string& path);
    /// The asset at `path` for a field of the scene or template file `namedBy`: as Load, but a
    /// file that is missing or cannot be used yields an engine::UnusableAsset, so that the
    /// build leaves out a material or a clip (drawn plain, silent) and goes on. A missing file
    /// gets its error line here; none for a path that could leave the folder.
    std::shared_ptr<engine::Asset> LoadNamed(const std::string& path, const std::string& namedBy);
    /// The scene file "Scenes/<name>.json", checked; none (with an error line) when it cannot.
    /// A scene read ahead is taken from the helper (see ReadSceneAhead).
    std::shared_ptr<const engine::serial::SceneDocument> LoadScene(const std::string& name);
    /// Starts reading the scene file "Scenes/<name>.json", checking it, and reading the assets
    /// it names, on the helper. The next LoadScene of that name takes the result (waiting for
    /// the helper, or doing the work itself when the helper has not begun it) and writes its
    /// log lines then; the loads of the build that follows take those assets as if they read
    /// their files then. Nothing happens when that scene is being read ahead already.
    void ReadSceneAhead(const std::string& name);
    /// Forgets the assets read ahead (with a scene or a template) that no load has taken.
    void DropAssetsReadAhead() { assetsAhead_.clear(); }
    /// Assets held in memory now, in use or put aside. UnloadUnusedAssets sweeps at the end of
    /// the frame.
    std::size_t LoadedCount() const { return cache_.size() + aside_.size(); }
    /// Waits until the helper has done every job given to it so far (reads, read-aheads and the
    /// freeing of released assets); for tests that check what stays in memory or who read what.
    void WaitForHelper();
    /// Files read so far (each load that found no asset in memory).
    std::size_t FilesRead() const { return filesRead_; }
    const std::filesystem::path& root() const { return root_; }

  private:
    /// What a load read from its file, with the log lines it wrote meanwhile.
    struct Decoded {
        std::shared_ptr<engine::Asset> asset;
        std::vector<engine::LogDeferral::Line> lines;
    };
    /// What an asynchronous load read: its asset and, for a template, the assets it names (by
    /// path), read with it on the helper.
    struct AsyncRead {
        Decoded decoded;
        std::map<std::string, Decoded> named;
    };

    /// The asset at `path` when it is in memory (in use or put aside), else none.
    std::shared_ptr<engine::Asset> FromMemory(const std::string& path);
    /// A load on the helper, numbered so that a later load of the same path is told apart.
    struct InFlight {
        std::uint64_t number = 0;
        std::shared_future<AsyncRead> result;
        /// Its job's number with the helper.
        std::uint64_t job = 0;
    };
    /// Takes the result of the load of `path` in flight as `load` (waiting for it if it is not
    /// done): writes its lines and keeps its asset, once. Returns the asset.
    std::shared_ptr<engine::Asset> Finish(const std::string& path, const InFlight& load);
    void Sweep();
    /// Writes `lines` (an asset's, collected where it was read), but an error line that this
    /// loader has written before: a bad file that every level asks for is reported once a run.
    void WriteOnce(const std::vector<engine::LogDeferral::Line>& lines);
    /// A scene file read and checked, with the assets it names (by path), each with its lines.
    struct SceneRead {
        std::shared_ptr<const engine::serial::SceneDocument> document;
        std::vector<engine::LogDeferral::Line> lines;
        std::map<std::string, Decoded> assets;
    };
    /// A scene being read ahead on the helper: its result and its job's number.
    struct SceneAhead {
        std::shared_future<SceneRead> result;
        std::uint64_t job = 0;
    };
    /// Reads and checks the scene file, writing its error lines; when `assetPaths` is given,
    /// the paths of the assets the file names are added to it. Safe on the helper thread.
    std::shared_ptr<const engine::serial::SceneDocument> ReadScene(
        const std::string& name, std::vector<std::string>* assetPaths);
    /// LoadUncached with its log lines kept (for the main thread to write); safe on the helper.
    Decoded Decode(const std::string& path, std::vector<std::string>* assetPaths);
    /// Decode of each of `paths` but `except`, by path.
    std::map<std::string, Decoded> DecodeAll(const std::vector<std::string>& paths,
                                             const std::string& except);
    /// Reads and parses the file; safe on the helper thread (it only reads the folder and the
    /// engine's type registry). When `assetPaths` is given, the paths of the assets a template
    /// names are added to it.
    std::shared_ptr<engine::Asset> LoadUncached(const std::string& path,
                                                std::vector<std::string>* assetPaths = nullptr);

    engine::Engine& engine_;
    std::filesystem::path root_;
    std::map<std::string, std::shared_ptr<engine::Asset>> cache_;
    /// Put aside by the last sweep: nothing held them then.
    std::map<std::string, std::shared_ptr<engine::Asset>> aside_;
    std::map<std::string, InFlight> inFlight_;
    std::map<std::string, SceneAhead> scenesAhead_;
    /// Assets read ahead with a scene or with a template loaded asynchronously, until a load
    /// takes them; the scene's are dropped after its build, the others at the next sweep.
    std::map<std::string, Decoded> assetsAhead_;
    std::uint64_t loadsStarted_ = 0;
    std::size_t filesRead_ = 0;
    /// The error lines WriteOnce has written.
    std::set<std::string> said_;
    /// The paths LoadNamed has reported missing.
    std::set<std::string> missingSaid_;
    bool sweepPending_ = false;
    /// Completions posted to the engine check it before they touch the loader.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    // Last, so that it is gone (its queued jobs run) before what they read.
    LoadWorker worker_;
};

/// Scenes from the loader's "Scenes" folder, for Engine::LoadScene.
class FileSceneSource final : public engine::SceneSource {
  public:
    explicit FileSceneSource(FileResourceLoader& loader) : loader_(loader) {}
    bool BuildScene(engine::Engine& engine, const std::string& name,
                    std::vector<engine::GameObject*>& roots) override;
    /// Once the scene `after` is built, the scene `next` (which the game goes to from it) is
    /// read ahead on the loader's helper (FileResourceLoader::ReadSceneAhead), so that loading
    /// it reads no file on the main thread.
    void ReadAhead(std::string after, std::string next);

  private:
    FileResourceLoader& loader_;
    std::vector<std::pair<std::string, std::string>> readAhead_;
};

}  // namespace platform
