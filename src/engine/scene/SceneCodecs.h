#pragma once

// Codecs for the values that only scene and template files hold: vectors and rotations,
// references to objects and components of the same file, packaged assets, and listener wiring
// by operation name. They need the loader's SceneReadExtension on the ReadContext.
//
// In a file:
//   vectors       [x, y] / [x, y, z] / [x, y, z, w]
//   rotations     [x, y, z] Euler angles in degrees, or [x, y, z, w] a quaternion
//   references    {"ref": "id"}: the object or component with that id; for a component field,
//                 an object id means that object's first component of the field's type
//   assets        {"asset": "Skins/Skin0"}, path without extension
//   listeners     [{"target": "id", "method": "Operation"}, ...]
//   none          null, for references and assets

#include <memory>
#include <string>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Asset.h"
#include "engine/CallbackList.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"
#include "engine/serialization/Codec.h"
#include "engine/serialization/JsonError.h"

namespace engine::serial {

/// What the scene loader offers its codecs while a file's fields are read.
class SceneReadExtension : public ReadExtension {
  public:
    /// The object or component of this file with that id; nullptr when there is none.
    virtual GameObject* FindObject(const std::string& id) const = 0;
    virtual Component* FindComponent(const std::string& id) const = 0;
    /// A packaged asset by path; nullptr when it is missing.
    virtual std::shared_ptr<Asset> LoadAsset(const std::string& path) = 0;
    virtual const TypeRegistry& Types() const = 0;
};

namespace detail {

SceneReadExtension& SceneExtension(ReadContext& context);
/// The id of {"ref": "id"}; empty for null.
std::string ReadRefId(const Json& in, ReadContext& context);
/// The path of {"asset": "path"}; empty for null.
std::string ReadAssetPath(const Json& in, ReadContext& context);
void ReadFloats(const Json& in, float* out, int count, ReadContext& context);
void WriteFloats(const float* values, int count, Json& out);

/// Kinds of asset whose absence leaves the game playable: a surface drawn plain, a silence.
template <class T>
inline constexpr bool kCanDoWithout = std::is_same_v<T, Material> || std::is_same_v<T, AudioClip>;

template <class T>
const char* AssetKindName() {
    if constexpr (std::is_same_v<T, Material>) {
        return "a material";
    } else if constexpr (std::is_same_v<T, AudioClip>) {
        return "an audio clip";
    } else if constexpr (std::is_same_v<T, Template>) {
        return "a template";
    } else {
        return "an asset";
    }
}

}  // namespace detail

template <int N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static void Write(const V& v, Json& out, WriteContext&) { detail::WriteFloats(&v[0], N, out); }
    static void Read(const Json& in, V& v, ReadContext& context) {
        detail::ReadFloats(in, &v[0], N, context);
    }
};

template <>
struct Codec<glm::quat> {
    static void Write(const glm::quat& q, Json& out, WriteContext&);
    static void Read(const Json& in, glm::quat& q, ReadContext& context);
};

template <>
struct Codec<Ref<GameObject>> {
    static void Write(const Ref<GameObject>&, Json& out, WriteContext&) { out = nullptr; }
    static void Read(const Json& in, Ref<GameObject>& out, ReadContext& context) {
        const std::string id = detail::ReadRefId(in, context);
        if (id.empty()) {
            out.Reset();
            return;
        }
        SceneReadExtension& scene = detail::SceneExtension(context);
        if (GameObject* o = scene.FindObject(id)) {
            out = o->GetRef();
        } else if (Component* c = scene.FindComponent(id)) {
            out = c->gameObject().GetRef();
        } else {
            context.Fail("no object with id '" + Excerpt(id) + "' in this file");
        }
    }
};

template <class T>
requires std::is_base_of_v<Component, T>
struct Codec<Ref<T>> {
    static void Write(const Ref<T>&, Json& out, WriteContext&) { out = nullptr; }
    static void Read(const Json& in, Ref<T>& out, ReadContext& context) {
        const std::string id = detail::ReadRefId(in, context);
        if (id.empty()) {
            out.Reset();
            return;
        }
        SceneReadExtension& scene = detail::SceneExtension(context);
        if (Component* c = scene.FindComponent(id)) {
            out = c->GetRef<T>();
            if (!out) {
                context.Fail("'" + Excerpt(id) + "' is a " + c->TypeName() +
                             ", not the type this field needs");
            }
        } else if (GameObject* o = scene.FindObject(id)) {
            out = o->GetComponent<T>();
            if (!out) {
                context.Fail("object '" + Excerpt(id) +
                             "' has no component of the type this field needs");
            }
        } else {
            context.Fail("no object or component with id '" + Excerpt(id) + "' in this file");
        }
    }
};

/// Assets held by reference; a path whose asset is missing or of another kind is an error of
/// the file. A material or a clip whose file the loader could not use (UnusableAsset) reads as
/// none, so that one bad file leaves a surface plain or a sound silent instead of stopping the
/// whole scene; the loader has named the file.
template <class T>
requires std::is_base_of_v<Asset, std::remove_const_t<T>>
struct Codec<std::shared_ptr<T>> {
    using Plain = std::remove_const_t<T>;
    static void Write(const std::shared_ptr<T>& asset, Json& out, WriteContext&) {
        if (asset) {
            out = Json::object({{"asset", asset->path()}});
        } else {
            out = nullptr;
        }
    }
    static void Read(const Json& in, std::shared_ptr<T>& out, ReadContext& context) {
        const std::string path = detail::ReadAssetPath(in, context);
        if (path.empty()) {
            out.reset();
            return;
        }
        std::shared_ptr<Asset> asset = detail::SceneExtension(context).LoadAsset(path);
        if (!asset) {
            context.Fail("asset '" + Excerpt(path) + "' is missing");
        }
        if (dynamic_cast<const UnusableAsset*>(asset.get())) {
            if constexpr (detail::kCanDoWithout<Plain>) {
                out.reset();
                return;
            }
            context.Fail("asset '" + Excerpt(path) + "' cannot be used (see the line above)");
        }
        std::shared_ptr<Plain> typed = std::dynamic_pointer_cast<Plain>(asset);
        if (!typed) {
            context.Fail("asset '" + Excerpt(path) + "' is not " + detail::AssetKindName<Plain>());
        }
        out = std::move(typed);
    }
};

template <class... Args>
struct Codec<CallbackList<void(Args...)>> {
    static void Write(const CallbackList<void(Args...)>&, Json& out, WriteContext&) {
        out = Json::array();
    }
    static void Read(const Json& in, CallbackList<void(Args...)>& out, ReadContext& context) {
        out.RemoveAllListeners();
        if (in.is_null()) {
            return;
        }
        if (!in.is_array()) {
            context.FailExpected("an array of listeners", in);
        }
        SceneReadExtension& scene = detail::SceneExtension(context);
        std::size_t index = 0;
        for (const Json& entry : in) {
            ReadContext::IndexScope scope(context, index++);
            if (!entry.is_object() || !entry.contains("target") || !entry.contains("method") ||
                !entry["target"].is_string() || !entry["method"].is_string() || entry.size() != 2) {
                context.FailExpected(R"({"target": "id", "method": "Operation"})", entry);
            }
            const std::string& id = entry["target"].template get_ref<const std::string&>();
            const std::string& method = entry["method"].template get_ref<const std::string&>();
            Component* target = scene.FindComponent(id);
            if (!target) {
                if (GameObject* o = scene.FindObject(id)) {
                    // The first component of the object that declares the operation.
                    for (const auto& c : o->components()) {
                        if (scene.Types().template MakeListener<Args...>(*c, method)) {
                            target = c.get();
                            break;
                        }
                    }
                }
            }
            if (!target) {
                context.Fail("no component with id '" + Excerpt(id) + "' offers an operation '" +
                             Excerpt(method) + "' with this listener's arguments");
            }
            auto listener = scene.Types().template MakeListener<Args...>(*target, method);
            if (!listener) {
                context.Fail(target->TypeName() + " has no operation '" + Excerpt(method) +
                             "' with this listener's arguments");
            }
            out.AddListener(*listener);
        }
    }
};

}  // namespace engine::serial
