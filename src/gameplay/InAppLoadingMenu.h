#pragma once

#include "engine/Component.h"
#include "engine/TypeRegistry.h"

namespace gameplay {

/// A loading overlay that removes itself when told to: destroyMe destroys the top-most
/// ancestor of its object, so an overlay placed inside a larger canvas takes the whole canvas
/// with it.
class InAppLoadingMenu : public engine::Component {
  public:
    static void Describe(engine::TypeRegistry::Builder<InAppLoadingMenu>& t);

    /// Offered to the overlay's controls.
    void destroyMe();
};

}  // namespace gameplay
