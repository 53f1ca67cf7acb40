#include "gameplay/Player.h"

#include <algorithm>
#include <cmath>

#include "builtins/Collider.h"
#include "builtins/DragJoint.h"
#include "builtins/PhysicsSystem.h"
#include "builtins/Renderers.h"
#include "builtins/Rigidbody.h"
#include "builtins/UiEventSystem.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "gameplay/AudioManager.h"
#include "gameplay/Grabable.h"

namespace gameplay {
namespace {

constexpr glm::vec3 kWorldUp{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kWorldForward{0.0f, 0.0f, 1.0f};
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

/// The unit vector along `v`, or the zero vector when `v` is 1e-5 long or shorter.
glm::vec3 SafeNormalize(const glm::vec3& v) {
    const float length = glm::length(v);
    return length > 1e-5f ? v / length : glm::vec3(0.0f);
}

/// The rotation that turns +Z onto the unit vector `forward` with +Y toward world up; no
/// rotation for the zero vector. Straight up or down, the up side leans away from the turn.
glm::quat LookRotation(const glm::vec3& forward) {
    if (glm::dot(forward, forward) < 1e-12f) {
        return kIdentity;
    }
    glm::vec3 up = kWorldUp;
    if (glm::length(glm::cross(forward, up)) < 1e-6f) {
        up = forward.y > 0.0f ? -kWorldForward : kWorldForward;
    }
    return glm::quatLookAtLH(forward, up);
}

/// Normalised linear interpolation along the shorter way, the factor clamped to [0, 1].
glm::quat Nlerp(const glm::quat& from, glm::quat to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (glm::dot(from, to) < 0.0f) {
        to = -to;
    }
    const glm::quat mixed = from * (1.0f - t) + to * t;
    const float length = glm::length(mixed);
    return length > 1e-6f ? mixed / length : to;
}

}  // namespace

void Player::Describe(engine::TypeRegistry::Builder<Player>& t) {
    t.Field("lineRenderer", &Player::lineRenderer)
        .Field("mainCamera", &Player::mainCamera)
        .Field("handTransform", &Player::handTransform)
        .Field("maxDistance", &Player::maxDistance)
        .Field("shootPoint", &Player::shootPoint)
        .Field("layerMask", &Player::layerMask)
        .Field("grabableLayerMask", &Player::grabableLayerMask)
        .Field("grabbedObject", &Player::grabbedObject)
        .Field("isDragging", &Player::isDragging)
        .Field("joint", &Player::joint)
        .Field("pushForce", &Player::pushForce)
        .Field("webPng", &Player::webPng)
        .Field("returnToStartingRotTime", &Player::returnToStartingRotTime);
}

void Player::Start() {
    if (handTransform) {
        startingHandRotation = handTransform->transform().rotation();
    }
}

void Player::Update() {
    HandleResetHand();
    const auto* input = engine().services().Get<platform::PointerInput>();
    if (!input) {
        return;
    }
    pointer_ = input->Primary();
    // A press that began over the UI (a button, a dialog's panel or dim layer) is the UI's: the
    // hand neither shoots nor aims for it, nor for its drag and release. A grab the hand held
    // before a dialog came up is no such press: it goes on, and its release lets go as usual.
    const auto* ui = engine().services().Get<builtins::UiEventSystem>();
    if (ui && ui->PressBeganOverUi() && !isDragging) {
        return;
    }
    if (pointer_.pressedThisFrame) {
        HandleMouseDown();
    }
    if (!isDragging && pointer_.held) {
        HandleMouseHold();
    }
    if (isDragging && grabbedObject) {
        DragObject();
    }
    if (pointer_.releasedThisFrame) {
        ReleaseObject();
    }
}

std::optional<builtins::Camera::Ray> Player::AimingRay() const {
    if (!mainCamera) {
        return std::nullopt;
    }
    return mainCamera->ScreenPointToRay(pointer_.position);
}

std::optional<Player::WebHit> Player::CastWeb(const builtins::Camera::Ray& ray) const {
    const auto* physics = engine().services().Get<builtins::PhysicsSystem>();
    // A length that is not a positive finite number reaches nothing.
    if (!physics || !(maxDistance > 0.0f) || !std::isfinite(maxDistance)) {
        return std::nullopt;
    }
    const auto hit = physics->Raycast(ray.origin, ray.direction, maxDistance, layerMask);
    if (!hit || !hit->collider) {
        return std::nullopt;
    }
    return WebHit{hit->point, &hit->collider->gameObject()};
}

bool Player::IsLayerInLayerMask(int layer, std::uint32_t layerMask) {
    const int bit = ((layer % 32) + 32) % 32;
    return (layerMask & (std::uint32_t{1} << bit)) != 0;
}

void Player::HandleMouseDown() {
    if (const auto ray = AimingRay()) {
        if (const auto hit = CastWeb(*ray)) {
            SetTargetPoint(hit->point);
            if (IsLayerInLayerMask(hit->object->layer(), grabableLayerMask)) {
                PrepareToDrag(*hit->object, hit->point);
            }
        }
    }
    returnToStartingRotTimeCount = 0.0f;
    if (AudioManager::instance) {
        AudioManager::instance->PlayRandomWebClip();
    }
}

void Player::HandleMouseHold() {
    if (const auto ray = AimingRay()) {
        glm::vec3 endPoint = ray->origin + ray->direction * maxDistance;
        if (const auto hit = CastWeb(*ray)) {
            SetTargetPoint(hit->point);
            if (IsLayerInLayerMask(hit->object->layer(), grabableLayerMask)) {
                PrepareToDrag(*hit->object, hit->point);
            }
            endPoint = hit->point;
        }
        UpdateLineRenderer(endPoint);
        RotateHand(endPoint);
    }
    returnToStartingRotTimeCount = 0.0f;
}

void Player::PrepareToDrag(engine::GameObject& objectToGrab, const glm::vec3& targetPoint) {
    const engine::Ref<Grabable> grabable = objectToGrab.GetComponentInParent<Grabable>();
    if (!grabable) {
        // The level assets put a Grabable above every grabbable collider; a part without one
        // is not grabbed.
        return;
    }
    grabbedObject = objectToGrab.GetRef();
    grabbedObjRb = objectToGrab.GetComponent<builtins::Rigidbody>();
    currentGrabable = grabable;
    // The pivot is taken first: a listener may destroy the part.
    const glm::vec3 pivot = objectToGrab.transform().position();
    currentGrabable->onClicked.Invoke();
    plane.normal = kWorldForward;
    plane.distance = -glm::dot(kWorldForward, pivot);
    isDragging = true;
    if (joint) {
        joint->transform().SetPosition(targetPoint);
        joint->SetConnectedBody(grabbedObjRb);
    }
}

void Player::DragObject() {
    if (const auto ray = AimingRay()) {
        const float along = glm::dot(ray->direction, plane.normal);
        // A ray parallel to the plane, or one that meets it at or behind its origin, misses.
        if (std::abs(along) > 1e-6f) {
            const float enter = (-glm::dot(ray->origin, plane.normal) - plane.distance) / along;
            if (enter > 0.0f) {
                const glm::vec3 point = ray->origin + ray->direction * enter;
                if (webPng) {
                    webPng->transform().SetPosition(point);
                }
                if (joint) {
                    joint->transform().SetPosition(point);
                }
                UpdateLineRenderer(point);
                RotateHand(point);
            }
        }
    }
    returnToStartingRotTimeCount = 0.0f;
}

void Player::ReleaseObject() {
    if (joint) {
        joint->SetConnectedBody({});
    }
    isDragging = false;
    if (grabbedObject) {
        const engine::Ref<Grabable> grabable = currentGrabable;
        const engine::Ref<builtins::Rigidbody> body = grabbedObjRb;
        if (grabable) {
            // This may finish the level; the push still follows.
            grabable->onRelease.Invoke();
        }
        if (grabable && grabable->pushOnRelese && body && handTransform) {
            const glm::vec3 away =
                SafeNormalize(body->position() - handTransform->transform().position());
            body->AddImpulse(away * pushForce);
        }
    }
    grabbedObject.Reset();
    currentGrabable.Reset();
    grabbedObjRb.Reset();
    if (webPng) {
        webPng->SetActive(false);
    }
    ResetLineRenderer();
    returnToStartingRotTimeCount = 0.0f;
}

void Player::SetTargetPoint(const glm::vec3& targetPoint) {
    if (webPng) {
        webPng->SetActive(true);
        webPng->transform().SetPosition(targetPoint);
    }
}

void Player::UpdateLineRenderer(const glm::vec3& endPoint) {
    if (lineRenderer && shootPoint) {
        lineRenderer->SetPosition(0, shootPoint->transform().position());
        lineRenderer->SetPosition(1, endPoint);
    }
}

void Player::ResetLineRenderer() {
    if (lineRenderer && shootPoint) {
        const glm::vec3 start = shootPoint->transform().position();
        lineRenderer->SetPosition(0, start);
        lineRenderer->SetPosition(1, start);
    }
}

void Player::RotateHand(const glm::vec3& targetPoint) {
    if (!handTransform) {
        return;
    }
    engine::Transform& hand = handTransform->transform();
    const glm::quat target = LookRotation(SafeNormalize(targetPoint - hand.position()));
    hand.SetRotation(Nlerp(hand.rotation(), target, engine().time().deltaTime() * 10.0f));
}

void Player::HandleResetHand() {
    returnToStartingRotTimeCount += engine().time().deltaTime();
    if (returnToStartingRotTimeCount >= returnToStartingRotTime && handTransform) {
        engine::Transform& hand = handTransform->transform();
        hand.SetRotation(
            Nlerp(hand.rotation(), startingHandRotation, engine().time().deltaTime() * 10.0f));
    }
}

}  // namespace gameplay
