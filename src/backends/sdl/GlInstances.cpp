#include "backends/sdl/GlInstances.h"

#include <cstddef>
#include <cstdint>

namespace platform::sdl {
namespace {

const void* Offset(std::size_t bytes) {
    // GL takes attribute offsets as pointers into the bound buffer.
    // NOLINTNEXTLINE(performance-no-int-to-ptr): GL's API; the pointer is never dereferenced.
    return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(bytes));
}

}  // namespace

GlInstances::GlInstances() {
    glGenBuffers(1, &buffer_);
}

GlInstances::~GlInstances() {
    glDeleteBuffers(1, &buffer_);
}

void GlInstances::Upload(const std::vector<Instance>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)),
                 instances.data(), GL_STREAM_DRAW);
}

void GlInstances::Attach(GLsizei first) const {
    constexpr auto stride = static_cast<GLsizei>(sizeof(Instance));
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(Instance);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    for (GLuint column = 0; column < 4; ++column) {
        const GLuint location = kModelLocation + column;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(
            location, 4, GL_FLOAT, GL_FALSE, stride,
            Offset(base + offsetof(Instance, model) + column * sizeof(glm::vec4)));
        glVertexAttribDivisor(location, 1);
    }
    for (GLuint column = 0; column < 3; ++column) {
        const GLuint location = kNormalLocation + column;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(
            location, 3, GL_FLOAT, GL_FALSE, stride,
            Offset(base + offsetof(Instance, normal) + column * sizeof(glm::vec3)));
        glVertexAttribDivisor(location, 1);
    }
}

void GlInstances::Detach() {
    for (GLuint location = kModelLocation; location < kNormalLocation + 3; ++location) {
        glDisableVertexAttribArray(location);
    }
}

}  // namespace platform::sdl
