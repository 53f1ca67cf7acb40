#pragma once

#include <btBulletDynamicsCommon.h>

namespace platform::bullet {

/// Bullet's discrete dynamics world without the predictive contacts of continuous collision
/// while no body uses it. Each step, the library predicts every awake body's motion for the
/// contacts that a fast body could tunnel past; a body whose continuous-collision motion
/// threshold is 0 (the library's default, and every body here) never gets one, so the
/// prediction is spent for nothing. The step is otherwise the library's own: the same steps
/// give the same world.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
  public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  protected:
    void createPredictiveContacts(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
                btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
                return;
            }
        }
        // What the library's own does besides the prediction: no body's hit fraction is below
        // 1 without continuous collision, and integrateTransforms resets it all the same.
        releasePredictiveContacts();
    }
};

}  // namespace platform::bullet
