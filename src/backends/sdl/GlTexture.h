#pragma once

#include <epoxy/gl.h>

#include "backends/sdl/ProceduralTextures.h"

namespace platform::sdl {

/// A 2D RGBA texture with mipmaps, repeating or clamped as its picture asks. Needs a current GL
/// context for its whole life.
class GlTexture {
  public:
    explicit GlTexture(const TextureImage& image);
    ~GlTexture();
    GlTexture(const GlTexture&) = delete;
    GlTexture& operator=(const GlTexture&) = delete;

    GLuint id() const { return id_; }
    void Bind(int unit) const;

  private:
    GLuint id_ = 0;
};

}  // namespace platform::sdl
