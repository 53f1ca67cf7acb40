/*
 * Builds the draw list for one frame by walking the scene's objects three times, and the order of
 * the walks matters. The first takes the camera, whose eye and axes the later walks use for depths
 * and billboards. The second draws the parts of skinned bodies and notes them in a set, and the
 * third draws lines and meshes, leaving out meshes on the noted objects. Both drawing walks turn
 * materials into indices through one shared table. At the end billboards and lines are sorted from
 * far to near, while opaque draws keep scene order.
 */
#include "builtins/SceneDrawList.h"

#include <algorithm>
#include <map>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "builtins/Camera.h"
#include "builtins/Collider.h"
#include "builtins/Renderers.h"
#include "engine/Asset.h"
#include "engine/Engine.h"

namespace builtins {
namespace {

using platform::LineDraw;
using platform::MaterialIndex;
using platform::MeshDraw;
using platform::MeshShape;
using platform::SceneDrawList;

/// The list's materials: one entry per material object, in the order of first use.
class MaterialTable {
  public:
    // Keeps a reference to the list and appends to its materials, so the list must outlive the
    // table.
    explicit MaterialTable(SceneDrawList& list) : list_(list) {}
    // Gives the index of the material's entry, copying colour, texture, scale and offset into the
    // list the first time the object is seen. Entries are keyed by address, so two materials with
    // equal values still get two entries.
    MaterialIndex Of(const engine::Material* material) {
        if (!material) {
            return platform::kNoMaterial;
        }
        // The candidate index is the list's size before the push below: with two entries present a
        // new material gets 2 and lands at position 2. For a known material emplace changes
        // nothing and the stored index is returned.
        auto [at, added] =
            indices_.emplace(material, static_cast<MaterialIndex>(list_.materials.size()));
        if (added) {
            list_.materials.push_back({material->color, material->texture,
                                       material->mainTextureScale, material->mainTextureOffset});
        }
        return at->second;
    }

  private:
    SceneDrawList& list_;
    std::map<const engine::Material*, MaterialIndex> indices_;
};

// Multiplies the local scales up the parent chain, axis by axis, ignoring the rotations between
// them. The result is never negative: a child of scale -0.5 under a parent of scale 2 gives 1, so
// a mirrored object still has a positive size.
glm::vec3 LossyScale(const engine::Transform& t) {
    glm::vec3 s = t.localScale;
    for (const engine::Transform* p = t.parent(); p; p = p->parent()) {
        s *= p->localScale;
    }
    return glm::abs(s);
}

// Position and rotation without scale. ColliderShape applies the scale itself, since a sphere or
// capsule must not be stretched unevenly by it.
glm::mat4 PoseMatrix(const engine::Transform& t) {
    return glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}

/// The collider's shape in the world, as the physics builds it from the object's scale.
MeshDraw ColliderShape(const Collider& collider) {
    const engine::Transform& t = collider.transform();
    const glm::vec3 scale = LossyScale(t);
    MeshDraw draw;
    // The centre is scaled by hand because the pose carries no scale; being applied after the
    // pose, the offset turns with the object.
    glm::mat4 m = glm::translate(PoseMatrix(t), collider.center * scale);
    switch (collider.shape) {
        case Collider::Shape::Sphere: {
            draw.shape = MeshShape::Sphere;
            // The largest axis decides, so the sphere stays round: radius 0.5 under scale (1, 3,
            // 2) gives a diameter of 3.
            const float d = 2.0f * collider.radius * std::max({scale.x, scale.y, scale.z});
            m = glm::scale(m, glm::vec3(d));
            break;
        }
        case Collider::Shape::Capsule: {
            draw.shape = MeshShape::Capsule;
            const float d = 2.0f * collider.radius * std::max(scale.x, scale.z);
            // Height is given in diameters, because the matrix below scales all axes by d. Radius
            // 0.5 and height 2 under scale (1, 3, 1) give d = 1 and a ratio of 6. A capsule lower
            // than its diameter is held at 1, and a diameter near zero takes 1 too, avoiding the
            // division.
            draw.capsuleHeight = d > 1e-6f ? std::max(1.0f, collider.height * scale.y / d) : 1.0f;
            m = glm::scale(m, glm::vec3(d));
            break;
        }
        case Collider::Shape::Box:
        default:
            draw.shape = MeshShape::Box;
            m = glm::scale(m, collider.size * scale);
            break;
    }
    draw.model = m;
    return draw;
}

// Looks up a mesh name by exact match. On an unknown name it returns false and leaves `out` as it
// was.
bool ShapeOf(const std::string& mesh, MeshShape& out) {
    static const std::pair<const char*, MeshShape> kShapes[] = {
        {"box", MeshShape::Box},         {"sphere", MeshShape::Sphere},
        {"capsule", MeshShape::Capsule}, {"plane", MeshShape::Plane},
        {"hand", MeshShape::Hand},       {"billboard", MeshShape::Billboard},
    };
    for (const auto& [name, shape] : kShapes) {
        if (mesh == name) {
            out = shape;
            return true;
        }
    }
    return false;
}

// Tells whether a mesh may take its size from the collider. Plane, hand and billboard have no
// matching collider shape, so they never do.
bool Fits(MeshShape shape, Collider::Shape collider) {
    return (shape == MeshShape::Box && collider == Collider::Shape::Box) ||
           (shape == MeshShape::Sphere && collider == Collider::Shape::Sphere) ||
           (shape == MeshShape::Capsule && collider == Collider::Shape::Capsule);
}

}  // namespace

SceneDrawList CollectScene(engine::Engine& engine) {
    SceneDrawList list;
    MaterialTable materials(list);
    // The first active camera draws; its projection uses the same screen size as its rays.
    engine.ForEachObject([&list](engine::GameObject& object) {
        // The walk visits every object regardless, so once a camera is found the rest are passed
        // over here.
        if (list.hasCamera) {
            return;
        }
        if (engine::Ref<Camera> camera = object.GetComponent<Camera>();
            camera && camera->isActiveAndEnabled()) {
            list.hasCamera = true;
            list.view = camera->ViewMatrix();
            list.projection = camera->ProjectionMatrix();
            list.eye = camera->transform().position();
            list.cameraRight = camera->transform().right();
            list.cameraUp = camera->transform().up();
            list.cameraForward = camera->transform().forward();
            list.background = camera->backgroundColor;
        }
    });
    // Signed distance along the view direction, not the straight distance to the eye: with the eye
    // at the origin looking along -z, the point (3, 0, -5) has depth 5. It reads the camera from
    // the list, so it must be called after the camera walk.
    auto depthOf = [&list](const glm::vec3& p) {
        return glm::dot(p - list.eye, list.cameraForward);
    };

    // Skinned bodies first: their bones are drawn by them only.
    std::set<const engine::GameObject*> bones;
    engine.ForEachObject([&](engine::GameObject& object) {
        for (const auto& component : object.components()) {
            auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(component.get());
            if (!skinned || !skinned->isActiveAndEnabled()) {
                continue;
            }
            for (const engine::Ref<engine::GameObject>& bone : skinned->bones) {
                // The insert comes last so that only bones about to be drawn enter the set. A bone
                // named twice, even by two renderers, is drawn once, in the material of the
                // renderer reached first.
                if (!bone || !bone->activeInHierarchy() || !bones.insert(bone.Get()).second) {
                    continue;
                }
                MeshDraw draw;
                if (engine::Ref<Collider> collider = bone->GetComponent<Collider>()) {
                    draw = ColliderShape(*collider);
                } else {
                    draw.model = bone->transform().LocalToWorldMatrix();
                }
                draw.material = materials.Of(skinned->material.get());
                list.opaque.push_back(std::move(draw));
            }
        }
    });

    engine.ForEachObject([&](engine::GameObject& object) {
        if (!object.activeInHierarchy()) {
            return;
        }
        for (const auto& component : object.components()) {
            if (component->IsDestroyed() || !component->enabled()) {
                continue;
            }
            if (auto* line = dynamic_cast<LineRenderer*>(component.get())) {
                const glm::vec3 a = line->GetPosition(0);
                const glm::vec3 b = line->GetPosition(1);
                // A line that is too short or has no width is dropped before its material is
                // looked up, so it adds no entry to the materials.
                if (glm::length(b - a) > 1e-4f && line->width > 0.0f) {
                    list.lines.push_back({a, b, line->width, materials.Of(line->material.get()),
                                          depthOf(0.5f * (a + b))});
                }
                continue;
            }
            auto* renderer = dynamic_cast<MeshRenderer*>(component.get());
            // Bones were already drawn in the skinned renderer's material; drawing their own mesh
            // too would put two shapes in one place.
            if (!renderer || bones.count(&object) != 0) {
                continue;
            }
            MeshDraw draw;
            if (!ShapeOf(renderer->mesh, draw.shape)) {
                continue;
            }
            draw.material = materials.Of(renderer->material.get());
            const engine::Transform& t = object.transform();
            if (draw.shape == MeshShape::Billboard) {
                const glm::vec3 scale = LossyScale(t);
                const glm::vec3 at = t.position() - list.cameraForward * 0.02f;
                glm::mat4 m(1.0f);
                // The columns are the camera's axes, so the object's own rotation has no effect
                // and only its x and y scale size the quad.
                m[0] = glm::vec4(list.cameraRight * scale.x, 0.0f);
                m[1] = glm::vec4(list.cameraUp * scale.y, 0.0f);
                m[2] = glm::vec4(list.cameraForward, 0.0f);
                m[3] = glm::vec4(at, 1.0f);
                draw.model = m;
                draw.depth = depthOf(at);
                list.billboards.push_back(std::move(draw));
                continue;
            }
            engine::Ref<Collider> collider = object.GetComponent<Collider>();
            if (collider && Fits(draw.shape, collider->shape)) {
                // ColliderShape returns a fresh draw, and assigning it would lose the material
                // index found above, so shape and material are kept aside and put back.
                const MeshShape shape = draw.shape;
                const MaterialIndex material = draw.material;
                draw = ColliderShape(*collider);
                draw.shape = shape;
                draw.material = material;
            } else {
                draw.model = t.LocalToWorldMatrix();
            }
            list.opaque.push_back(std::move(draw));
        }
    });
    auto farFirst = [](const auto& a, const auto& b) { return a.depth > b.depth; };
    // The sort is stable, so draws of equal depth keep the scene's order and do not swap between
    // frames.
    std::stable_sort(list.billboards.begin(), list.billboards.end(), farFirst);
    std::stable_sort(list.lines.begin(), list.lines.end(), farFirst);
    return list;
}

}  // namespace builtins
