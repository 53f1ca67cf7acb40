#pragma once

#include <cassert>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/serialization/Codec.h"

namespace engine::serial {

template <class T>
class Schema;

/// A record: a class that lists its fields with
/// `static void Describe(engine::serial::Schema<T>& s) { s.Field("name", &T::name); ... }`.
template <class T>
concept Described = std::is_class_v<T> && requires(Schema<T>& schema) {
    T::Describe(schema);
};

/// One field of a record of type T: its name and how it is written and read.
template <class T>
class FieldInfo {
  public:
    explicit FieldInfo(std::string name) : name_(std::move(name)) {}
    virtual ~FieldInfo() = default;
    FieldInfo(const FieldInfo&) = delete;
    FieldInfo& operator=(const FieldInfo&) = delete;

    /// The member name in JSON, exactly the field's name.
    const std::string& Name() const { return name_; }

    /// Writes the field of `record` into `out`, the member's value.
    virtual void Write(const T& record, Json& out, WriteContext& context) const = 0;
    /// Reads `in`, the value of the member of this name, into the field of `record`. Adds the
    /// name to the context's member path while it reads.
    virtual void Read(const Json& in, T& record, ReadContext& context) const = 0;
    /// Applies the rule for an absent member to the field of `record` (arrays become empty,
    /// an unset shared record gets its defaults, everything else keeps its value).
    virtual void ReadAbsent(T& record, ReadContext& context) const = 0;

  private:
    std::string name_;
};

namespace detail {

template <class T, class F>
class MemberField final : public FieldInfo<T> {
  public:
    MemberField(std::string name, F T::*member) : FieldInfo<T>(std::move(name)), member_(member) {}

    void Write(const T& record, Json& out, WriteContext& context) const override {
        WriteValue<F>(record.*member_, out, context);
    }
    void Read(const Json& in, T& record, ReadContext& context) const override {
        ReadContext::MemberScope scope(context, this->Name());
        ReadValue<F>(in, record.*member_, context);
    }
    void ReadAbsent(T& record, ReadContext& context) const override {
        ReadAbsentValue<F>(record.*member_, context);
    }

  private:
    F T::*member_;
};

/// A field declared by a base record B of T, reached through T.
template <class T, class B>
class BaseField final : public FieldInfo<T> {
  public:
    explicit BaseField(const FieldInfo<B>& base) : FieldInfo<T>(base.Name()), base_(base) {}

    void Write(const T& record, Json& out, WriteContext& context) const override {
        base_.Write(static_cast<const B&>(record), out, context);
    }
    void Read(const Json& in, T& record, ReadContext& context) const override {
        base_.Read(in, static_cast<B&>(record), context);
    }
    void ReadAbsent(T& record, ReadContext& context) const override {
        base_.ReadAbsent(static_cast<B&>(record), context);
    }

  private:
    // Owned by the schema of B, which lives for the process.
    const FieldInfo<B>& base_;
};

}  // namespace detail

/// The fields of a record type T in declaration order, which is also the member order of the
/// written JSON. A record fills its schema in its static Describe; SchemaOf<T>() builds it
/// once and keeps it for the process. The same schema serves plain records and the
/// components of scene files.
template <class T>
class Schema {
  public:
    using FieldList = std::vector<std::unique_ptr<const FieldInfo<T>>>;

    Schema() = default;
    Schema(Schema&&) noexcept = default;
    Schema& operator=(Schema&&) noexcept = default;
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    /// Declares the next field: `s.Field("AdDelay", &AdsControl::AdDelay)`. The member may
    /// belong to a base class of T. Its type needs a Codec.
    template <class C, class F>
    requires std::is_base_of_v<C, T> &&
        (!std::is_function_v<F>)Schema& Field(std::string_view name, F C::*member) {
        AssertNewName(name);
        F T::*own = member;
        fields_.push_back(std::make_unique<detail::MemberField<T, F>>(std::string(name), own));
        return *this;
    }

    /// Declares, at this point of the order, every field of the record base class B.
    template <class B>
    requires Described<B> && std::is_base_of_v<B, T> &&(!std::is_same_v<B, T>)Schema& Inherit();

    /// The fields in declaration order.
    const FieldList& Fields() const { return fields_; }

    /// The field of that name, or nullptr.
    const FieldInfo<T>* Find(std::string_view name) const {
        for (const auto& field : fields_) {
            if (field->Name() == name) {
                return field.get();
            }
        }
        return nullptr;
    }

  private:
    void AssertNewName(std::string_view name) const {
        (void)name;
        assert(!name.empty() && "Schema: a field needs a name");
        assert(Find(name) == nullptr &&
               "Schema: two fields of one record have the same name; JSON members must differ");
    }

    FieldList fields_;
};

/// The schema of record type T, built from T::Describe on first use and kept for the
/// process. Safe to call from any thread.
template <Described T>
const Schema<T>& SchemaOf() {
    static const Schema<T> schema = [] {
        Schema<T> built;
        T::Describe(built);
        return built;
    }();
    return schema;
}

template <class T>
template <class B>
requires Described<B> && std::is_base_of_v<B, T> &&
    (!std::is_same_v<B, T>)Schema<T>& Schema<T>::Inherit() {
    for (const auto& field : SchemaOf<B>().Fields()) {
        AssertNewName(field->Name());
        fields_.push_back(std::make_unique<detail::BaseField<T, B>>(*field));
    }
    return *this;
}

}  // namespace engine::serial

#include "engine/serialization/RecordCodec.h"
