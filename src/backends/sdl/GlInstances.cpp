/*
 * Feeds the matrices of instanced draws from one GL buffer. Upload refills the buffer, Attach
 * points the bound vertex array at a run of its copies, and Detach switches those attributes off
 * after the draw.
 */
#include "backends/sdl/GlInstances.h"

#include <cstddef>

#include "backends/sdl/GlBufferOffset.h"

namespace platform::sdl {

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
    // The starting copy is put into the attribute offsets, so the draw itself can count its copies
    // from 0. With first = 2, model column 1 is read from 2 * sizeof(Instance) + 16 bytes.
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(Instance);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    for (GLuint column = 0; column < 4; ++column) {
        const GLuint location = kModelLocation + column;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(
            location, 4, GL_FLOAT, GL_FALSE, stride,
            GlBufferOffset(base + offsetof(Instance, model) + column * sizeof(glm::vec4)));
        // A divisor of 1 moves the attribute on once per copy instead of once per vertex.
        glVertexAttribDivisor(location, 1);
    }
    for (GLuint column = 0; column < 3; ++column) {
        const GLuint location = kNormalLocation + column;
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(
            location, 3, GL_FLOAT, GL_FALSE, stride,
            GlBufferOffset(base + offsetof(Instance, normal) + column * sizeof(glm::vec3)));
        glVertexAttribDivisor(location, 1);
    }
}

void GlInstances::Detach() {
    // The two matrices take adjacent locations, 4 to 7 and 8 to 10, so one loop covers both.
    for (GLuint location = kModelLocation; location < kNormalLocation + 3; ++location) {
        glDisableVertexAttribArray(location);
    }
}

}  // namespace platform::sdl
