/*
 * Runs the installed-package search through the AndroidBridge interface against the fake, checking
 * both its answers and the trace it leaves. InstallPackages scripts the chain from activity to
 * package manager to list to package, and IsInstalled follows it one call at a time. Without that
 * script, or with a wrong index, argument or return type, the chain ends in a JavaException.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/FakeAndroidBridge.h"

namespace {

using platform::AndroidBridge;
using platform::JavaException;
using ::testing::ElementsAre;

// The installed-package walk the system makes, written against the interface only.
bool IsInstalled(AndroidBridge& bridge, const std::string& wanted) {
    auto activity = bridge.GetStaticObject(AndroidBridge::kPlayerClassName,
                                           AndroidBridge::kCurrentActivityField);
    auto packageManager = activity->CallObject("getPackageManager", {});
    auto packages = packageManager->CallObject("getInstalledPackages", {std::int32_t{0}});
    // The size is read once, before the loop, so it appears once in the recorded calls however
    // many packages follow.
    const std::int32_t count = packages->CallInt("size", {});
    for (std::int32_t i = 0; i < count; ++i) {
        if (packages->CallObject("get", {i})->GetStringField("packageName") == wanted) {
            return true;
        }
    }
    return false;
}

TEST(FakeAndroidBridge, InstalledPackagesAnswerTheWalkAndRecordEveryStep) {
    fakes::FakeAndroidBridge bridge;
    bridge.InstallPackages({"com.example.maps", "com.example.Mail"});

    EXPECT_TRUE(IsInstalled(bridge, "com.example.Mail"));
    // Four steps lead to the size, then each package costs two, so a match at index 1 gives 4 + 2
    // * 2 = 8 lines. The record accumulates, so this check must precede the next walk.
    EXPECT_THAT(
        bridge.calls.Lines(),
        ElementsAre("GetStaticObject(org.webgrab.engine.PlayerActivity, currentActivity)",
                    "activity.getPackageManager()", "packageManager.getInstalledPackages(0)",
                    "packages.size()", "packages.get(0)", "package0.packageName()",
                    "packages.get(1)", "package1.packageName()"));
    EXPECT_FALSE(IsInstalled(bridge, "com.example.mail"));  // letter case counts
}

TEST(FakeAndroidBridge, JavaSideErrorsAreJavaExceptions) {
    fakes::FakeAndroidBridge bridge;
    // Nothing scripted: the static field does not exist.
    EXPECT_THROW(IsInstalled(bridge, "x"), JavaException);

    auto activity = bridge.InstallPackages({"a"});
    auto packages = activity->CallObject("getPackageManager", {})
                        ->CallObject("getInstalledPackages", {std::int32_t{0}});
    // One installed package leaves 0 as the only valid index.
    EXPECT_THROW(packages->CallObject("get", {std::int32_t{1}}), JavaException);
    EXPECT_THROW(packages->CallObject("get", {std::string("0")}), JavaException);
    EXPECT_THROW(activity->CallInt("getPackageManager", {}), JavaException);

    // The last argument arms the exception for one call: the first walk below throws and the
    // second succeeds.
    bridge.ThrowJavaExceptionOn("packageManager.getInstalledPackages", "SecurityException", 1);
    EXPECT_THROW(IsInstalled(bridge, "a"), JavaException);
    EXPECT_TRUE(IsInstalled(bridge, "a"));
}

}  // namespace
