/*
 * Swings an object about its local Z axis on a sine wave while the Rigidbodies in its tree are
 * held kinematic. Enabling hands the tree to the PhysicsSystem, which groups its bodies at the
 * next step; disabling takes it back before the bodies turn dynamic.
 */
#include "builtins/Animator.h"

#include <cmath>

#include "builtins/PhysicsSystem.h"
#include "builtins/Rigidbody.h"
#include "engine/Describe.h"
#include "engine/Engine.h"

namespace builtins {
namespace {

template <class F>
void ForEachInTree(engine::Transform& t, F&& f) {
    f(t);
    for (engine::Transform* child : t.children()) {
        ForEachInTree(*child, f);
    }
}

}  // namespace

void Animator::Describe(engine::TypeRegistry::Builder<Animator>& t) {
    t.Field("swayDegrees", &Animator::swayDegrees).Field("swaySpeed", &Animator::swaySpeed);
}

void Animator::SetBodiesKinematic(bool kinematic) {
    ForEachInTree(transform(), [kinematic](engine::Transform& t) {
        if (engine::Ref<Rigidbody> rb = t.gameObject().GetComponent<Rigidbody>()) {
            rb->SetKinematic(kinematic);
        }
    });
}

void Animator::OnEnable() {
    // Taken on the first enable only: a later one could find the object mid-sway and let the rest
    // pose drift.
    if (!baseTaken_) {
        baseRotation_ = transform().localRotation;
        baseTaken_ = true;
    }
    SetBodiesKinematic(true);
    // The parts move together: the world moves them as one.
    if (auto* system = engine().services().Get<PhysicsSystem>()) {
        system->Add(this);
    }
}

void Animator::Update() {
    // At 0.8 cycles per second the phase reaches 0.25 after 0.3125 s, where the sine is 1 and the
    // sway its full 6 degrees.
    phase_ += engine().time().deltaTime() * swaySpeed;
    const float angle = glm::radians(swayDegrees) * std::sin(phase_ * 6.2831853f);
    transform().localRotation = baseRotation_ * glm::angleAxis(angle, glm::vec3(0.0f, 0.0f, 1.0f));
}

void Animator::OnDisable() {
    if (auto* system = engine().services().Get<PhysicsSystem>()) {
        system->Remove(this);
    }
    SetBodiesKinematic(false);
}

}  // namespace builtins
