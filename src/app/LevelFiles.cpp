/*
 * Checks that the level files the gameplay scene counts on are present. The scene's JSON is
 * parsed, FindLevelManagerFields searches its object tree for the component's fields, and a path
 * and a count from there give the file names to look for. Those not found come back in level
 * order. A scene that cannot be parsed or lacks the expected shape gives an empty list, the same
 * as when no file is missing.
 */
#include "app/LevelFiles.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "app/Game.h"
#include "engine/serialization/JsonError.h"
#include "engine/serialization/JsonParse.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::serial::Json;

/// The member `key` of the object `object`; null when it has none.
const Json* Member(const Json& object, const char* key) {
    const auto found = object.find(key);
    // Points into `object`, so it is valid only while that document lives unchanged.
    return found != object.end() ? &*found : nullptr;
}

/// The "fields" of the first LevelManager among `objects` and their children; null when none.
const Json* FindLevelManagerFields(const Json& objects) {
    if (!objects.is_array()) {
        return nullptr;
    }
    for (const Json& object : objects) {
        if (!object.is_object()) {
            continue;
        }
        if (const Json* components = Member(object, "components");
            components && components->is_array()) {
            for (const Json& component : *components) {
                const Json* type = component.is_object() ? Member(component, "type") : nullptr;
                if (type && *type == "LevelManager") {
                    const Json* fields = Member(component, "fields");
                    return fields && fields->is_object() ? fields : nullptr;
                }
            }
        }
        // An object's own components are looked at before its children, so a parent wins over its
        // descendants.
        if (const Json* children = Member(object, "children")) {
            if (const Json* found = FindLevelManagerFields(*children)) {
                return found;
            }
        }
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> MissingLevelFiles(const fs::path& assets) {
    const fs::path scene =
        assets / "Scenes" / (std::string(Game::kSceneList[Game::kGameplaySceneIndex]) + ".json");
    std::ifstream in(scene, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Declared outside the try so that it outlives the pointers taken into it below.
    std::optional<Json> document;
    try {
        document = engine::serial::ParseJson(text, scene.string());
    } catch (const engine::serial::JsonError&) {
        return {};
    }
    if (!document || !document->is_object()) {
        return {};
    }
    const Json* objects = Member(*document, "objects");
    const Json* fields = objects ? FindLevelManagerFields(*objects) : nullptr;
    if (!fields) {
        return {};
    }
    // The component's own defaults where the scene leaves a field out.
    const Json* path = Member(*fields, "LevelsPath");
    const Json* count = Member(*fields, "maxLevels");
    const Json levelsPath = path ? *path : Json("LevelPrefabs/Level");
    const Json maxLevels = count ? *count : Json(0);
    if (!levelsPath.is_string() || !maxLevels.is_number_integer()) {
        return {};
    }
    std::vector<std::string> missing;
    // A count beyond any packaged game is the scene's own error, not a list of files.
    const std::int64_t levels = std::min<std::int64_t>(maxLevels.get<std::int64_t>(), 10000);
    for (std::int64_t i = 0; i < levels; ++i) {
        const std::string file = levelsPath.get<std::string>() + std::to_string(i) + ".json";
        std::error_code ec;
        // With ec the lookup reports a failure instead of throwing; a failed lookup, or a folder
        // of that name, counts as missing.
        if (!fs::is_regular_file(assets / file, ec)) {
            missing.push_back(file);
        }
    }
    return missing;
}

}  // namespace app
