#pragma once

#include <string>

#include "engine/Asset.h"

namespace engine {

class Engine;
class GameObject;
class Transform;

/// A packaged tree of scene objects that the engine can copy into the loaded scene.
class Template : public Asset {
  public:
    using Asset::Asset;
    /// Builds a new copy of the tree, not yet woken, under `parent` (at the root when null). The
    /// copy's root takes the template root's own position and rotation: world values at the
    /// root, local values under a parent. Returns nullptr, after logging why, when it cannot.
    virtual GameObject* BuildUnwoken(Engine& engine, Transform* parent) const = 0;
};

}  // namespace engine
