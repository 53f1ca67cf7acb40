#pragma once

// Everything a component type needs for its `static void Describe(TypeRegistry::Builder<T>&)`:
// the builder and the codecs of every field type a scene file may set.

#include "engine/TypeRegistry.h"
#include "engine/serialization/JsonRecord.h"
#include "engine/serialization/SceneCodecs.h"
