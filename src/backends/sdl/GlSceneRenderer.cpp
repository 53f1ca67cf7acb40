/*
 * Draws a frame's scene records with one shader program. Draw clears the viewport, draws the
 * opaque meshes in instanced groups, then blends billboards and lines over them. Meshes and
 * textures are made on first use and kept, while one line mesh and one instance buffer are
 * refilled as needed. Uniforms keep their values between draws, so each pass sets those it depends
 * on.
 */
#include "backends/sdl/GlSceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace platform::sdl {
namespace {

// A matrix attribute takes one location per column, so aModel fills 4 to 7 and aNormalMatrix 8 to
// 10, as GlInstances lays them out. For flat depth, the depth of the model's origin is multiplied
// by the vertex's own w, because the GPU divides by that w afterwards; every vertex then ends at
// the same depth.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aColor;
layout(location = 4) in mat4 aModel;
layout(location = 8) in mat3 aNormalMatrix;
uniform int uInstanced;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
uniform vec4 uUvTransform;
uniform int uFlatDepth;
out vec3 vNormal;
out vec2 vUv;
out vec3 vColor;
void main() {
    // Copies of one mesh in one material come in one draw, each with its own matrices.
    mat4 model = uInstanced == 1 ? aModel : uModel;
    mat3 normalMatrix = uInstanced == 1 ? aNormalMatrix : uNormalMatrix;
    vec4 world = model * vec4(aPosition, 1.0);
    vNormal = normalMatrix * aNormal;
    vUv = aUv * uUvTransform.xy + uUvTransform.zw;
    vColor = aColor;
    gl_Position = uViewProjection * world;
    if (uFlatDepth == 1) {
        // A picture is hidden only by what is in front of its centre.
        vec4 anchor = uViewProjection * vec4(model[3].xyz, 1.0);
        gl_Position.z = anchor.z / anchor.w * gl_Position.w;
    }
}
)";

// The discard matters most in the opaque pass, where a clear pixel would otherwise still write
// depth and hide what is behind it. uLightDirection is the way the light travels, hence the minus
// sign. With an ambient of 0.4 and a direct part of 0.5 the light is 0.4 + 0.6 * 0.5 = 0.7; a face
// turned away keeps the 0.4.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec2 vUv;
in vec3 vColor;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform int uLit;
uniform vec3 uLightDirection;
uniform float uAmbient;
out vec4 fragColor;
void main() {
    vec4 base = texture(uTexture, vUv) * uColor * vec4(vColor, 1.0);
    if (base.a < 0.004) {
        discard;
    }
    float light = 1.0;
    if (uLit == 1) {
        float direct = max(dot(normalize(vNormal), -uLightDirection), 0.0);
        light = uAmbient + (1.0 - uAmbient) * direct;
    }
    fragColor = vec4(base.rgb * light, base.a);
}
)";

const glm::vec3 kLightDirection = glm::normalize(glm::vec3(0.3f, -0.8f, 0.6f));

MeshData BuildShape(MeshShape shape) {
    switch (shape) {
        case MeshShape::Sphere:
            return MeshData::Sphere();
        case MeshShape::Plane:
            return MeshData::Plane();
        case MeshShape::Hand:
            return MeshData::Hand();
        case MeshShape::Billboard:
            return MeshData::Billboard();
        case MeshShape::Capsule:
            return MeshData::Capsule(2.0f);
        case MeshShape::Box:
        default:
            return MeshData::Box();
    }
}

}  // namespace

// The program is compiled before the renderer is made, so a failure returns null with the log in
// `error` and no other GL objects are created.
std::unique_ptr<GlSceneRenderer> GlSceneRenderer::Create(std::string& error) {
    auto program = std::make_unique<GlProgram>(kVertexShader, kFragmentShader, error);
    if (!program->valid()) {
        return nullptr;
    }
    return std::unique_ptr<GlSceneRenderer>(new GlSceneRenderer(std::move(program)));
}

GlSceneRenderer::GlSceneRenderer(std::unique_ptr<GlProgram> program)
    : program_(std::move(program)),
      lineMesh_(std::make_unique<GlMesh>(MeshData{}, true)),
      instances_(std::make_unique<GlInstances>()) {}

GlSceneRenderer::~GlSceneRenderer() = default;

// Generates and uploads a texture on the first request for its name; later requests find it in
// textures_.
const GlTexture& GlSceneRenderer::Texture(const std::string& name) {
    if (auto it = textures_.find(name); it != textures_.end()) {
        return *it->second;
    }
    std::optional<TextureImage> image = GenerateTexture(name);
    if (!image) {
        engine::Log::Warning("The renderer has no texture named '" + name +
                             "'; drawing it plain. Use one of white, web, webSplat, emojiN, "
                             "checker, floor, wall, panel, star, starOutline");
        // Kept under its own name as plain white, so the warning comes once.
        image = GenerateTexture("white");
    }
    auto& slot = textures_[name];
    slot = std::make_unique<GlTexture>(*image);
    return *slot;
}

const GlMesh& GlSceneRenderer::Mesh(const MeshDraw& draw) {
    if (draw.shape == MeshShape::Capsule) {
        // Capsules differ in their proportions; nearby ones share a mesh.
        const int key =
            std::clamp(static_cast<int>(std::lround(draw.capsuleHeight * 8.0f)), 8, 160);
        // The key is the height in eighths: 2.3 gives 18.4, rounded to 18, and so a mesh 2.25
        // high. The clamp keeps heights within 1 to 20 and the cache to at most 153 meshes.
        auto& slot = capsules_[key];
        if (!slot) {
            slot = std::make_unique<GlMesh>(MeshData::Capsule(static_cast<float>(key) / 8.0f));
        }
        return *slot;
    }
    auto& slot = meshes_[draw.shape];
    if (!slot) {
        slot = std::make_unique<GlMesh>(BuildShape(draw.shape));
    }
    return *slot;
}

void GlSceneRenderer::SetMaterial(const MaterialLook* material) {
    // A renderer without a material draws in neutral grey.
    const glm::vec4 color = material ? material->color : glm::vec4(0.7f, 0.7f, 0.7f, 1.0f);
    program_->Set("uColor", color);
    const glm::vec2 scale = material ? material->textureScale : glm::vec2(1.0f);
    const glm::vec2 offset = material ? material->textureOffset : glm::vec2(0.0f);
    // The shader multiplies by xy and then adds zw, so the scale comes first and the offset is not
    // scaled.
    program_->Set("uUvTransform", glm::vec4(scale, offset));
    Texture(material ? material->texture : std::string()).Bind(0);
}

void GlSceneRenderer::DrawOpaque(const SceneDrawList& list) {
    const std::vector<MeshDraw>& draws = list.opaque;
    // The draws of one mesh in one material become one instanced draw, the groups in the order
    // of their first draw.
    groups_.clear();
    for (std::size_t i = 0; i < draws.size(); ++i) {
        const MeshDraw& draw = draws[i];
        const glm::mat3 linear(draw.model);
        const float det = glm::determinant(linear);
        // A singular matrix has no inverse, so the normal matrix below could not be formed. The
        // limit corresponds to an even scale of about 0.0001, whose cube is 1e-12.
        if (!std::isfinite(det) || std::abs(det) < 1e-12f) {
            continue;  // a zero scale shows nothing
        }
        // The caches hold one mesh per shape or capsule key, so comparing addresses is enough to
        // tell meshes apart.
        const GlMesh* mesh = &Mesh(draw);
        const MaterialIndex material = draw.material;
        auto group = std::find_if(groups_.begin(), groups_.end(), [&](const Group& g) {
            return g.mesh == mesh && g.material == material;
        });
        if (group == groups_.end()) {
            groups_.push_back(Group{mesh, material, {}});
            group = groups_.end() - 1;
        }
        group->members.push_back(i);
    }
    instanceData_.clear();
    // Copies are stored group by group, so each group is one unbroken run. Groups with draws {0,
    // 2} and {1} are stored as 0, 2, 1 and drawn with first 0, count 2, then first 2, count 1.
    for (const Group& group : groups_) {
        for (const std::size_t i : group.members) {
            const glm::mat3 linear(draws[i].model);
            // The inverse transpose keeps normals at right angles to their surface under an uneven
            // scale.
            instanceData_.push_back({draws[i].model, glm::transpose(glm::inverse(linear))});
        }
    }
    if (instanceData_.empty()) {
        return;
    }
    instances_->Upload(instanceData_);
    program_->Set("uInstanced", 1);
    program_->Set("uLit", 1);
    program_->Set("uFlatDepth", 0);
    GLsizei first = 0;
    for (const Group& group : groups_) {
        const auto count = static_cast<GLsizei>(group.members.size());
        SetMaterial(list.Material(group.material));
        group.mesh->DrawInstanced(*instances_, first, count);
        first += count;
        ++drawCalls_;
    }
    // DrawMesh and DrawLine pass their matrices as uniforms and rely on this being 0.
    program_->Set("uInstanced", 0);
}

void GlSceneRenderer::DrawMesh(const MeshDraw& draw, const SceneDrawList& list, bool lit,
                               bool billboard) {
    const glm::mat3 linear(draw.model);
    const float det = glm::determinant(linear);
    if (!std::isfinite(det) || std::abs(det) < 1e-12f) {
        return;  // a zero scale shows nothing
    }
    program_->Set("uModel", draw.model);
    program_->Set("uNormalMatrix", glm::transpose(glm::inverse(linear)));
    program_->Set("uLit", lit ? 1 : 0);
    program_->Set("uFlatDepth", billboard ? 1 : 0);
    SetMaterial(list.Material(draw.material));
    Mesh(draw).Draw();
    ++drawCalls_;
}

void GlSceneRenderer::DrawLine(const LineDraw& line, const SceneDrawList& list, int height) {
    const glm::vec3 along = line.to - line.from;
    const float length = glm::length(along);
    const glm::vec3 mid = 0.5f * (line.from + line.to);
    // At right angles both to the line and to the view of its middle, so the flat strip turns its
    // face to the eye.
    glm::vec3 side = glm::cross(along, list.eye - mid);
    if (glm::length(side) < 1e-6f) {
        side = list.cameraRight;  // seen end on
    }
    side = glm::normalize(side);
    // A thin line stays at least kMinLinePixels wide on screen at each end, so that the web
    // never breaks up into stray pixels far away.
    const float pixelsPerUnitAtOne = 0.5f * list.projection[1][1] * static_cast<float>(height);
    // For a perspective view 960 pixels high with projection[1][1] = 2, a unit covers 960 pixels
    // at depth 1 and 96 at depth 10, so a pixel there is 10 / 960 units wide. The floor on depth
    // keeps the minimum positive for points beside or behind the eye.
    auto halfWidthAt = [&](const glm::vec3& p) {
        const float depth = std::max(glm::dot(p - list.eye, list.cameraForward), 1e-3f);
        const float minimum = kMinLinePixels * depth / std::max(pixelsPerUnitAtOne, 1e-6f);
        return 0.5f * std::max(line.width, minimum);
    };
    const glm::vec3 sideFrom = side * halfWidthAt(line.from);
    const glm::vec3 sideTo = side * halfWidthAt(line.to);
    // The texture repeats every six widths along the line.
    const float repeats = length / (6.0f * std::max(line.width, 1e-4f));
    MeshData strip;
    const glm::vec3 corners[4] = {line.from - sideFrom, line.from + sideFrom, line.to + sideTo,
                                  line.to - sideTo};
    const glm::vec2 uvs[4] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {repeats, 1.0f}, {repeats, 0.0f}};
    for (int i = 0; i < 4; ++i) {
        MeshVertex v;
        v.position = corners[i];
        v.uv = uvs[i];
        strip.vertices.push_back(v);
    }
    strip.indices = {0, 1, 2, 0, 2, 3};
    // One mesh serves all lines: GL runs commands in order, so each draw sees the contents
    // uploaded just before it.
    lineMesh_->Update(strip);
    // The corners are already in world space, so the model matrix is the identity.
    program_->Set("uModel", glm::mat4(1.0f));
    program_->Set("uNormalMatrix", glm::mat3(1.0f));
    program_->Set("uLit", 0);
    program_->Set("uFlatDepth", 0);
    SetMaterial(list.Material(line.material));
    lineMesh_->Draw();
    ++drawCalls_;
}

void GlSceneRenderer::Draw(const SceneDrawList& list, int width, int height) {
    drawCalls_ = 0;
    glViewport(0, 0, width, height);
    glClearColor(list.background.x, list.background.y, list.background.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera the frame is just the background colour.
    if (!list.hasCamera) {
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides of a face are drawn, so the winding of flat shapes and line strips does not
    // matter.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    // The program has to be in use before any Set below.
    program_->Use();
    program_->Set("uViewProjection", list.projection * list.view);
    program_->Set("uLightDirection", kLightDirection);
    program_->Set("uAmbient", kAmbient);
    program_->Set("uTexture", 0);

    program_->Set("uInstanced", 0);
    DrawOpaque(list);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Depth is still tested, so opaque meshes hide what is behind them, but blended pictures leave
    // no depth and cannot cut holes in one another. Where they overlap, the order of the lists
    // decides, with lines after billboards.
    glDepthMask(GL_FALSE);
    for (const MeshDraw& draw : list.billboards) {
        DrawMesh(draw, list, false, true);
    }
    for (const LineDraw& line : list.lines) {
        DrawLine(line, list, height);
    }
    // glClear obeys the depth mask, so with writes left off the next clear would keep this frame's
    // depth.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
}

}  // namespace platform::sdl
