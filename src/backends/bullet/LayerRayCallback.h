#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "backends/bullet/BulletMath.h"
#include "platform/Physics.h"

namespace platform::bullet {

/// The nearest hit on a collider whose layer is in the mask. Bodies carry the union of their
/// colliders' layers as their group, so the broadphase test only skips bodies with no collider
/// on a wanted layer; each compound child is then tested on its own layer.
class LayerRayCallback final : public btCollisionWorld::RayResultCallback {
  public:
    explicit LayerRayCallback(std::uint32_t layerMask) : layerMask_(layerMask) {
        m_collisionFilterGroup = btBroadphaseProxy::AllFilter;
        m_collisionFilterMask = AsFilter(layerMask);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return (static_cast<std::uint32_t>(proxy->m_collisionFilterGroup) & layerMask_) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        const btCollisionShape* shape = result.m_collisionObject->getCollisionShape();
        if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            // NOTE: Bullet reports the compound child's index in the triangle index.
            const int child =
                result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
            if (child < 0 || child >= compound->getNumChildShapes()) {
                return m_closestHitFraction;
            }
            shape = compound->getChildShape(child);
        }
        if ((LayerBit(shape->getUserIndex2()) & layerMask_) == 0 ||
            result.m_hitFraction >= m_closestHitFraction) {
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        collider = static_cast<PhysicsWorld::ColliderHandle>(shape->getUserIndex());
        normal = normalInWorldSpace
                     ? result.m_hitNormalLocal
                     : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        return m_closestHitFraction;
    }

    PhysicsWorld::ColliderHandle collider = 0;
    btVector3 normal{0, 0, 0};

  private:
    std::uint32_t layerMask_;
};

}  // namespace platform::bullet
