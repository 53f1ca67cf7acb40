#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/CallbackList.h"
#include "engine/serialization/JsonFwd.h"

namespace analytics {

struct FirebaseRemoteData;

/// The listeners of one remote entry; each receives the entry itself, after a fetched value was
/// written into it.
using RemoteEvent = engine::CallbackList<void(FirebaseRemoteData&)>;

/// One remote-configuration entry: the remote key it answers to, the kind of value it holds and
/// that value. The DefaultValue_* fields are the entry's current value: they hold the configured
/// or built-in default until a fetch overwrites the one field of the entry's type.
///
/// Configured entries come from the scene (QZAnalysisManager::remote_Data); the two device-policy
/// entries are built at start. Main thread only.
struct FirebaseRemoteData {
    /// Which value field a fetch writes.
    enum class DataType : int {
        NUMBER = 0,
        STRING = 1,
        BOOLEAN = 2,
        JSON = 3,
    };

    /// A remote key matches this entry when `name` contains it (exact, case-sensitive).
    std::string name;
    DataType type = DataType::NUMBER;
    std::int32_t DefaultValue_Number = 0;
    std::string DefaultValue_String;
    bool DefaultValue_Boolean = false;
    /// JSON text.
    std::string DefaultValue_Json;
    /// Invoked after each write into the entry; none invokes nothing.
    std::optional<RemoteEvent> onFetched;

    /// The fields a scene file may set; `onFetched` is a list of listeners taking the entry.
    static void Describe(engine::serial::Schema<FirebaseRemoteData>& s);
};

}  // namespace analytics
