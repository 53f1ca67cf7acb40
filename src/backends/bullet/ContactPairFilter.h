#pragma once

#include <btBulletDynamicsCommon.h>

namespace platform::bullet {

/// Every layer collides with every other; a contact needs a dynamic body, so pairs of static
/// and kinematic objects (an animated character's parts, the floor) are never tested. Bodies of
/// one character (the same positive user index 3: bodies joined by links) never meet either.
class ContactPairFilter final : public btOverlapFilterCallback {
  public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0,
                                 btBroadphaseProxy* proxy1) const override {
        const auto* a = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        return proxy0->m_collisionFilterGroup != 0 && proxy1->m_collisionFilterGroup != 0 &&
               !(a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) &&
               (a->getUserIndex3() <= 0 || a->getUserIndex3() != b->getUserIndex3());
    }
};

}  // namespace platform::bullet
