#include "engine/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/GameObject.h"

namespace engine {

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) {
        t = t->parent_;
    }
    return *t;
}

void Transform::DetachFromParent() {
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent_ = nullptr;
        owner_.RefreshActiveInHierarchy();
    }
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) {
        return;
    }
    // A transform cannot become its own ancestor.
    for (Transform* t = newParent; t; t = t->parent_) {
        if (t == this) {
            return;
        }
    }
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    DetachFromParent();
    parent_ = newParent;
    if (parent_) {
        parent_->children_.push_back(this);
    }
    owner_.RefreshActiveInHierarchy();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    glm::mat4 local = glm::translate(glm::mat4(1.0f), localPosition) *
                      glm::mat4_cast(localRotation) * glm::scale(glm::mat4(1.0f), localScale);
    return parent_ ? parent_->LocalToWorldMatrix() * local : local;
}

glm::vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

glm::quat Transform::rotation() const {
    return parent_ ? parent_->rotation() * localRotation : localRotation;
}

void Transform::GetPositionAndRotation(glm::vec3& worldPosition, glm::quat& worldRotation) const {
    glm::vec3 p = localPosition;
    glm::quat q = localRotation;
    for (const Transform* t = parent_; t; t = t->parent_) {
        p = t->localPosition + t->localRotation * (t->localScale * p);
        q = t->localRotation * q;
    }
    worldPosition = p;
    worldRotation = q;
}

void Transform::SetRotation(const glm::quat& world) {
    localRotation = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    // Translate * rotate * scale, level by level up the parents: the matrix product applied to
    // the point, without building the matrices (this runs for every body at every step).
    glm::vec3 p = local;
    for (const Transform* t = this; t; t = t->parent_) {
        p = t->localPosition + t->localRotation * (t->localScale * p);
    }
    return p;
}

glm::vec3 Transform::UndoScale(glm::vec3 p) const {
    // A zero scale on an axis maps that axis to 0 (the matrix has no inverse there). A scale
    // of 1, the common one, leaves the axis as it is, as dividing would, to the bit.
    for (int axis = 0; axis < 3; ++axis) {
        if (localScale[axis] != 1.0f) {
            p[axis] = localScale[axis] != 0.0f ? p[axis] / localScale[axis] : 0.0f;
        }
    }
    return p;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    // The inverse of TransformPoint, from the root down.
    glm::vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = glm::inverse(localRotation) * (p - localPosition);
    return UndoScale(p);
}

void Transform::SetPositionAndRotation(const glm::vec3& worldPosition,
                                       const glm::quat& worldRotation) {
    if (!parent_) {
        localPosition = worldPosition;
        localRotation = worldRotation;
        return;
    }
    glm::vec3 local;
    glm::quat parentRotation;
    parent_->InverseTransformPointAndRotation(worldPosition, local, parentRotation);
    localPosition = local;
    localRotation = glm::inverse(parentRotation) * worldRotation;
}

void Transform::InverseTransformPointAndRotation(const glm::vec3& world, glm::vec3& local,
                                                 glm::quat& worldRotation) const {
    // NOTE: the same operations in the same order as InverseTransformPoint and rotation(), so
    // that the results are the same to the bit.
    glm::vec3 p;
    if (parent_) {
        parent_->InverseTransformPointAndRotation(world, p, worldRotation);
        worldRotation = worldRotation * localRotation;
    } else {
        p = world;
        worldRotation = localRotation;
    }
    p = glm::inverse(localRotation) * (p - localPosition);
    local = UndoScale(p);
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0.0f, 1.0f, 0.0f);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1.0f, 0.0f, 0.0f);
}

}  // namespace engine
