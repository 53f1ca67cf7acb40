#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Asset.h"
#include "engine/serialization/ReadContext.h"

namespace engine {
class Engine;
class GameObject;
class Transform;
class TypeRegistry;
}  // namespace engine

namespace engine::serial {

/// A scene or template file, parsed and checked. The format:
///
///   {"kind": "scene", "objects": [object, ...]}      a scene
///   {"kind": "template", "root": object}             a template
///   object:    {"name": "Hand", "id": "hand", "active": true, "layer": 0,
///               "position": [x, y, z], "rotation": [x, y, z] or [x, y, z, w],
///               "scale": [x, y, z], "components": [component, ...], "children": [object, ...]}
///   component: {"type": "Player", "id": "player", "enabled": true, "fields": {"name": value}}
///
/// Every member but "name" is optional. Field values follow the codecs of their types
/// (SceneCodecs.h for references, assets and listeners). Ids are unique within the file.
class SceneDocument {
  public:
    enum class Kind { Scene, Template };
    /// Loads the asset at a path for asset fields; nullptr when it is missing.
    using AssetSource = std::function<std::shared_ptr<Asset>(const std::string& path)>;

    /// Checks `document` against the registered types: an unknown member, component type,
    /// field or listener operation, a duplicate id or a reference to an id the file does not
    /// hold raises JsonError naming `fileName` and the member.
    static std::shared_ptr<const SceneDocument> Parse(Json document, std::string fileName,
                                                      const TypeRegistry& types);

    Kind kind() const { return kind_; }
    const std::string& fileName() const { return fileName_; }

    /// Builds the file's objects, not yet woken: the scene's roots in the active scene, or the
    /// template's root under `parent`. On a bad value it logs an error naming the file and the
    /// member, removes what it built and returns false.
    bool Build(Engine& engine, Transform* parent, const AssetSource& assets,
               std::vector<GameObject*>& roots) const;

    ~SceneDocument();
    SceneDocument(const SceneDocument&) = delete;
    SceneDocument& operator=(const SceneDocument&) = delete;

    /// The file's objects with their members, component types and fields found once, when the
    /// file is read, so that each copy reads only the values (SceneDocument.cpp).
    struct Plan;

  private:
    SceneDocument(Json document, std::string fileName, Kind kind, const TypeRegistry& types);

    Json document_;
    std::string fileName_;
    Kind kind_;
    /// The registry the plan's types and fields belong to (TypeRegistry::serial: an address may
    /// be taken again by the registry of a later engine).
    std::uint64_t typesSerial_;
    /// Points into document_, which is never changed after the plan is made.
    std::unique_ptr<const Plan> plan_;
};

}  // namespace engine::serial
