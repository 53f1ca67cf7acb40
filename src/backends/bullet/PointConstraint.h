#pragma once

#include <btBulletDynamicsCommon.h>

namespace platform::bullet {

/// A point-to-point constraint as the world's solver uses it. Each step the solver calls
/// buildJacobian on every constraint before it asks for the constraint's rows; for this kind it
/// fills Jacobian entries that only the library's obsolete per-constraint solver reads.
class PointConstraint final : public btPoint2PointConstraint {
  public:
    using btPoint2PointConstraint::btPoint2PointConstraint;

    void buildJacobian() override {}
};

}  // namespace platform::bullet
