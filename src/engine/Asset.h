#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

/// A packaged asset loaded by path (without extension). Shared by whoever holds it; the loader
/// releases the ones nothing references any more.
class Asset {
  public:
    explicit Asset(std::string path) : path_(std::move(path)) {}
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

/// Surface settings of a renderer: a colour, an optional texture and its offset.
class Material : public Asset {
  public:
    using Asset::Asset;
    glm::vec4 color{1.0f};
    /// Name of a generated texture ("web", "checker"); empty for none.
    std::string texture;
    glm::vec2 mainTextureOffset{0.0f};
    glm::vec2 mainTextureScale{1.0f};

    /// A renderer's own instance of this material, so that changing its offset changes no other
    /// renderer.
    std::shared_ptr<Material> Clone() const {
        auto copy = std::make_shared<Material>(path());
        copy->color = color;
        copy->texture = texture;
        copy->mainTextureOffset = mainTextureOffset;
        copy->mainTextureScale = mainTextureScale;
        return copy;
    }
};

/// Stands for a packaged asset that a scene or template names and whose file cannot be used:
/// missing, not JSON, a bad member, a clip that cannot be played. Its loader has written the
/// error line that names the file. A field that can do without its asset (a material: drawn
/// plain; a clip: silent) reads it as none and says nothing more.
class UnusableAsset final : public Asset {
  public:
    using Asset::Asset;
};

/// A sound: 16-bit samples, interleaved by channel.
class AudioClip : public Asset {
  public:
    using Asset::Asset;
    int sampleRate = 48000;
    int channels = 1;
    std::vector<std::int16_t> samples;
    /// Length in seconds.
    double length() const {
        return channels > 0 && sampleRate > 0
                   ? static_cast<double>(samples.size()) / (channels * sampleRate)
                   : 0.0;
    }
};

}  // namespace engine
