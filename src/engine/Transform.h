#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace engine {

class GameObject;

/// Position, rotation and scale of a scene object relative to its parent (or the world at the
/// root). World values are derived on demand by walking up the parents.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    Transform* parent() const { return parent_; }
    const std::vector<Transform*>& children() const { return children_; }
    /// The top-most ancestor (this transform at the root).
    Transform& root();

    /// Re-parents; with `worldPositionStays` the world position and rotation are kept.
    void SetParent(Transform* newParent, bool worldPositionStays = true);

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& world);
    /// World position and rotation in one walk up the parents.
    void GetPositionAndRotation(glm::vec3& worldPosition, glm::quat& worldRotation) const;
    /// SetPosition then SetRotation, to the same values, in one walk up the parents.
    void SetPositionAndRotation(const glm::vec3& worldPosition, const glm::quat& worldRotation);

    glm::mat4 LocalToWorldMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    /// World +Z, +Y and +X of this transform.
    glm::vec3 forward() const;
    glm::vec3 up() const;
    glm::vec3 right() const;

  private:
    friend class GameObject;
    friend class Engine;
    void DetachFromParent();
    /// `p` with this transform's scale undone.
    glm::vec3 UndoScale(glm::vec3 p) const;
    /// InverseTransformPoint(world) and rotation() of this transform, from one walk.
    void InverseTransformPointAndRotation(const glm::vec3& world, glm::vec3& local,
                                          glm::quat& worldRotation) const;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
