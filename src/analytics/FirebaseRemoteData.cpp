/*
 * Lists the members of a remote entry that scene data may set, each under its own member name.
 */
#include "analytics/FirebaseRemoteData.h"

#include "engine/scene/SceneCodecs.h"
#include "engine/serialization/Schema.h"

namespace analytics {

void FirebaseRemoteData::Describe(engine::serial::Schema<FirebaseRemoteData>& s) {
    // The type must match the field the listener reads: FbRemoteValues::BannerAdEnabled reads
    // DefaultValue_Boolean, which a fetch writes only for BOOLEAN.
    s.Field("name", &FirebaseRemoteData::name)
        .Field("type", &FirebaseRemoteData::type)
        .Field("DefaultValue_Number", &FirebaseRemoteData::DefaultValue_Number)
        .Field("DefaultValue_String", &FirebaseRemoteData::DefaultValue_String)
        .Field("DefaultValue_Boolean", &FirebaseRemoteData::DefaultValue_Boolean)
        .Field("DefaultValue_Json", &FirebaseRemoteData::DefaultValue_Json)
        .Field("onFetched", &FirebaseRemoteData::onFetched);
}

}  // namespace analytics
