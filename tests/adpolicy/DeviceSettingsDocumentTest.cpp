// The device-policy document: both shapes through the reader, the JSON shape from the writer,
// enumerator texts, sharing of nested records, and the low-end model lists.

#include "adpolicy/DeviceSettingsDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adpolicy/AdsSettings.h"
#include "adpolicy/DeviceSettingsManager.h"
#include "adpolicy/PolicyBuilders.h"
#include "engine/serialization/JsonRecord.h"
#include "support/LogCapture.h"

namespace {

using namespace adpolicy;
using adpolicy_test::Entry;
using adpolicy_test::Policy;
using engine::serial::JsonError;

// A policy set with every format on and a 30 s pause, as the document carries it.
#define WORKED_SET                                                                              \
    R"({"AdDelay":30,"firstAppOpenAdSession":2,"showAppOpenAfterEveryAd":false,"banner":true,)" \
    R"("adaptiveBanner":true,"native":true,"staticAd":true,"interstitialAd":true,)"             \
    R"("RewardedAd":true,"RewardedInterstitialAd":true,"ApplovinAppOpenAd":true,)"              \
    R"("AdmobAppOpenAd":true})"

// One Android fallback entry (2048 MB, 512 MB, 20 %) in the JSON shape, written compactly.
const std::string kWorkedExample =
    R"({"platform":"Android","androidSettings":[{"os":"Any","deviceHardware":{)"
    R"("threshold_SystemMemory":2048,"onLowMemorySettings":{"lowEndDevice":true,"limitAds":false},)"
    R"("threshold_GraphicsMemory":512,)"
    R"("onlowGraphicsMemorySettings":{"lowEndDevice":false,"limitAds":false},)"
    R"("threshold_BatteryLevel":20,"onLowBatterySettings":{"lowEndDevice":false,"limitAds":true}},)"
    R"("threshold_BatteryLevel":20}],"iosSettings":[],)"
    R"("allDevicesSettings":)" WORKED_SET R"(,"lowEndDeviceSettings":)" WORKED_SET
    R"(,"limitadsettings":)" WORKED_SET R"(,"lowMemorySettings":)" WORKED_SET "}";

// Reads a document that is expected to be valid and non-empty. If nothing comes back, the failure
// is recorded and a default policy returned, so the caller does not dereference an empty optional;
// a JsonError passes through and fails the test. The name "doc" is what error messages would
// quote.
DeviceSettings Read(const std::string& text, PolicySets sets = PolicySets::All) {
    std::optional<DeviceSettings> read = ReadDeviceSettings(text, DeviceSettings{}, sets, "doc");
    EXPECT_TRUE(read.has_value());
    return read.value_or(DeviceSettings{});
}

TEST(DeviceSettingsDocumentTest,
     WorkedExampleReadsIntoThePolicyAndWritesBackCharacterForCharacter) {
    // One document is taken through both directions: the members are checked after reading, then
    // the same policy is written and compared with the source text.
    const DeviceSettings policy = Read(kWorkedExample);
    EXPECT_EQ(policy.platform, DeviceType::Android);
    ASSERT_EQ(policy.androidSettings.size(), 1u);
    // The size is asserted just above, so indexing cannot run past the end.
    const AndroidDevice& entry = policy.androidSettings[0];
    EXPECT_EQ(entry.os, AndroidOS::Any);
    ASSERT_TRUE(entry.deviceHardware);
    EXPECT_EQ(entry.deviceHardware->threshold_SystemMemory, 2048);
    EXPECT_TRUE(entry.deviceHardware->onLowMemorySettings->lowEndDevice);
    EXPECT_EQ(entry.deviceHardware->threshold_GraphicsMemory, 512);
    EXPECT_FALSE(entry.deviceHardware->onlowGraphicsMemorySettings->lowEndDevice);
    EXPECT_EQ(entry.deviceHardware->threshold_BatteryLevel, 20);
    EXPECT_TRUE(entry.deviceHardware->onLowBatterySettings->limitAds);
    EXPECT_TRUE(policy.iosSettings.empty());
    for (const auto& set : {policy.allDevicesSettings, policy.lowEndDeviceSettings,
                            policy.limitadsettings, policy.lowMemorySettings}) {
        // Asserted before use because the sets are shared pointers that may be null.
        ASSERT_TRUE(set);
        EXPECT_EQ(set->AdDelay, 30);
        EXPECT_EQ(set->firstAppOpenAdSession, 2);
        EXPECT_TRUE(set->banner && set->native && set->AdmobAppOpenAd);
    }

    // Set up before the save, since SaveJson logs the text it produces.
    testing_support::LogCapture log;
    AdsSettings settings;
    // Member order and the lack of spaces are part of the comparison, as is the battery threshold
    // written twice: inside the hardware record and beside it.
    EXPECT_EQ(settings.SaveJson(policy), kWorkedExample);
    EXPECT_EQ(log.Count("Json String: " + kWorkedExample +
                        "\n ============= Json Ends here =============="),
              1);
}

// The in-memory shape has no battery threshold at entry level, and reading treats that absence as
// the default 20, which then replaces the hardware value. The thresholds 55 and 5 written here
// therefore both come back as 20, while all other values survive.
TEST(DeviceSettingsDocumentTest, InMemoryShapeReadsBackWithEachBatteryThresholdAtTheEntryDefault) {
    DeviceSettings written =
        Policy({Entry(AndroidOS::Android_9_0, 3000, 700, 55), Entry(AndroidOS::Any, 2048, 512, 5)});
    written.platform = DeviceType::Ios;
    // This writer differs from SaveJson: enumerations become integers, so Ios is written as 1 and
    // Android_9_0 as 8.
    const std::string text = WriteDeviceSettings(written);
    // Enumerations as integers, no entry-level threshold.
    EXPECT_EQ(text.rfind(R"({"platform":1,"androidSettings":[{"os":8,"deviceHardware":{)", 0), 0u)
        << text;

    const DeviceSettings read = Read(text);
    EXPECT_EQ(read.platform, DeviceType::Ios);
    ASSERT_EQ(read.androidSettings.size(), 2u);
    EXPECT_EQ(read.androidSettings[0].os, AndroidOS::Android_9_0);
    EXPECT_EQ(read.androidSettings[0].deviceHardware->threshold_SystemMemory, 3000);
    EXPECT_EQ(read.androidSettings[0].deviceHardware->threshold_GraphicsMemory, 700);
    EXPECT_EQ(read.androidSettings[1].os, AndroidOS::Any);
    for (const AndroidDevice& entry : read.androidSettings) {
        // Checked for both entries, one written above the default and one below, so the result is
        // a replacement and not a minimum or maximum.
        EXPECT_EQ(entry.deviceHardware->threshold_BatteryLevel, 20);
    }
    EXPECT_EQ(read.limitadsettings->AdDelay, adpolicy_test::kLimitAdsDelay);
}

// When both places give a battery threshold the one at entry level wins: 10 inside the hardware
// record and 35 beside it read as 35.
TEST(DeviceSettingsDocumentTest, EntryLevelBatteryThresholdReplacesTheHardwareOne) {
    const DeviceSettings read =
        Read(R"({"platform":"Android","androidSettings":[{"os":"Android_8_0",)"
             R"("deviceHardware":{"threshold_BatteryLevel":10},"threshold_BatteryLevel":35}]})");
    ASSERT_EQ(read.androidSettings.size(), 1u);
    EXPECT_EQ(read.androidSettings[0].deviceHardware->threshold_BatteryLevel, 35);
    // Absent members keep their defaults; absent lists read as empty, absent sets as defaults.
    EXPECT_EQ(read.androidSettings[0].deviceHardware->threshold_SystemMemory, 2048);
    // The nested record exists although the document leaves it out, so callers can follow the
    // pointer after reading.
    EXPECT_FALSE(read.androidSettings[0].deviceHardware->onLowMemorySettings->lowEndDevice);
    EXPECT_TRUE(read.iosSettings.empty());
    ASSERT_TRUE(read.allDevicesSettings);
    EXPECT_EQ(read.allDevicesSettings->AdDelay, 0);
    EXPECT_FALSE(read.allDevicesSettings->banner);
}

// Each entry's own battery threshold (not the default 20) is what SaveJson writes, beside and
// inside its hardware record, so that the written document reads back to the same policy.
TEST(DeviceSettingsDocumentTest, SaveJsonWritesBackEachEntrysBatteryThreshold) {
    // The second entry has no hardware record at all; its threshold of 5 goes into one created
    // with defaults.
    const DeviceSettings policy =
        Read(R"({"platform":"Android","androidSettings":[{"os":"Android_8_0",)"
             R"("deviceHardware":{"threshold_BatteryLevel":10},"threshold_BatteryLevel":35},)"
             R"({"os":"Any","threshold_BatteryLevel":5}]})");
    testing_support::LogCapture log;
    AdsSettings settings;
    DeviceSettingsManager manager;
    // The two SaveJson methods are separate entry points and must both keep the thresholds, so the
    // same checks run on each text.
    for (const std::string& written : {settings.SaveJson(policy), manager.SaveJson(policy)}) {
        SCOPED_TRACE(written);
        const auto document = engine::serial::Json::parse(written);
        // In the order of the entries: 35 replaced the 10, and 5 stands alone.
        const int expected[] = {35, 5};
        for (std::size_t i = 0; i < 2; ++i) {
            const auto& entry = document["androidSettings"][i];
            EXPECT_EQ(entry["threshold_BatteryLevel"], expected[i]);
            EXPECT_EQ(entry["deviceHardware"]["threshold_BatteryLevel"], expected[i]);
        }
        // Reading again closes the circle: because the threshold is written at entry level, the
        // default of 20 does not replace it this time.
        const DeviceSettings back = Read(written);
        ASSERT_EQ(back.androidSettings.size(), 2u);
        EXPECT_EQ(back.androidSettings[0].deviceHardware->threshold_BatteryLevel, 35);
        EXPECT_EQ(back.androidSettings[1].deviceHardware->threshold_BatteryLevel, 5);
    }
}

// Version names are matched exactly; otherwise the text must be a plain decimal int. The table
// holds both accepted forms and near misses.
TEST(DeviceSettingsDocumentTest, EnumeratorTextIsAnExactNameOrADecimalInteger) {
    struct Case {
        std::string os;
        std::optional<int> value;  // none: the reading fails
    };
    // 42 and -3 are accepted although no enumerator has these values. A leading space, a plus
    // sign, a fraction and a name from the iOS list are refused, and so is 2147483648, one more
    // than a 32-bit int can hold.
    const std::vector<Case> cases = {
        {"Android_9_0", 8}, {"8", 8},           {"42", 42},          {"-3", -3},
        {"Any", 0},         {"Android_12", 11}, {"android_9_0", {}}, {"Android_9", {}},
        {"", {}},           {" 8", {}},         {"8.0", {}},         {"+8", {}},
        {"2147483648", {}}, {"IOS_11", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("os \"" + c.os + "\"");
        // A valid entry comes first so that the tested one has index 1; an error path that always
        // said 0 would be noticed.
        const std::string text =
            R"({"platform":"Android","androidSettings":[{"os":"Any"},{"os":")" + c.os + R"("}]})";
        if (c.value) {
            const DeviceSettings read = Read(text);
            ASSERT_EQ(read.androidSettings.size(), 2u);
            EXPECT_EQ(static_cast<int>(read.androidSettings[1].os), *c.value);
        } else {
            try {
                ReadDeviceSettings(text, DeviceSettings{}, PolicySets::All, "doc");
                // Reached only if the read did not throw, which is the failure for these cases.
                ADD_FAILURE() << "read";
            } catch (const JsonError& error) {
                // The path names the member with its list index, which lets someone find the bad
                // value in a long document.
                EXPECT_EQ(error.MemberPath(), "androidSettings[1].os");
                EXPECT_EQ(error.FileName(), "doc");
            }
        }
    }
    // An integer "os" in the document (the in-memory shape) reads as its decimal text.
    EXPECT_EQ(Read(R"({"platform":0,"androidSettings":[{"os":10}]})").androidSettings[0].os,
              AndroidOS::Android_11);
    // The platform follows the same rule; an absent platform is an empty text.
    EXPECT_EQ(Read(R"({"platform":"Ios"})").platform, DeviceType::Ios);
    // The platform name is case-sensitive too, so "ios" is refused where "Ios" reads.
    EXPECT_THROW(ReadDeviceSettings(R"({"platform":"ios"})", {}, PolicySets::All, "doc"),
                 JsonError);
    EXPECT_THROW(ReadDeviceSettings(R"({"androidSettings":[]})", {}, PolicySets::All, "doc"),
                 JsonError);
    // iOS entries are parsed with their own names.
    EXPECT_EQ(Read(R"({"platform":"Android","iosSettings":[{"os":"IOS_15"}]})").iosSettings[0].os,
              IOSOS::IOS_15);
}

// Covers two different texts for a version: the name used in documents and the text searched for
// in the device's OS description. A value with no enumerator gives its digits as a name but an
// empty match text.
TEST(DeviceSettingsDocumentTest, NamesAndMatchTexts) {
    EXPECT_EQ(ToString(AndroidOS::Android_10), "Android_10");
    // The numbering has Any at 0, and Android_10 is value 9, so the integer is not the version
    // number.
    EXPECT_EQ(ToString(static_cast<AndroidOS>(9)), "Android_10");
    EXPECT_EQ(ToString(IOSOS::Any), "Any");
    EXPECT_EQ(ToString(static_cast<AndroidOS>(42)), "42");
    EXPECT_EQ(ToString(static_cast<DeviceType>(-1)), "-1");
    // Versions up to 9 are matched with their minor part, "5.0" or "9.0", while 10 and later have
    // only the major number.
    EXPECT_EQ(AndroidMatchText(AndroidOS::Android_5_0), "Android OS 5.0");
    EXPECT_EQ(AndroidMatchText(AndroidOS::Android_9_0), "Android OS 9.0");
    EXPECT_EQ(AndroidMatchText(AndroidOS::Android_10), "Android OS 10");
    EXPECT_EQ(AndroidMatchText(AndroidOS::Android_12), "Android OS 12");
    EXPECT_EQ(AndroidMatchText(AndroidOS::Any), "");
    // 12 is one past Android_12, whose value is 11, so it must not be taken for that version.
    EXPECT_EQ(AndroidMatchText(static_cast<AndroidOS>(12)), "");
    EXPECT_EQ(AndroidMatchText(static_cast<AndroidOS>(-1)), "");
    EXPECT_EQ(IOSMatchText(IOSOS::IOS_11, false), "IOS 11");
    EXPECT_EQ(IOSMatchText(IOSOS::IOS_16, true), "iPadOS 16");
    // The empty result also holds for iOS values without a name, so a caller needs only one test
    // for "nothing to match".
    EXPECT_EQ(IOSMatchText(static_cast<IOSOS>(7), false), "");

    // The writer names what has a name and writes the digits of what has none.
    DeviceSettings policy = Policy(
        {Entry(static_cast<AndroidOS>(9), 1, 1, 1), Entry(static_cast<AndroidOS>(77), 1, 1, 1)});
    policy.iosSettings.push_back(IOSDevice{});
    // The second argument says whether the all-devices set is carried along; with false that
    // pointer stays null.
    const DeviceSettingsJson document = ToDocument(policy, true);
    EXPECT_EQ(document.platform, "Android");
    EXPECT_EQ(document.androidSettings[0].os, "Android_10");
    EXPECT_EQ(document.androidSettings[1].os, "77");
    EXPECT_EQ(document.iosSettings[0].os, "Any");
}

// AdsSettings writes the full policy, the manager writes it without the all-devices set. The test
// first compares that one member, then removes it from both and expects the rest to be equal.
TEST(DeviceSettingsDocumentTest, SaveJsonVariantsDifferOnlyInAllDevicesSettings) {
    testing_support::LogCapture log;
    const DeviceSettings policy = Policy({Entry(AndroidOS::Android_7_1, 1500, 300, 15)});
    AdsSettings settings;
    DeviceSettingsManager manager;
    auto full = engine::serial::Json::parse(settings.SaveJson(policy));
    auto reduced = engine::serial::Json::parse(manager.SaveJson(policy));

    // The manager's variant leaves the set unset, which is written as a set of defaults.
    EXPECT_EQ(reduced["allDevicesSettings"].dump(), engine::serial::ToJson(AdsControl{}));
    EXPECT_EQ(full["allDevicesSettings"].dump(),
              engine::serial::ToJson(*policy.allDevicesSettings));
    // Makes sure the policy's set really differs from the defaults; otherwise the two variants
    // could not be told apart.
    EXPECT_NE(full["allDevicesSettings"], reduced["allDevicesSettings"]);
    full.erase("allDevicesSettings");
    reduced.erase("allDevicesSettings");
    // dump compares the texts, so the remaining members must also come in the same order.
    EXPECT_EQ(full.dump(), reduced.dump());
    // One line for each of the two saves.
    EXPECT_EQ(log.Lines().size(), 2u);
}

// Conversion in either direction copies the shared pointers only. A change to a nested record is
// therefore seen by the policy, the document and the policy read back from it, which a caller must
// keep in mind before editing one of them.
TEST(DeviceSettingsDocumentTest, ConversionsShareNestedRecordsInsteadOfCopyingThem) {
    DeviceSettings policy = Policy({Entry(AndroidOS::Any, 2048, 512, 20)});
    const DeviceSettingsJson document = ToDocument(policy, true);
    // Comparing shared pointers compares addresses, so equal contents in a copied record would not
    // pass.
    EXPECT_EQ(document.androidSettings[0].deviceHardware, policy.androidSettings[0].deviceHardware);
    EXPECT_EQ(document.lowEndDeviceSettings, policy.lowEndDeviceSettings);
    EXPECT_EQ(document.allDevicesSettings, policy.allDevicesSettings);
    EXPECT_FALSE(ToDocument(policy, false).allDevicesSettings);

    const DeviceSettings back = FromDocument(document, DeviceSettings{}, PolicySets::All, "doc");
    // The document is const, but that does not extend to the records its pointers refer to, so the
    // edit compiles and shows through in the converted policy.
    document.androidSettings[0].deviceHardware->threshold_SystemMemory = 1234;
    EXPECT_EQ(back.androidSettings[0].deviceHardware->threshold_SystemMemory, 1234);
    document.limitadsettings->AdDelay = 77;
    EXPECT_EQ(back.limitadsettings->AdDelay, 77);

    // Keeping the live all-devices set keeps that very record.
    DeviceSettings live = Policy({});
    // Only the all-devices set comes from the live policy; the other sets are still taken from the
    // document.
    const DeviceSettings kept = FromDocument(document, live, PolicySets::KeepAllDevices, "doc");
    EXPECT_EQ(kept.allDevicesSettings, live.allDevicesSettings);
    EXPECT_EQ(kept.lowEndDeviceSettings, document.lowEndDeviceSettings);
}

TEST(DeviceSettingsDocumentTest, BadDocumentsRaiseNamingTheFileAndMember) {
    struct Case {
        std::string text;
        std::string memberPath;
    };
    // Broken JSON and a top-level array have no member to name, so their path is empty. The others
    // show that values are not converted: a quoted number, a 1 for a bool and 2.5 for an int are
    // each refused.
    const std::vector<Case> cases = {
        {R"({"platform":"Android",)", ""},
        {R"([1,2])", ""},
        {R"({"platform":"Android","androidSettings":{}})", "androidSettings"},
        {R"({"platform":"Android","androidSettings":[{"deviceHardware":)"
         R"({"threshold_SystemMemory":"2048"}}]})",
         "androidSettings[0].deviceHardware.threshold_SystemMemory"},
        {R"({"platform":"Android","lowEndDeviceSettings":{"banner":1}})",
         "lowEndDeviceSettings.banner"},
        {R"({"platform":"Android","androidSettings":[{"os":"Any","threshold_BatteryLevel":2.5}]})",
         "androidSettings[0].threshold_BatteryLevel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ReadDeviceSettings(c.text, DeviceSettings{}, PolicySets::All, "deviceSettingsJson");
            ADD_FAILURE() << "read";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.MemberPath(), c.memberPath);
            // The message has to carry the file name, since a caller that only logs what() would
            // otherwise not know which document failed.
            EXPECT_NE(std::string(error.what()).find("deviceSettingsJson"), std::string::npos);
        }
    }
    // Text made up of white space counts as no document: the result is empty and nothing is
    // thrown, unlike for broken JSON.
    EXPECT_FALSE(ReadDeviceSettings("  \n", DeviceSettings{}, PolicySets::All, "doc"));
}

// Two record types hold a model list under the same member name, so text written from one can be
// read as the other. Both directions are tested.
TEST(DeviceSettingsDocumentTest, LowEndListsReadEachOthersDocuments) {
    EXPECT_EQ(WriteLowEndDevices(LowEndDevices{}), R"({"Devices":["Vivo 2007","OPPO CPH1853"]})");
    LowEndDevicesRoot root;
    // Replaces the built-in models, so the read below cannot succeed by falling back to them.
    root.Devices = {"Nokia 1", "moto e"};
    const std::optional<LowEndDevices> read = ReadLowEndDevices(WriteLowEndDevices(root), "list");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Devices, root.Devices);

    // An empty or absent array reads as an empty list, not the default models.
    EXPECT_TRUE(ReadLowEndDevices(R"({"Devices":[]})", "list")->Devices.empty());
    EXPECT_TRUE(ReadLowEndDevices(R"({})", "list")->Devices.empty());
    // Empty text gives no list at all, which callers can tell apart from a list with no models.
    EXPECT_FALSE(ReadLowEndDevices("", "list"));
    // The elements must be strings; numbers and booleans are not turned into text.
    EXPECT_THROW(ReadLowEndDevices(R"({"Devices":[1,true]})", "list"), JsonError);
    const auto asRoot =
        engine::serial::FromJson<LowEndDevicesRoot>(WriteLowEndDevices(LowEndDevices{}));
    EXPECT_EQ(asRoot->Devices, (std::vector<std::string>{"Vivo 2007", "OPPO CPH1853"}));
}

}  // namespace
