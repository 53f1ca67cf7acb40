/*
 * Queries a simulated Android bridge built from a list of package names, first through the ad
 * policy's package check and then by walking the Java-style objects directly. The direct walk goes
 * from the player class to its activity, the package manager and the installed packages, and wrong
 * requests along the way must throw JavaException.
 */
#include "platform/sim/SimAndroidBridge.h"

#include <gtest/gtest.h>

#include "adpolicy/AdConstants.h"
#include "support/EngineFixture.h"

namespace {

class SimAndroidBridgeTest : public testing_support::EngineFixture {};

TEST_F(SimAndroidBridgeTest, AnswersTheInstalledPackageQueryFromItsList) {
    platform::sim::SimAndroidBridge bridge({"com.android.vending", "com.example.Chat"});
    engine().services().Set<platform::AndroidBridge>(&bridge);
    EXPECT_TRUE(adpolicy::AdConstants::checkPackageAppIsPresent("com.example.Chat"));
    // Package names are compared with case: "Chat" is in the list, "chat" is not.
    EXPECT_FALSE(adpolicy::AdConstants::checkPackageAppIsPresent("com.example.chat"));
    EXPECT_TRUE(adpolicy::AdConstants::IsCurrentPackageAvailable("com.android.vending"));

    platform::sim::SimAndroidBridge empty({});
    // Replaces the first bridge, so the next query is answered from an empty list.
    engine().services().Set<platform::AndroidBridge>(&empty);
    EXPECT_FALSE(adpolicy::AdConstants::checkPackageAppIsPresent("com.android.vending"));
}

TEST_F(SimAndroidBridgeTest, UnknownClassesMembersAndIndicesRaiseJavaErrors) {
    platform::sim::SimAndroidBridge bridge({"a"});
    EXPECT_THROW(bridge.GetStaticObject("android.os.Build", "MODEL"), platform::JavaException);
    auto activity = bridge.GetStaticObject(platform::AndroidBridge::kPlayerClassName,
                                           platform::AndroidBridge::kCurrentActivityField);
    ASSERT_TRUE(activity);
    EXPECT_THROW(activity->CallObject("getWindow", {}), platform::JavaException);
    auto list = activity->CallObject("getPackageManager", {})
                    ->CallObject("getInstalledPackages", {std::int32_t{0}});
    EXPECT_EQ(list->CallInt("size", {}), 1);
    // The list has one entry, at index 0, so index 1 is just past its end.
    EXPECT_THROW(list->CallObject("get", {std::int32_t{1}}), platform::JavaException);
    // An index given as text is refused, not converted.
    EXPECT_THROW(list->CallObject("get", {std::string("0")}), platform::JavaException);
    // The entry itself exists; the field asked of it is what raises the error.
    EXPECT_THROW(list->CallObject("get", {std::int32_t{0}})->GetStringField("versionName"),
                 platform::JavaException);
}

}  // namespace
