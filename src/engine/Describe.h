#pragma once

// Everything a component type needs for its `static void Describe(TypeRegistry::Builder<T>&)`:
// the builder and the codecs of every field type a scene file may set.

#include "engine/TypeRegistry.h"
#include "engine/scene/SceneCodecs.h"
#include "engine/serialization/JsonRecord.h"

namespace engine {

template <class T>
template <class C, class F>
requires std::is_base_of_v<C, T> TypeRegistry::Builder<T>
&TypeRegistry::Builder<T>::Field(std::string name, F C::*member) {
    F T::*own = member;
    type_.fields.push_back(ComponentField{
        std::move(name), [own](Component& c, const serial::Json& in, serial::ReadContext& context) {
            serial::ReadValue<F>(in, static_cast<T&>(c).*own, context);
        }});
    return *this;
}

}  // namespace engine
