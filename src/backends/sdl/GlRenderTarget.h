#pragma once

#include <cstdint>
#include <vector>

#include <epoxy/gl.h>

namespace platform::sdl {

/// The framebuffer a frame is drawn into (colour and depth), then copied to the window. Drawing
/// off the window keeps the picture whole when the window is covered or larger than the screen,
/// and makes the screenshot read exactly what was drawn. Needs a current GL context.
class GlRenderTarget {
  public:
    GlRenderTarget() = default;
    ~GlRenderTarget();
    GlRenderTarget(const GlRenderTarget&) = delete;
    GlRenderTarget& operator=(const GlRenderTarget&) = delete;

    /// Makes it `width` x `height` pixels (at least 1x1); false when GL refuses the framebuffer.
    bool Resize(int width, int height);
    void Bind() const;
    /// Copies the picture to the window's framebuffer, which must be as large.
    void BlitToWindow() const;
    /// The picture as RGB rows, bottom row first.
    std::vector<std::uint8_t> ReadRgb() const;

    int width() const { return width_; }
    int height() const { return height_; }

  private:
    void Release();

    GLuint fbo_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace platform::sdl
