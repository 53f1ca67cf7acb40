#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "platform/SceneDraw.h"

#include "backends/sdl/GlInstances.h"
#include "backends/sdl/GlMesh.h"
#include "backends/sdl/GlProgram.h"
#include "backends/sdl/GlTexture.h"

namespace platform::sdl {

/// Draws a SceneDrawList with OpenGL 3.3: the solid meshes lit by one directional light and an
/// ambient share that keeps a material's hue (a lit colour is the material colour times a
/// brightness; textures on each face's own 0..1 square, times the material's scale), then the
/// camera-facing pictures and the web lines, blended, far to near.
/// The solid draws of one mesh in one material go in one instanced draw call.
/// Meshes and textures are generated on first use and kept. Needs a current GL context for
/// its whole life; main thread only.
class GlSceneRenderer {
  public:
    /// None, with `error` set, when the shaders do not build.
    static std::unique_ptr<GlSceneRenderer> Create(std::string& error);
    ~GlSceneRenderer();
    GlSceneRenderer(const GlSceneRenderer&) = delete;
    GlSceneRenderer& operator=(const GlSceneRenderer&) = delete;

    /// Draws into the bound framebuffer of `width` x `height` pixels, clearing it first.
    void Draw(const SceneDrawList& list, int width, int height);

    /// The texture generated for `name` (white for an unknown name); for the UI's images.
    const GlTexture& Texture(const std::string& name);
    /// Draw calls of the last Draw.
    int drawCalls() const { return drawCalls_; }

    /// The share of a material's brightness that faces turned from the light keep.
    static constexpr float kAmbient = 0.42f;
    /// The narrowest a web line is drawn, in pixels, however thin or far it is.
    static constexpr float kMinLinePixels = 3.0f;

  private:
    explicit GlSceneRenderer(std::unique_ptr<GlProgram> program);
    const GlMesh& Mesh(const MeshDraw& draw);
    void DrawOpaque(const SceneDrawList& list);
    void DrawMesh(const MeshDraw& draw, const SceneDrawList& list, bool lit, bool billboard);
    void DrawLine(const LineDraw& line, const SceneDrawList& list, int height);
    void SetMaterial(const MaterialLook* material);

    std::unique_ptr<GlProgram> program_;
    std::map<MeshShape, std::unique_ptr<GlMesh>> meshes_;
    std::map<int, std::unique_ptr<GlMesh>> capsules_;
    std::map<std::string, std::unique_ptr<GlTexture>> textures_;
    std::unique_ptr<GlMesh> lineMesh_;
    std::unique_ptr<GlInstances> instances_;
    /// The solid draws of one mesh in one material, by their index in the list.
    struct Group {
        const GlMesh* mesh;
        MaterialIndex material;
        std::vector<std::size_t> members;
    };
    std::vector<Group> groups_;
    std::vector<GlInstances::Instance> instanceData_;
    int drawCalls_ = 0;
};

}  // namespace platform::sdl
