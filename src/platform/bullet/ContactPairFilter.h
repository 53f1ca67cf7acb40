#pragma once

#include <btBulletDynamicsCommon.h>

namespace platform::bullet {

/// Every layer collides with every other; a contact needs a dynamic body, so pairs of static
/// and kinematic objects (an animated character's parts, the floor) are never tested.
class ContactPairFilter final : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override {
        const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        return proxy0->m_collisionFilterGroup != 0 && proxy1->m_collisionFilterGroup != 0 &&
               !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject());
    }
};

}  // namespace platform::bullet
