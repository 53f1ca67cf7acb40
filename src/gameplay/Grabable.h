#pragma once

#include "engine/CallbackList.h"
#include "engine/Component.h"
#include "engine/TypeRegistry.h"

namespace gameplay {

/// What the web hand can grab: it raises `onClicked` when it grabs the object and `onRelease`
/// when it lets go, and pushes the object away on release when `pushOnRelese` is set. Every
/// collider on a grabbable layer has one of these on its own object or an ancestor.
class Grabable : public engine::Component {
  public:
    engine::CallbackList<void()> onClicked;
    engine::CallbackList<void()> onRelease;
    bool pushOnRelese = false;

    static void Describe(engine::TypeRegistry::Builder<Grabable>& t);
};

}  // namespace gameplay
