/*
 * Checks a simulated Java bridge that plays out the installed package query: activity, package
 * manager, package list, then the name of each entry. Some tests ask through
 * adpolicy::AdConstants, which reaches the bridge registered in the engine's services; another
 * walks the Java objects directly to provoke errors. The names given to the constructor are what
 * counts as installed. Calls leave a record whether they succeed or throw, and the tests compare
 * those records as short lines of text.
 */
#include "backends/sim/SimAndroidBridge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adpolicy/AdConstants.h"
#include "support/SimFixture.h"

namespace {

class SimAndroidBridgeTest : public testing_support::SimFixture {
  protected:
    /// Each record as "call class.member args -> result" (or "!! exception").
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (const auto& r : RecordsWithoutFrames()) {
            EXPECT_EQ(r["service"], "AndroidBridge");
            // A record names either a method or a field. Arguments appear for methods alone, so a
            // call without any prints `[]`, `get` with 0 prints `[0]`, and a field read prints no
            // brackets.
            std::string line = r["call"].get<std::string>() + " " + r["class"].get<std::string>() +
                               "." +
                               (r.contains("method") ? r["method"] : r["field"]).get<std::string>();
            if (r.contains("args")) {
                line += r["args"].dump();
            }
            line += r.contains("exception") ? " !! " + r["exception"].get<std::string>()
                                            : " -> " + r["result"].dump();
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(SimAndroidBridgeTest, AnswersTheInstalledPackageQueryFromItsList) {
    platform::sim::SimAndroidBridge bridge(engine(), file,
                                           {"com.android.vending", "com.example.Chat"});
    // The services are handed the address of a local, so the bridge has to stay alive for as long
    // as queries are made.
    engine().services().Set<platform::AndroidBridge>(&bridge);
    EXPECT_TRUE(adpolicy::AdConstants::checkPackageAppIsPresent("com.example.Chat"));
    // Differs from the installed name in one capital letter: names are compared by case.
    EXPECT_FALSE(adpolicy::AdConstants::checkPackageAppIsPresent("com.example.chat"));
    EXPECT_TRUE(adpolicy::AdConstants::IsCurrentPackageAvailable("com.android.vending"));

    platform::sim::SimAndroidBridge empty(engine(), file, {});
    // Registering again replaces the earlier bridge; the next query sees the empty list.
    engine().services().Set<platform::AndroidBridge>(&empty);
    EXPECT_FALSE(adpolicy::AdConstants::checkPackageAppIsPresent("com.android.vending"));
}

TEST_F(SimAndroidBridgeTest, RecordsEveryCallOfTheQueryWithTheInstalledPackages) {
    platform::sim::SimAndroidBridge bridge(engine(), file,
                                           {"com.android.vending", "com.example.Chat"});
    engine().services().Set<platform::AndroidBridge>(&bridge);
    Frame();
    EXPECT_TRUE(adpolicy::AdConstants::checkPackageAppIsPresent("com.example.Chat"));
    // The wanted package is second, so the query has to read index 0, find another name and go on
    // to index 1. That makes four calls to reach the size and two for each entry, eight in all.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "GetStaticObject org.webgrab.engine.PlayerActivity.currentActivity -> "
                           "\"android.app.Activity\"",
                           "CallObject android.app.Activity.getPackageManager[] -> "
                           "\"android.content.pm.PackageManager\"",
                           "CallObject android.content.pm.PackageManager.getInstalledPackages[0] "
                           "-> \"java.util.ArrayList\"",
                           "CallInt java.util.ArrayList.size[] -> 2",
                           "CallObject java.util.ArrayList.get[0] -> "
                           "\"android.content.pm.PackageInfo\"",
                           "GetStringField android.content.pm.PackageInfo.packageName -> "
                           "\"com.android.vending\"",
                           "CallObject java.util.ArrayList.get[1] -> "
                           "\"android.content.pm.PackageInfo\"",
                           "GetStringField android.content.pm.PackageInfo.packageName -> "
                           "\"com.example.Chat\"",
                       }));
    const auto records = Records();
    ASSERT_EQ(records.size(), 8u);
    // Calls() leaves out the package list and the frame, so these are checked on the raw records.
    // Record 2 is the getInstalledPackages call.
    EXPECT_EQ(records[2]["packages"],
              nlohmann::ordered_json::parse(R"(["com.android.vending","com.example.Chat"])"));
    EXPECT_EQ(records[0]["frame"], 1);
}

TEST_F(SimAndroidBridgeTest, UnknownClassesMembersAndIndicesRaiseJavaErrorsThatAreRecorded) {
    platform::sim::SimAndroidBridge bridge(engine(), file, {"a"});
    EXPECT_THROW(bridge.GetStaticObject("android.os.Build", "MODEL"), platform::JavaException);
    auto activity = bridge.GetStaticObject(platform::AndroidBridge::kPlayerClassName,
                                           platform::AndroidBridge::kCurrentActivityField);
    ASSERT_TRUE(activity);
    EXPECT_THROW(activity->CallObject("getWindow", {}), platform::JavaException);
    // The package manager is a temporary here, gone at the end of the statement; the list must
    // work without it.
    auto list = activity->CallObject("getPackageManager", {})
                    ->CallObject("getInstalledPackages", {std::int32_t{0}});
    EXPECT_EQ(list->CallInt("size", {}), 1);
    // With one package installed, index 0 is the last valid one.
    EXPECT_THROW(list->CallObject("get", {std::int32_t{1}}), platform::JavaException);
    // A string is not converted to an index: it counts as a method with that signature not
    // existing.
    EXPECT_THROW(list->CallObject("get", {std::string("0")}), platform::JavaException);
    // `get` succeeds here and the field read throws, so this line adds two records, numbers 8 and
    // 9.
    EXPECT_THROW(list->CallObject("get", {std::int32_t{0}})->GetStringField("versionName"),
                 platform::JavaException);

    const std::vector<std::string> calls = Calls();
    // Successful steps count too: 0 is the unknown class, 1 the activity, 2 getWindow, 3 and 4
    // lead to the list, 5 is its size, 6 and 7 are the failed `get` calls, 8 the good one and 9
    // the unknown field.
    ASSERT_EQ(calls.size(), 10u);
    EXPECT_EQ(calls[0],
              "GetStaticObject android.os.Build.MODEL !! java.lang.NoSuchFieldError: "
              "android.os.Build.MODEL");
    EXPECT_EQ(calls[2],
              "CallObject android.app.Activity.getWindow[] !! java.lang.NoSuchMethodError: "
              "android.app.Activity.getWindow");
    EXPECT_EQ(calls[6],
              "CallObject java.util.ArrayList.get[1] !! java.lang.IndexOutOfBoundsException: "
              "Index 1 out of bounds for length 1");
    EXPECT_EQ(calls[7],
              "CallObject java.util.ArrayList.get[\"0\"] !! java.lang.NoSuchMethodError: "
              "java.util.ArrayList.get with these arguments (it takes one int)");
    EXPECT_EQ(calls[9],
              "GetStringField android.content.pm.PackageInfo.versionName !! "
              "java.lang.NoSuchFieldError: android.content.pm.PackageInfo.versionName");
}

}  // namespace
