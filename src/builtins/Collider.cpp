/*
 * Builds one collision shape from the component's fields when it wakes and attaches it to the
 * Rigidbody on the same object, if there is one. The scale is baked in at that moment, so later
 * edits to the fields or the object's scale do not reach the shape. The PhysicsSystem keeps the
 * handle beside the component, so that a raycast can lead back to it.
 */
#include "builtins/Collider.h"

#include <algorithm>

#include "builtins/PhysicsSystem.h"
#include "builtins/Rigidbody.h"
#include "engine/Describe.h"
#include "engine/Engine.h"

namespace builtins {
namespace {

// Multiplies the scales up the parent chain, ignoring rotations between levels; 2 under a parent
// of -0.5 gives 1, as abs drops the mirroring.
glm::vec3 LossyScale(const engine::Transform& t) {
    glm::vec3 s = t.localScale;
    for (const engine::Transform* p = t.parent(); p; p = p->parent()) {
        s *= p->localScale;
    }
    return glm::abs(s);
}

}  // namespace

void Collider::Describe(engine::TypeRegistry::Builder<Collider>& t) {
    t.Field("shape", &Collider::shape)
        .Field("size", &Collider::size)
        .Field("radius", &Collider::radius)
        .Field("height", &Collider::height)
        .Field("center", &Collider::center);
}

void Collider::Awake() {
    system_ = engine().services().Get<PhysicsSystem>();
    if (!system_) {
        return;
    }
    const glm::vec3 scale = LossyScale(transform());
    platform::PhysicsWorld::Shape s;
    s.center = center * scale;
    switch (shape) {
        case Shape::Sphere:
            s.kind = platform::PhysicsWorld::ShapeKind::Sphere;
            // A sphere cannot stretch, so the largest axis counts: radius 0.5 at scale (1, 3, 2)
            // becomes 1.5.
            s.radius = radius * std::max({scale.x, scale.y, scale.z});
            break;
        case Shape::Capsule:
            s.kind = platform::PhysicsWorld::ShapeKind::Capsule;
            s.radius = radius * std::max(scale.x, scale.z);
            s.height = height * scale.y;
            break;
        case Shape::Box:
        default:
            s.kind = platform::PhysicsWorld::ShapeKind::Box;
            s.halfExtents = size * 0.5f * scale;
            break;
    }
    platform::PhysicsWorld::BodyHandle body = 0;
    if (engine::Ref<Rigidbody> rb = gameObject().GetComponent<Rigidbody>()) {
        // Makes the body now if the Rigidbody has not woken yet, so the order of waking does not
        // matter.
        body = rb->EnsureBody();
    }
    handle_ = system_->world().CreateCollider(s, gameObject().layer(), body,
                                              {transform().position(), transform().rotation()});
    system_->Add(this, handle_);
}

void Collider::OnDestroy() {
    if (system_ && handle_) {
        system_->Remove(handle_);
        system_->world().DestroyCollider(handle_);
        handle_ = 0;
    }
}

}  // namespace builtins
