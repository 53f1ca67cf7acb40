/*
 * Uploads a generated picture to an OpenGL texture name that the object owns from constructor to
 * destructor. Construction leaves the new texture bound on whichever unit was active, while Bind
 * picks the unit first and leaves it active.
 */
#include "backends/sdl/GlTexture.h"

#include <algorithm>

namespace platform::sdl {

GlTexture::GlTexture(const TextureImage& image) {
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    // Runs after the upload because it derives the smaller levels from level 0; the trilinear
    // minifying filter below needs them.
    glGenerateMipmap(GL_TEXTURE_2D);
    const GLint wrap = image.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    if (image.anisotropic) {
        if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic")) {
            GLfloat most = 1.0f;
            glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
            // A driver limit of 8 gives 8, one of 32 gives 16.
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(most, 16.0f));
        } else {
            // Without it, the coarsest levels (where the picture is all blur) are left out.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 2);
        }
    }
}

GlTexture::~GlTexture() {
    glDeleteTextures(1, &id_);
}

void GlTexture::Bind(int unit) const {
    glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + unit));
    glBindTexture(GL_TEXTURE_2D, id_);
}

}  // namespace platform::sdl
