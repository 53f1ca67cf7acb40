/*
 * Checks how the names given as device and remote options turn into sandbox files. One test covers
 * which strings count as plain names, and two read the shipped folders directly, so a file added,
 * renamed or changed there has to be matched here. The fixture's tests go through
 * app::FindSandboxFiles with a temporary data folder, which starts empty and is filled step by
 * step, so the order of those steps matters. A refused lookup returns nothing and leaves its
 * message in the fixture's error string.
 */
#include "app/SandboxFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/sim/DeviceProfile.h"
#include "backends/sim/RemoteConfigFile.h"
#include "backends/sim/SandboxName.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(SandboxFilesTest, OnlyPlainNamesAreSandboxNames) {
    for (const char* name : {"gap2", "no-banner", "android8-2gb", "A_b-9", "x"}) {
        EXPECT_TRUE(platform::sim::IsSandboxName(name)) << name;
    }
    // One character past the limit, and made only of an accepted letter, so length alone is what
    // refuses it.
    const std::string tooLong(platform::sim::kMaxSandboxNameLength + 1, 'a');
    // The elements are std::string because one name holds a null byte: the explicit length 3 keeps
    // all of "g\0p", where a plain literal would be cut to "g", a valid name.
    for (const std::string& name :
         {std::string(), std::string(".."), std::string("../gap2"), std::string("a/b"),
          std::string("/etc/passwd"), std::string("gap2.json"), std::string("a b"),
          std::string("a\\b"), std::string("gap2\n"), std::string("g\0p", 3), std::string("~"),
          std::string("$(x)"), std::string("\xc3\xa9"), tooLong}) {
        // PrintToString escapes the newline and the null byte, so a failure shows which name it
        // was.
        EXPECT_FALSE(platform::sim::IsSandboxName(name)) << testing::PrintToString(name);
    }
}

TEST(SandboxFilesTest, ShippedProfilesReadCleanlyAndAreThePhonesTheyName) {
    const fs::path shipped = app::FindShippedSandboxDir();
    ASSERT_FALSE(shipped.empty());
    const fs::path devices = shipped / app::SandboxFiles::kDevicesFolder;
    // The comparison is exact, in alphabetical order and without the .json ending. A new profile
    // must be added here and in the refusal messages that list the profiles.
    EXPECT_EQ(app::SandboxNames(devices),
              (std::vector<std::string>{"android8-2gb", "battery15", "flagship", "iphone",
                                        "lowend-model", "offline"}));
    // Must exist before the profiles are loaded, since the check below expects that loading them
    // logged nothing.
    testing_support::LogCapture log;
    std::map<std::string, platform::sim::DeviceProfile> profiles;
    for (const std::string& name : app::SandboxNames(devices)) {
        std::string error;
        auto profile = platform::sim::DeviceProfile::Load(devices / (name + ".json"), error);
        ASSERT_TRUE(profile) << error;
        profiles[name] = *profile;
    }
    // The text after << is evaluated only on failure, when there is at least one line, so front()
    // is not called on an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Texts().front();

    const auto& old = profiles["android8-2gb"];
    // rfind with start 0 can match only at the beginning, so a result of 0 means "starts with".
    // The build details after the bracket are left open.
    EXPECT_EQ(old.operatingSystem.rfind("Android OS 8.0.0 / API-26 (", 0), 0u);
    EXPECT_EQ(old.systemMemoryMb, 2048);
    EXPECT_EQ(old.graphicsMemoryMb, 512);
    EXPECT_EQ(profiles["flagship"].operatingSystem.rfind("Android OS 14 / API-34 (", 0), 0u);
    EXPECT_EQ(profiles["flagship"].systemMemoryMb, 12288);
    EXPECT_EQ(profiles["battery15"].batteryLevel, 0.15);
    EXPECT_EQ(profiles["lowend-model"].deviceModel, "OPPO CPH1853");
    // This phone has more memory than the 2048 MB of android8-2gb, so the two profiles differ in
    // more than the model.
    EXPECT_GT(profiles["lowend-model"].systemMemoryMb, 2048);
    EXPECT_EQ(profiles["iphone"].operatingSystem, "iOS 17.2");
    EXPECT_EQ(profiles["iphone"].deviceModel, "iPhone15,3");
}

TEST(SandboxFilesTest, ShippedVariantsReadCleanlyAndAnswerAsTheirNamesSay) {
    const fs::path variants = app::FindShippedSandboxDir() / app::SandboxFiles::kRemoteFolder;
    EXPECT_EQ(app::SandboxNames(variants),
              (std::vector<std::string>{"default", "fails", "gap2", "lowend-policy", "no-banner",
                                        "pending", "throttled"}));
    std::map<std::string, platform::sim::RemoteConfigFile> files;
    for (const std::string& name : app::SandboxNames(variants)) {
        const fs::path path = variants / (name + ".json");
        std::ifstream in(path);
        // Stream-buffer iterators keep whitespace and line ends. The extra parentheses stop the
        // compiler from reading this as a function declaration.
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        files[name] = platform::sim::RemoteConfigFile::Read(text, path.string());
        EXPECT_TRUE(files[name].warnings.empty()) << files[name].warnings.front();
    }
    // Gives the text of the first entry with this key. A missing key gives "(absent)", so it
    // cannot pass for an empty value and is readable in a failure.
    auto value = [&files](const std::string& variant, const std::string& key) {
        for (const auto& [k, v] : files[variant].values) {
            if (k == key) {
                return v.StringValue();
            }
        }
        return std::string("(absent)");
    };
    const std::map<std::string, std::string> defaults = {{"interstitialLevelGap", "5"},
                                                         {"bannerAdEnabled", "true"},
                                                         {"openAdEnabled", "true"},
                                                         {"interGap10Onward", "2"}};
    // Each variant must carry all four keys and differ from the default in just one of them: for
    // interstitialLevelGap the default gives 5, gap2 gives 2 and no-banner gives 5 again.
    for (const auto& [key, text] : defaults) {
        EXPECT_EQ(value("default", key), text) << key;
        EXPECT_EQ(value("gap2", key), key == "interstitialLevelGap" ? "2" : text) << key;
        EXPECT_EQ(value("no-banner", key), key == "bannerAdEnabled" ? "false" : text) << key;
    }
    using platform::FetchFailureReason;
    using platform::LastFetchStatus;
    EXPECT_EQ(files["default"].settings.outcomeAnswer, LastFetchStatus::Success);
    EXPECT_EQ(files["fails"].settings.outcomeAnswer, LastFetchStatus::Failure);
    EXPECT_EQ(files["fails"].settings.reasonAnswer, FetchFailureReason::Error);
    EXPECT_EQ(files["throttled"].settings.reasonAnswer, FetchFailureReason::Throttled);
    EXPECT_EQ(files["pending"].settings.outcomeAnswer, LastFetchStatus::Pending);
    EXPECT_FALSE(files["pending"].settings.pendingAnswers);

    // The policy document marks every Android device low-end: its one entry is for any
    // version, and its memory threshold is above any phone's.
    const nlohmann::json policy = nlohmann::json::parse(value("lowend-policy", "Device_Settings"));
    // Fatal on purpose: the next line takes element 0, and indexing a const JSON array past its
    // end is undefined.
    ASSERT_EQ(policy["androidSettings"].size(), 1u);
    const nlohmann::json& entry = policy["androidSettings"][0];
    EXPECT_EQ(entry["os"], "Any");
    // 1 << 20 is 1048576, against 12288 for the systemMemoryMb of the flagship profile.
    EXPECT_GE(entry["deviceHardware"]["threshold_SystemMemory"], 1 << 20);
    EXPECT_EQ(entry["deviceHardware"]["onLowMemorySettings"]["lowEndDevice"], true);
    EXPECT_EQ(policy["platform"], "Android");
    for (const char* set :
         {"allDevicesSettings", "lowEndDeviceSettings", "limitadsettings", "lowMemorySettings"}) {
        EXPECT_EQ(policy[set].size(), 12u) << set;
    }
}

class SandboxFilesResolveTest : public ::testing::Test {
  protected:
    // An empty string stands for an option that was not given. Read the error only after an empty
    // result.
    std::optional<app::SandboxFiles> Find(const std::string& device, const std::string& remote) {
        app::Options options;
        options.device = device;
        options.remote = remote;
        return app::FindSandboxFiles(options, data.Path(), error);
    }
    test::TempFolder data;
    std::string error;
};

TEST_F(SandboxFilesResolveTest, TheDataFolderComesFirstThenTheShippedFiles) {
    const fs::path shipped = app::FindShippedSandboxDir();
    auto files = Find("", "");
    ASSERT_TRUE(files) << error;
    // Without a device option there is no profile at all, while the remote configuration falls
    // back to a shipped file.
    EXPECT_TRUE(files->deviceProfile.empty());
    EXPECT_EQ(files->remoteConfig, shipped / "remote-config" / "default.json");

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next lookup.
    std::ofstream(data / "remote-config.json") << "{}";
    files = Find("", "");
    ASSERT_TRUE(files) << error;
    EXPECT_EQ(files->remoteConfig, data / "remote-config.json");

    // The remote-config.json written above is still there, but a variant asked for by name goes
    // past it.
    files = Find("battery15", "gap2");
    ASSERT_TRUE(files) << error;
    EXPECT_EQ(files->deviceProfile, shipped / "devices" / "battery15.json");
    EXPECT_EQ(files->remoteConfig, shipped / "remote-config" / "gap2.json");
    EXPECT_EQ(files->remoteSource, "variant gap2");

    // The folder has to be made first, as ofstream does not create it. From here gap2 exists in
    // both places and the data folder's copy wins.
    fs::create_directories(data / "remote-config");
    std::ofstream(data / "remote-config" / "gap2.json") << "{}";
    std::ofstream(data / "phone.json") << "{}";
    files = Find((data / "phone.json").string(), "gap2");
    ASSERT_TRUE(files) << error;
    EXPECT_EQ(files->deviceProfile, data / "phone.json");
    EXPECT_EQ(files->remoteConfig, data / "remote-config" / "gap2.json");
}

TEST_F(SandboxFilesResolveTest, WhatCannotBeFoundIsRefusedWithTheNamesThatWould) {
    struct Case {
        std::string device;
        std::string remote;
        std::string message;
    };
    // The cases fail at different points: "nope" is a well-formed name without a file, while
    // "gap2.json" is refused for its dot although the variant gap2 exists.
    const Case cases[] = {
        {"pixel9", "",
         "--device \"pixel9\": no such device profile; the shipped profiles are "
         "android8-2gb, battery15, flagship, iphone, lowend-model, offline"},
        {"../devices/flagship", "", "is neither a shipped profile name"},
        {"/nowhere/phone.json", "",
         "--device \"/nowhere/phone.json\": the profile file does "
         "not exist"},
        {"", "nope", "--remote \"nope\": no variant nope.json in "},
        {"", "../../etc/passwd", "is not a variant name"},
        {"", "gap2.json", "is not a variant name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device + " / " + c.remote);
        EXPECT_FALSE(Find(c.device, c.remote));
        // Only a fragment is compared, because some messages go on with a folder path that depends
        // on the machine.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // Asked again because the error string now holds the message of the last case, not the one
    // that lists the variants.
    EXPECT_FALSE(Find("", "nope"));
    EXPECT_NE(error.find("the variants are default, fails, gap2, lowend-policy, no-banner, "
                         "pending, throttled"),
              std::string::npos)
        << error;
}

}  // namespace
