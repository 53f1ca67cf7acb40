#pragma once

#include <memory>
#include <string>

#include "engine/Asset.h"
#include "engine/AsyncOperation.h"
#include "engine/Template.h"

namespace platform {

/// Loads packaged assets by path without extension ("LevelPrefabs/Level0", "Skins/Skin1"):
/// templates of scene objects, materials and audio clips. Main thread only; an asynchronous load
/// completes on a later frame. A missing or unreadable asset yields none, with an error line
/// that names the path; the loader never throws to its caller.
class ResourceLoader {
  public:
    virtual ~ResourceLoader() = default;

    /// Synchronous loads; none when the path holds no asset of that kind.
    virtual std::shared_ptr<const engine::Template> LoadTemplate(const std::string& path) = 0;
    virtual std::shared_ptr<engine::Material> LoadMaterial(const std::string& path) = 0;
    virtual std::shared_ptr<const engine::AudioClip> LoadClip(const std::string& path) = 0;

    /// Starts an asynchronous load of whatever asset `path` holds; the operation completes on a
    /// later frame with the asset, or none. Callers check the kind they expect.
    virtual engine::AsyncOperation<std::shared_ptr<engine::Asset>> LoadAsync(
        const std::string& path) = 0;

    /// Releases every loaded asset that nothing outside the loader references any more, once
    /// the objects destroyed in this frame are gone (at the end of the frame). A loader may keep
    /// them aside until its next release, so that the next level loads the assets it shares with
    /// the last one from memory; an asset nobody asked for again is gone after that release.
    virtual void UnloadUnusedAssets() = 0;
};

}  // namespace platform
