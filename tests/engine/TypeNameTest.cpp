/*
 * Checks how C++ types are spelled in messages: directly from type_info, in the error for a
 * missing service, and as the name of a component whose type was never registered. The types in a
 * named namespace show where qualifiers stay and where they are cut.
 */
#include "engine/TypeName.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <typeinfo>

#include "engine/Component.h"
#include "engine/Services.h"
#include "support/EngineFixture.h"

namespace shop::inner {
struct Service {
    virtual ~Service() = default;
};
template <class T>
struct Box {};
}  // namespace shop::inner

namespace {

class Unregistered : public engine::Component {};

TEST(TypeNameTest, NamesReadAsTheSourceSpellsThem) {
    struct Case {
        const std::type_info& type;
        const char* readable;
        const char* shortName;
    };
    // The short name drops only the outer qualifier. Cutting Box at its last "::" would leave
    // "Service>", so template arguments must be passed over.
    const Case cases[] = {
        {typeid(shop::inner::Service), "shop::inner::Service", "Service"},
        {typeid(shop::inner::Box<shop::inner::Service>), "shop::inner::Box<shop::inner::Service>",
         "Box<shop::inner::Service>"},
        {typeid(int), "int", "int"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::ReadableTypeName(c.type), c.readable);
        EXPECT_EQ(engine::ShortTypeName(c.type), c.shortName);
    }
}

TEST(TypeNameTest, MissingServiceIsNamedReadably) {
    engine::Services services;
    try {
        (void)services.Require<shop::inner::Service>();
        // Reached only if Require returns instead of throwing.
        FAIL() << "no service is registered";
    } catch (const std::logic_error& e) {
        // The "for " before and the colon after pin the name on both sides, so extra text around
        // it fails too.
        EXPECT_NE(std::string(e.what()).find("for shop::inner::Service:"), std::string::npos)
            << e.what();
    }
}

class ComponentTypeNameTest : public testing_support::EngineFixture {};

TEST_F(ComponentTypeNameTest, UnregisteredComponentIsNamedReadably) {
    auto& component = engine().CreateObject("o").AddComponent<Unregistered>();
    EXPECT_EQ(component.TypeName(), "(anonymous namespace)::Unregistered");
}

}  // namespace
