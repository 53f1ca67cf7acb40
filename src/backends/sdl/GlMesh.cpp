/*
 * Keeps a triangle mesh in a vertex and an index buffer, with a vertex array that remembers the
 * layout. The constructor records the layout once and fills the buffers through Update, which can
 * replace the contents later. Both draws then only bind the vertex array, and skip a mesh without
 * indices.
 */
#include "backends/sdl/GlMesh.h"

#include "backends/sdl/GlInstances.h"

#include <cstddef>

#include "backends/sdl/GlBufferOffset.h"

namespace platform::sdl {

GlMesh::GlMesh(const MeshData& data, bool dynamic)
    : usage_(dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The index buffer's binding is part of the vertex array's state, so it is made while vao_ is
    // bound; Update and the draws get it back by binding vao_.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    constexpr auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          GlBufferOffset(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          GlBufferOffset(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          GlBufferOffset(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride,
                          GlBufferOffset(offsetof(MeshVertex, color)));
    Update(data);
    glBindVertexArray(0);
}

GlMesh::~GlMesh() {
    glDeleteBuffers(1, &ibo_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void GlMesh::Update(const MeshData& data) {
    glBindVertexArray(vao_);
    // The GL_ARRAY_BUFFER binding is not kept by the vertex array, so it has to be made again
    // here.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), usage_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
                 data.indices.data(), usage_);
    count_ = static_cast<GLsizei>(data.indices.size());
}

void GlMesh::Draw() const {
    if (count_ == 0) {
        return;
    }
    glBindVertexArray(vao_);
    glDrawElements(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr);
}

void GlMesh::DrawInstanced(const GlInstances& instances, GLsizei first, GLsizei count) const {
    if (count_ == 0 || count <= 0) {
        return;
    }
    glBindVertexArray(vao_);
    instances.Attach(first);
    glDrawElementsInstanced(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr, count);
    // Enabled attributes are remembered in vao_; left on, a later Draw of this mesh would still
    // fetch from the instance buffer.
    GlInstances::Detach();
}

}  // namespace platform::sdl
