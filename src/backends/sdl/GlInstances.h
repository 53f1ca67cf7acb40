#pragma once

#include <vector>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace platform::sdl {

/// The per-copy data of an instanced draw: each copy's model matrix and normal matrix, in one
/// GL buffer that a mesh's draw reads at attribute locations kModelLocation (four columns) and
/// kNormalLocation (three), one element per copy. Needs a current GL context for its whole
/// life.
class GlInstances {
  public:
    static constexpr GLuint kModelLocation = 4;
    static constexpr GLuint kNormalLocation = 8;

    struct Instance {
        glm::mat4 model;
        glm::mat3 normal;
    };

    GlInstances();
    ~GlInstances();
    GlInstances(const GlInstances&) = delete;
    GlInstances& operator=(const GlInstances&) = delete;

    /// Fills the buffer with `instances`, in order.
    void Upload(const std::vector<Instance>& instances);
    /// Points the attributes of the bound vertex array at copies first, first + 1, ...
    void Attach(GLsizei first) const;
    /// Turns the attributes off again in the bound vertex array, for draws of one copy.
    static void Detach();

  private:
    GLuint buffer_ = 0;
};

}  // namespace platform::sdl
