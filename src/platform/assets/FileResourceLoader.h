#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/serialization/SceneDocument.h"
#include "platform/ResourceLoader.h"

namespace platform {

/// Packaged assets from a folder: "<path>.json" (a template, a material or a scene, told apart
/// by its "kind") and "<path>.wav" (16-bit PCM). Loaded assets are kept until nothing else
/// holds them and UnloadUnusedAssets runs. A missing asset yields none silently (callers have
/// their own rule for it); a malformed one yields none with an error line naming the file and
/// the member. Main thread only.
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
    /// The scene file "Scenes/<name>.json", checked; none (with an error line) when it cannot.
    std::shared_ptr<const engine::serial::SceneDocument> LoadScene(const std::string& name);
    /// Assets held in memory now. UnloadUnusedAssets releases at the end of the frame.
    std::size_t LoadedCount() const { return cache_.size(); }
    const std::filesystem::path& root() const { return root_; }

  private:
    std::shared_ptr<engine::Asset> LoadUncached(const std::string& path);

    engine::Engine& engine_;
    std::filesystem::path root_;
    std::map<std::string, std::shared_ptr<engine::Asset>> cache_;
    bool sweepPending_ = false;
};

/// Scenes from the loader's "Scenes" folder, for Engine::LoadScene.
class FileSceneSource final : public engine::SceneSource {
  public:
    explicit FileSceneSource(FileResourceLoader& loader) : loader_(loader) {}
    bool BuildScene(engine::Engine& engine, const std::string& name,
                    std::vector<engine::GameObject*>& roots) override;

  private:
    FileResourceLoader& loader_;
};

}  // namespace platform
