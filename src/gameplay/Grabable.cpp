/*
 * Names the grab fields that scene files may set; GrabableCharacter takes them over through
 * BaseType.
 */
#include "gameplay/Grabable.h"

#include "engine/Describe.h"

namespace gameplay {

void Grabable::Describe(engine::TypeRegistry::Builder<Grabable>& t) {
    t.Field("onClicked", &Grabable::onClicked)
        .Field("onRelease", &Grabable::onRelease)
        .Field("pushOnRelese", &Grabable::pushOnRelese);
}

}  // namespace gameplay
