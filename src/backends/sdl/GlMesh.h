#pragma once

#include <epoxy/gl.h>

#include "backends/sdl/MeshData.h"

namespace platform::sdl {

/// A mesh in GL buffers with the vertex layout of MeshVertex: position (0), normal (1), uv (2),
/// colour (3). A dynamic mesh can be refilled every frame (the web line). Needs a current GL
/// context for its whole life.
class GlMesh {
  public:
    explicit GlMesh(const MeshData& data, bool dynamic = false);
    ~GlMesh();
    GlMesh(const GlMesh&) = delete;
    GlMesh& operator=(const GlMesh&) = delete;

    /// Replaces the contents (a dynamic mesh).
    void Update(const MeshData& data);
    void Draw() const;
    /// Draws `count` copies, each with its own matrices, copies `first` onward of `instances`.
    void DrawInstanced(const class GlInstances& instances, GLsizei first, GLsizei count) const;

  private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    GLuint ibo_ = 0;
    GLsizei count_ = 0;
    GLenum usage_;
};

}  // namespace platform::sdl
