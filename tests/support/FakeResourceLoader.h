#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/SceneDocument.h"
#include "engine/serialization/JsonRecord.h"
#include "platform/ResourceLoader.h"

namespace test {

/// A ResourceLoader over assets that the test puts in by path: templates from JSON text (checked
/// against the engine's registered types, as a packaged file is), materials and clips. An
/// asynchronous load completes on the next frame, as the file loader's does; every requested
/// path is recorded. Assets stay until the test removes them (UnloadUnusedAssets only counts).
class FakeResourceLoader final : public platform::ResourceLoader {
  public:
    explicit FakeResourceLoader(engine::Engine& engine) : engine_(engine) {}

    /// A template from the text of a template file; raises JsonError when the file is bad.
    void AddTemplate(const std::string& path, const std::string& text) {
        auto document = engine::serial::ParseJson(text, path + ".json");
        auto parsed = engine::serial::SceneDocument::Parse(std::move(*document), path + ".json",
                                                           engine_.types());
        assets_[path] = std::make_shared<DocumentTemplate>(path, std::move(parsed), *this);
    }
    std::shared_ptr<engine::Material> AddMaterial(const std::string& path,
                                                  glm::vec4 color = glm::vec4(1.0f)) {
        auto material = std::make_shared<engine::Material>(path);
        material->color = color;
        assets_[path] = material;
        return material;
    }
    std::shared_ptr<engine::AudioClip> AddClip(const std::string& path) {
        auto clip = std::make_shared<engine::AudioClip>(path);
        clip->samples.assign(480, 0);
        assets_[path] = clip;
        return clip;
    }
    void Remove(const std::string& path) { assets_.erase(path); }
    /// The asset at `path`, or none.
    std::shared_ptr<engine::Asset> Find(const std::string& path) const {
        auto it = assets_.find(path);
        return it == assets_.end() ? nullptr : it->second;
    }

    std::shared_ptr<const engine::Template> LoadTemplate(const std::string& path) override {
        return std::dynamic_pointer_cast<const engine::Template>(Find(path));
    }
    std::shared_ptr<engine::Material> LoadMaterial(const std::string& path) override {
        return std::dynamic_pointer_cast<engine::Material>(Find(path));
    }
    std::shared_ptr<const engine::AudioClip> LoadClip(const std::string& path) override {
        return std::dynamic_pointer_cast<const engine::AudioClip>(Find(path));
    }
    engine::AsyncOperation<std::shared_ptr<engine::Asset>> LoadAsync(
        const std::string& path) override {
        requests_.push_back(path);
        engine::AsyncOperation<std::shared_ptr<engine::Asset>> op;
        engine_.PostToMainThread([op, asset = Find(path)] { op.Complete(asset); });
        return op;
    }
    void UnloadUnusedAssets() override { ++unloadCount_; }

    /// Paths of every asynchronous load, oldest first.
    const std::vector<std::string>& requests() const { return requests_; }
    /// The requests whose path starts with `prefix`.
    std::vector<std::string> RequestsOf(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& p : requests_) {
            if (p.rfind(prefix, 0) == 0) {
                out.push_back(p);
            }
        }
        return out;
    }
    int unloadCount() const { return unloadCount_; }

  private:
    class DocumentTemplate final : public engine::Template {
      public:
        DocumentTemplate(std::string path,
                         std::shared_ptr<const engine::serial::SceneDocument> document,
                         FakeResourceLoader& loader)
            : Template(std::move(path)), document_(std::move(document)), loader_(loader) {}
        engine::GameObject* BuildUnwoken(engine::Engine& engine,
                                         engine::Transform* parent) const override {
            std::vector<engine::GameObject*> roots;
            const engine::serial::SceneDocument::AssetSource assets = [this](const std::string& p) {
                return loader_.Find(p);
            };
            if (!document_->Build(engine, parent, assets, roots) || roots.empty()) {
                return nullptr;
            }
            return roots.front();
        }

      private:
        std::shared_ptr<const engine::serial::SceneDocument> document_;
        FakeResourceLoader& loader_;
    };

    engine::Engine& engine_;
    std::map<std::string, std::shared_ptr<engine::Asset>> assets_;
    std::vector<std::string> requests_;
    int unloadCount_ = 0;
};

}  // namespace test
