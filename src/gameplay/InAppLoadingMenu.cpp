/*
 * Destroys the root object above this component when destroyMe is called by its registered name,
 * and does nothing once the component is already destroyed.
 */
#include "gameplay/InAppLoadingMenu.h"

#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

namespace gameplay {

void InAppLoadingMenu::Describe(engine::TypeRegistry::Builder<InAppLoadingMenu>& t) {
    t.Method<&InAppLoadingMenu::destroyMe>("destroyMe");
}

void InAppLoadingMenu::destroyMe() {
    if (IsDestroyed()) {
        return;
    }
    engine().Destroy(transform().root().gameObject());
}

}  // namespace gameplay
