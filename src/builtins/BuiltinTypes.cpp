/*
 * Enters fourteen component classes in a type registry, each under a string equal to its class
 * name without the namespace. It keeps no state of its own, so a second registry needs its own
 * call.
 */
#include "builtins/BuiltinTypes.h"

#include "builtins/Animator.h"
#include "builtins/AudioSource.h"
#include "builtins/Camera.h"
#include "builtins/Collider.h"
#include "builtins/DragJoint.h"
#include "builtins/LinkJoint.h"
#include "builtins/Renderers.h"
#include "builtins/Rigidbody.h"
#include "builtins/Ui.h"
#include "engine/TypeRegistry.h"

namespace builtins {

// The strings stand apart from the C++ names: renaming a class leaves its string as it was unless
// both are edited.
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

}  // namespace builtins
