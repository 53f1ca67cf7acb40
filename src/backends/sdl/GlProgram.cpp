/*
 * Builds a GLSL program from a vertex and a fragment source and sets its uniforms by name. The
 * stages are compiled one after the other and then linked; the first failure puts its log in
 * `error` and leaves id_ at 0. The setters write to the program in use, so Use has to come before
 * Set.
 */
#include "backends/sdl/GlProgram.h"

#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace platform::sdl {
namespace {

// The info log of a shader or a program, read through the matching pair of GL calls.
template <class GetIv, class GetLog>
std::string InfoLog(GLuint object, GetIv getIv, GetLog getLog) {
    // The length GL reports counts the closing null and is 0 when there is no log; one zeroed
    // character then still makes a valid empty string.
    GLint length = 0;
    getIv(object, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(std::max(length, 1)));
    getLog(object, length, nullptr, log.data());
    return log.data();
}

// The caller owns the shader returned. GL never names a shader 0, so 0 can stand for failure.
GLuint Compile(GLenum kind, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::GlProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    const GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    const GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentSource, error) : 0;
    if (!vs || !fs) {
        if (vs) {
            glDeleteShader(vs);
        }
        return;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; GL frees it when the program goes, so
    // both later paths need no shader cleanup.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        error = "link: " + InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
        glDeleteProgram(program);
        return;
    }
    id_ = program;
}

GlProgram::~GlProgram() {
    if (id_) {
        glDeleteProgram(id_);
    }
}

// A name that is not an active uniform gives location -1, which the glUniform calls ignore without
// an error.
void GlProgram::Set(const char* name, const glm::vec2& v) const {
    glUniform2fv(Uniform(name), 1, glm::value_ptr(v));
}
void GlProgram::Set(const char* name, const glm::vec3& v) const {
    glUniform3fv(Uniform(name), 1, glm::value_ptr(v));
}
void GlProgram::Set(const char* name, const glm::vec4& v) const {
    glUniform4fv(Uniform(name), 1, glm::value_ptr(v));
}
void GlProgram::Set(const char* name, const glm::mat3& m) const {
    // GLM stores matrices by column, as GL expects, so nothing is transposed.
    glUniformMatrix3fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}
void GlProgram::Set(const char* name, const glm::mat4& m) const {
    glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(m));
}

}  // namespace platform::sdl
