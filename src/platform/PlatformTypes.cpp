/*
 * Enters the platform's component and UI classes in the engine's type registry, pairing every
 * class with a text name.
 */
#include "platform/PlatformTypes.h"

#include "engine/TypeRegistry.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Camera.h"
#include "platform/Collider.h"
#include "platform/DragJoint.h"
#include "platform/LinkJoint.h"
#include "platform/Renderers.h"
#include "platform/Rigidbody.h"
#include "platform/Ui.h"

namespace platform {

// The names are string literals, separate from the C++ identifiers: renaming a class leaves its
// registered name unchanged, and code that looks a type up by name depends on this spelling.
void RegisterTypes(engine::TypeRegistry& types) {
    types.Register<Rigidbody>("Rigidbody");
    types.Register<Collider>("Collider");
    types.Register<LinkJoint>("LinkJoint");
    types.Register<DragJoint>("DragJoint");
    types.Register<Camera>("Camera");
    types.Register<MeshRenderer>("MeshRenderer");
    types.Register<SkinnedMeshRenderer>("SkinnedMeshRenderer");
    types.Register<LineRenderer>("LineRenderer");
    types.Register<Animator>("Animator");
    types.Register<AudioSource>("AudioSource");
    types.Register<UiElement>("UiElement");
    types.Register<Text>("Text");
    types.Register<Image>("Image");
    types.Register<Button>("Button");
}

}  // namespace platform
