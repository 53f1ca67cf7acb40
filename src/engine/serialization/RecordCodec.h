#pragma once

#include "engine/serialization/Codec.h"
#include "engine/serialization/Schema.h"

namespace engine::serial {

/// A record is a JSON object with one member per declared field, in declaration order, and
/// nothing else. Reading overwrites only the members present: an absent member is left to the
/// field's rule (see FieldInfo::ReadAbsent), and null reads like an absent record. Members the
/// record does not declare are ignored, or rejected when the context is strict.
template <Described T>
struct Codec<T> {
    static void Write(const T& record, Json& out, WriteContext& context) {
        out = Json::object();
        for (const auto& field : SchemaOf<T>().Fields()) {
            field->Write(record, out[field->Name()], context);
        }
    }

    static void Read(const Json& in, T& record, ReadContext& context) {
        if (in.is_null()) {
            return;
        }
        if (!in.is_object()) {
            context.FailExpected("an object", in);
        }
        const Schema<T>& schema = SchemaOf<T>();
        const auto& members = in.get_ref<const Json::object_t&>();
        if (context.strict || context.unknownMembers) {
            for (const auto& member : members) {
                if (schema.Find(member.first) != nullptr) {
                    continue;
                }
                if (context.strict) {
                    context.FailUnknownMember(member.first);
                }
                context.NoteUnknownMember(member.first);
            }
        }
        for (const auto& field : schema.Fields()) {
            const auto found = members.find(field->Name());
            if (found == members.end()) {
                field->ReadAbsent(record, context);
            } else {
                field->Read(found->second, record, context);
            }
        }
    }
};

}  // namespace engine::serial
