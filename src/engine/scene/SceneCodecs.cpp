/*
 * Checks and converts the JSON shapes that the scene codecs share: ids, asset paths, float arrays
 * and rotations. The codecs in the header call these helpers first, then look up the returned id
 * or path through the SceneReadExtension. Code after a Fail or FailExpected relies on that call
 * not returning.
 */
#include "engine/scene/SceneCodecs.h"

#include <cmath>

namespace engine::serial {
namespace detail {

SceneReadExtension& SceneExtension(ReadContext& context) {
    // The cast also gives null when the context has no extension at all, so both cases fail here.
    auto* scene = dynamic_cast<SceneReadExtension*>(context.extension);
    if (!scene) {
        context.Fail("references, assets and listeners can only be read from scene files");
    }
    return *scene;
}

std::string ReadRefId(const Json& in, ReadContext& context) {
    if (in.is_null()) {
        return {};
    }
    // An empty id is refused because callers take an empty result to mean null; an extra key is
    // refused too.
    if (!in.is_object() || in.size() != 1 || !in.contains("ref") || !in["ref"].is_string() ||
        in["ref"].get_ref<const std::string&>().empty()) {
        context.FailExpected(R"({"ref": "id"} or null)", in);
    }
    return in["ref"].get<std::string>();
}

std::string ReadAssetPath(const Json& in, ReadContext& context) {
    if (in.is_null()) {
        return {};
    }
    if (!in.is_object() || in.size() != 1 || !in.contains("asset") || !in["asset"].is_string() ||
        in["asset"].get_ref<const std::string&>().empty()) {
        context.FailExpected(R"({"asset": "path"} or null)", in);
    }
    return in["asset"].get<std::string>();
}

void ReadFloats(const Json& in, float* out, int count, ReadContext& context) {
    if (!in.is_array() || in.size() != static_cast<std::size_t>(count)) {
        context.FailExpected("an array of " + std::to_string(count) + " numbers", in);
    }
    for (int i = 0; i < count; ++i) {
        ReadContext::IndexScope scope(context, static_cast<std::size_t>(i));
        ReadValue<float>(in[static_cast<std::size_t>(i)], out[i], context);
        // Elements are stored as they are read, so a failure at index 2 leaves 0 and 1 already
        // overwritten.
        if (!std::isfinite(out[i])) {
            context.FailExpected("a finite number", in[static_cast<std::size_t>(i)]);
        }
    }
}

void WriteFloats(const float* values, int count, Json& out) {
    out = Json::array();
    WriteContext context;
    for (int i = 0; i < count; ++i) {
        Json item;
        WriteValue<float>(values[i], item, context);
        out.push_back(std::move(item));
    }
}

}  // namespace detail

void Codec<glm::quat>::Write(const glm::quat& q, Json& out, WriteContext&) {
    const float xyzw[4] = {q.x, q.y, q.z, q.w};
    detail::WriteFloats(xyzw, 4, out);
}

void Codec<glm::quat>::Read(const Json& in, glm::quat& q, ReadContext& context) {
    if (in.is_array() && in.size() == 3) {
        float euler[3];
        detail::ReadFloats(in, euler, 3, context);
        // For example, [0, 90, 0] becomes about x 0, y 0.707, z 0, w 0.707.
        q = glm::quat(glm::radians(glm::vec3(euler[0], euler[1], euler[2])));
        return;
    }
    // Tested before ReadFloats so that the message names both accepted forms.
    if (!in.is_array() || in.size() != 4) {
        context.FailExpected("[x, y, z] Euler angles in degrees or an [x, y, z, w] quaternion", in);
    }
    float xyzw[4];
    detail::ReadFloats(in, xyzw, 4, context);
    // The file puts w last, but this constructor takes it first.
    const glm::quat raw(xyzw[3], xyzw[0], xyzw[1], xyzw[2]);
    const float len = glm::length(raw);
    if (len < 1e-6f) {
        context.FailExpected("a quaternion of non-zero length", in);
    }
    // Rotating a vector by a quaternion assumes unit length, so [0, 0, 0, 2] is stored as [0, 0,
    // 0, 1]; the check above keeps this division away from zero.
    q = raw / len;
}

}  // namespace engine::serial
