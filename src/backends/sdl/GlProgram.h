#pragma once

#include <string>

#include <epoxy/gl.h>
#include <glm/glm.hpp>

namespace platform::sdl {

/// A linked GLSL program. Needs a current GL context for its whole life.
class GlProgram {
  public:
    /// Compiles and links; on failure `error` holds the driver's log and the program is empty.
    GlProgram(const char* vertexSource, const char* fragmentSource, std::string& error);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    bool valid() const { return id_ != 0; }
    void Use() const { glUseProgram(id_); }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

    void Set(const char* name, int v) const { glUniform1i(Uniform(name), v); }
    void Set(const char* name, float v) const { glUniform1f(Uniform(name), v); }
    void Set(const char* name, const glm::vec2& v) const;
    void Set(const char* name, const glm::vec3& v) const;
    void Set(const char* name, const glm::vec4& v) const;
    void Set(const char* name, const glm::mat3& m) const;
    void Set(const char* name, const glm::mat4& m) const;

  private:
    GLuint id_ = 0;
};

}  // namespace platform::sdl
