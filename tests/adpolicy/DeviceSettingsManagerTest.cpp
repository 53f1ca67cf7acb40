// DeviceSettingsManager's documents: the start-up reading (template copy, written document,
// remote document), GetJsonText, and documents that do not read.

#include "adpolicy/DeviceSettingsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adpolicy/DeviceSettingsManagerFixture.h"
#include "ads/AdController.h"
#include "backends/assets/FileResourceLoader.h"

namespace adpolicy_test {
namespace {

using adpolicy::AdConstants;
using adpolicy::DeviceSettingsManager;
using adpolicy::WriteDeviceSettings;

// Checks how DeviceSettingsManager turns a policy document into the live policy and into the
// static ad switches of AdConstants. A test builds a manager, feeds it text through
// deviceSettingsJson and ApplyDeviceSettings() or straight into GetJsonText(), then compares the
// live _adsSettings, the switches and the captured log. The two readings differ:
// ApplyDeviceSettings() also classifies the device and writes the switches, while GetJsonText()
// changes the live policy and leaves the switches alone. Because the switches are static, a loop
// that classifies anew has to reset them before each case.
class DeviceSettingsManagerTest : public DeviceSettingsManagerFixture {};

// The fixture's phone has 4096 MB, above the 2048 MB threshold, so it is not low-end and gets the
// all-devices pause. An empty deviceSettingsJson is a normal start, which is why no error line is
// allowed here.
TEST_F(DeviceSettingsManagerTest, WithoutADocumentTheTemplatesPolicyIsWrittenOutAndApplied) {
    const DeviceSettings policy = Policy({Entry(AndroidOS::Any, 2048, 512, 20)});
    DeviceSettingsManager& manager = MakeManager(policy, "");
    manager.ApplyDeviceSettings();

    ASSERT_TRUE(manager._adsSettings);
    // The live copy is a child of the manager's object, with its own records.
    EXPECT_EQ(manager._adsSettings->transform().parent(), &manager.transform());
    // The empty field now holds the template's policy as text. A later application therefore reads
    // this text, unless the field is cleared first.
    EXPECT_EQ(manager.deviceSettingsJson, WriteDeviceSettings(policy));
    EXPECT_EQ(WriteDeviceSettings(manager._adsSettings->deviceSettings),
              WriteDeviceSettings(policy));
    EXPECT_EQ(AdConstants::adDelay, kAllDevicesDelay);
    EXPECT_TRUE(log_.Contains("<================ Current Ads Settings"));
    EXPECT_TRUE(log_.Errors().empty());

    // A second application makes a new copy; the first stays where it is.
    const engine::Ref<adpolicy::AdsSettings> first = manager._adsSettings;
    manager.ApplyDeviceSettings();
    EXPECT_TRUE(first);
    EXPECT_NE(manager._adsSettings.Get(), first.Get());
}

// The template has no Android entries, so a low-end result can come only from the document. The
// graphics and battery thresholds are those of the test above, where the phone is not low-end, so
// the memory decides: 4096 MB against a threshold of 4096 MB shows that an equal amount already
// counts as low-end.
TEST_F(DeviceSettingsManagerTest, AStoredDocumentReplacesTheTemplatesPolicy) {
    // The template says nothing is low-end; the (remote) document says 4 GB is.
    DeviceSettings remote = Policy({Entry(AndroidOS::Any, 4096, 512, 20)});
    // The pause is changed in the document alone, which proves that the switch sets are taken from
    // it as well as the entries.
    remote.lowEndDeviceSettings->AdDelay = 120;
    DeviceSettingsManager& manager = MakeManager(Policy({}), Document(remote));
    manager.ApplyDeviceSettings();
    EXPECT_TRUE(AdConstants::isLowEndDevice);
    EXPECT_EQ(AdConstants::adDelay, 120);
    EXPECT_EQ(manager._adsSettings->deviceSettings.androidSettings.size(), 1u);
}

// GetJsonText() merges rather than replaces: the low-end set and the Android entries come from the
// new text, while the all-devices set stays the one that was live before the call.
TEST_F(DeviceSettingsManagerTest, GetJsonTextKeepsTheLiveAllDevicesSetAndClassifiesNothing) {
    DeviceSettingsManager& manager = Applied(Policy({}));
    const auto liveAll = manager._adsSettings->deviceSettings.allDevicesSettings;
    // Every part of this policy differs from the live one, so each value found afterwards tells
    // which side it came from. The memory threshold of 99999 MB is far above the phone's 4096 MB.
    DeviceSettings other = Policy({Entry(AndroidOS::Android_9_0, 99999, 99999, 100)});
    other.allDevicesSettings->AdDelay = 5;
    other.lowEndDeviceSettings->AdDelay = 6;
    const auto switchesBefore = Now();
    log_.Clear();

    manager.GetJsonText(Document(other));
    const DeviceSettings& live = manager._adsSettings->deviceSettings;
    EXPECT_EQ(live.allDevicesSettings, liveAll);
    EXPECT_EQ(live.lowEndDeviceSettings->AdDelay, 6);
    ASSERT_EQ(live.androidSettings.size(), 1u);
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{"Device settings are: Android_9_0"});
    // The live low-end pause is now 6, yet the switches still hold what Applied() wrote: new
    // values reach them only through a classification.
    EXPECT_EQ(Now(), switchesBefore);

    // Without Android entries it loads and says nothing.
    log_.Clear();
    manager.GetJsonText(R"({"platform":"Android"})");
    // A document without androidSettings empties the list; the Android_9_0 entry read just before
    // does not linger.
    EXPECT_TRUE(manager._adsSettings->deviceSettings.androidSettings.empty());
    EXPECT_TRUE(log_.Texts().empty());
}

// Battery percentages can be compared here because Document() writes the JSON shape, which keeps
// them. Every number differs between the two entries, so a swapped order or mixed-up fields would
// show.
TEST_F(DeviceSettingsManagerTest, GetJsonTextReadsEveryAndroidEntryInOrderAndNamesTheFirst) {
    DeviceSettingsManager& manager = Applied(Policy({}));
    const DeviceSettings other = Policy(
        {Entry(AndroidOS::Android_9_0, 3000, 700, 35), Entry(AndroidOS::Android_12, 1500, 300, 5)});
    log_.Clear();

    manager.GetJsonText(Document(other));

    EXPECT_EQ(log_.Texts(), std::vector<std::string>{"Device settings are: Android_9_0"});
    const std::vector<AndroidDevice>& entries =
        manager._adsSettings->deviceSettings.androidSettings;
    // Stops the test on a wrong count, because the loop below indexes expected[], which has two
    // elements, by the size of entries.
    ASSERT_EQ(entries.size(), 2u);
    struct Expected {
        AndroidOS os;
        int systemMb, graphicsMb, batteryPercent;
    };
    const Expected expected[] = {{AndroidOS::Android_9_0, 3000, 700, 35},
                                 {AndroidOS::Android_12, 1500, 300, 5}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_EQ(entries[i].os, expected[i].os);
        ASSERT_TRUE(entries[i].deviceHardware);
        EXPECT_EQ(entries[i].deviceHardware->threshold_SystemMemory, expected[i].systemMb);
        EXPECT_EQ(entries[i].deviceHardware->threshold_GraphicsMemory, expected[i].graphicsMb);
        EXPECT_EQ(entries[i].deviceHardware->threshold_BatteryLevel, expected[i].batteryPercent);
    }
    // The entries must not end up sharing one hardware record.
    EXPECT_NE(entries[0].deviceHardware, entries[1].deviceHardware);
}

// A document that does not read changes nothing and says so once, naming the member.
struct BadDocument {
    // The name labels the case in failure output through SCOPED_TRACE; it plays no part in the
    // reading.
    const char* name;
    std::string text;
    // A piece of text that the error line has to contain: the path of the offending member, with
    // list positions counted from 0, or a phrase when no single member is at fault.
    std::string where;
};

std::vector<BadDocument> BadDocuments() {
    // The second case puts a good entry before the bad one, so a reader that stored entries as it
    // went would leave a half-read policy behind. Its enumerator differs from the accepted
    // Android_9_0 only in the case of one letter, so names are matched exactly. In the third case
    // a number written as a string is refused, not converted.
    return {
        {"not JSON", R"({"platform":"Android","androidSettings":[{"os":"Any")", "not valid JSON"},
        {"unknown enumerator after a good entry",
         R"({"platform":"Android","androidSettings":[{"os":"Any"},{"os":"android_9_0"}]})",
         "androidSettings[1].os"},
        {"wrong member type",
         R"({"platform":"Android","androidSettings":[{"os":"Any","deviceHardware":)"
         R"({"threshold_SystemMemory":"1"}}]})",
         "androidSettings[0].deviceHardware.threshold_SystemMemory"},
        {"no platform", R"({"androidSettings":[]})", "platform"},
        {"a document of the wrong shape", R"(["platform","Android"])", "top-level value"},
    };
}

// At start-up a document that does not read must not leave the device with every format and the
// initial pause: the template's own policy classifies it, after one error line.
TEST_F(DeviceSettingsManagerTest, BadDocumentAtStartUpClassifiesWithTheTemplatesPolicy) {
    // By the template's policy the fixture's phone (4096 MB) is low-end.
    const DeviceSettings configured = Policy({Entry(AndroidOS::Any, 4096, 512, 20)});
    std::vector<BadDocument> documents = BadDocuments();
    // Added here and not in BadDocuments() because the later test feeds each shared document
    // through both readings and expects two errors, while it checks white space through
    // ApplyDeviceSettings() alone.
    documents.push_back({"white space only", " \n\t ", "white space"});
    for (const BadDocument& bad : documents) {
        SCOPED_TRACE(bad.name);
        // Without the reset, the low-end switches left by the previous case would satisfy the
        // checks below even if this case classified nothing.
        AdConstants::ResetToInitialValues();
        log_.Clear();
        DeviceSettingsManager& manager = MakeManager(configured, bad.text);

        EXPECT_NO_THROW(manager.ApplyDeviceSettings());

        EXPECT_TRUE(AdConstants::isLowEndDevice);
        EXPECT_FALSE(AdConstants::limitAds);
        EXPECT_EQ(AdConstants::adDelay, kLowEndDelay);
        EXPECT_FALSE(AdConstants::showBannerAd);
        EXPECT_FALSE(AdConstants::showApplovinAppOpen);
        ASSERT_TRUE(manager._adsSettings);
        // The live policy equals the template's in full, so nothing that was read before the fault
        // was found has leaked into it.
        EXPECT_EQ(WriteDeviceSettings(manager._adsSettings->deviceSettings),
                  WriteDeviceSettings(configured));
        const std::vector<std::string> errors = log_.Errors();
        ASSERT_EQ(errors.size(), 1u);
        // The single line has to lead a maintainer to the cause: the member that failed, the field
        // that held the text, and the template whose policy was used instead.
        EXPECT_NE(errors[0].find(bad.where), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("deviceSettingsJson"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(kTemplatePath), std::string::npos) << errors[0];
        EXPECT_TRUE(log_.Contains("Current Ads Settings ================>\nIs Low End: True"));
    }
}

// Once a policy is live, a bad document falls back to that policy and not to a fresh copy of the
// template. The Ref taken here lets the loop check that the very same object stays in place.
TEST_F(DeviceSettingsManagerTest, BadDocumentLaterKeepsThePolicyReadBefore) {
    const DeviceSettings configured = Policy({Entry(AndroidOS::Any, 2048, 512, 20)});
    DeviceSettingsManager& manager = Applied(configured);
    const engine::Ref<adpolicy::AdsSettings> live = manager._adsSettings;
    const std::string policyBefore = WriteDeviceSettings(live->deviceSettings);
    const auto switchesBefore = Now();

    for (const BadDocument& bad : BadDocuments()) {
        SCOPED_TRACE(bad.name);
        log_.Clear();
        // The same text goes through both entry points, first directly and then through the stored
        // field, hence two error lines for each document.
        EXPECT_NO_THROW(manager.GetJsonText(bad.text));
        manager.deviceSettingsJson = bad.text;
        EXPECT_NO_THROW(manager.ApplyDeviceSettings());

        EXPECT_EQ(manager._adsSettings.Get(), live.Get());
        EXPECT_EQ(WriteDeviceSettings(live->deviceSettings), policyBefore);
        EXPECT_EQ(Now(), switchesBefore);
        EXPECT_EQ(log_.Errors().size(), 2u) << "one line for each of the two readings";
    }

    // White space only is no document either.
    log_.Clear();
    // White space is not treated like the empty string, which would make the manager use the
    // template without an error. It is reported once, since only one reading takes place.
    manager.deviceSettingsJson = " \n ";
    manager.ApplyDeviceSettings();
    EXPECT_EQ(manager._adsSettings.Get(), live.Get());
    EXPECT_EQ(Now(), switchesBefore);
    EXPECT_EQ(log_.Errors().size(), 1u);
}

TEST_F(DeviceSettingsManagerTest, OutsideTextInTheErrorLineIsEscapedAndShort) {
    // Inside the raw string the backslash and n are two characters, which JSON decodes to a real
    // line break. Logged as it stands, the platform value would begin a second line that looks
    // like a genuine log entry. The 500 letters exceed the 400 allowed for the whole line, so the
    // value has to be cut as well.
    DeviceSettingsManager& manager = MakeManager(
        Policy({}), R"({"platform":"Android\n[I] forged line )" + std::string(500, 'x') + R"("})");
    manager.ApplyDeviceSettings();
    const std::vector<std::string> errors = log_.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].find('\n'), std::string::npos) << errors[0];
    EXPECT_LT(errors[0].size(), 400u) << errors[0];
}

// The component is added without a template, so there is nothing to copy and no live policy to
// read or apply. The four calls together give four error lines, and the pause of 1 shows that no
// policy set was written.
TEST_F(DeviceSettingsManagerTest, MissingTemplateOrLivePolicyIsAnErrorLineNotACrash) {
    engine::GameObject& object = engine().CreateObject("AdController");
    auto& manager = object.AddComponent<DeviceSettingsManager>();
    manager.ApplyDeviceSettings();
    manager.CheckDevice();
    manager.GetJsonText(R"({"platform":"Android"})");
    manager.ApplyLowMemorySettings();
    EXPECT_EQ(log_.Errors().size(), 4u);
    EXPECT_FALSE(manager._adsSettings);
    EXPECT_EQ(AdConstants::adDelay, 1);
}

TEST_F(DeviceSettingsManagerTest, AdControllerAppliesThePolicyAtStartUpBeforeTheSdkStarts) {
    // The threshold of 8192 MB makes the 4096 MB phone low-end. The controller is added to the
    // manager's own object, and the test itself never calls ApplyDeviceSettings().
    DeviceSettingsManager& manager =
        MakeManager(Policy({Entry(AndroidOS::Any, 8192, 512, 20)}), "");
    auto& controller = manager.gameObject().AddComponent<ads::AdController>();
    controller.StartAdController();
    EXPECT_TRUE(AdConstants::isLowEndDevice);
    EXPECT_EQ(AdConstants::adDelay, kLowEndDelay);
    EXPECT_EQ(mediation.calls.Count("InitializeSdk"), 1);
}

TEST_F(DeviceSettingsManagerTest, PackagedTemplateAndSplashWireThePolicy) {
    // Uses the real files from the source tree instead of the fake loader, so a broken reference
    // in the packaged scene or template fails here.
    platform::FileResourceLoader files(engine(),
                                       std::filesystem::path(WEBGRAB_SOURCE_DIR) / "assets");
    const auto splash = files.LoadScene("Splash");
    ASSERT_TRUE(splash);
    std::vector<engine::GameObject*> roots;
    ASSERT_TRUE(splash->Build(
        engine(), nullptr, [&](const std::string& path) { return files.Load(path); }, roots));
    // Build() only hands back the roots; the objects are woken here, before the persistent object
    // is looked up by name.
    for (engine::GameObject* root : roots) {
        engine().WakeTree(*root);
    }
    const engine::Ref<engine::GameObject> persistent = engine().Find("AdController");
    ASSERT_TRUE(persistent);
    const engine::Ref<DeviceSettingsManager> manager =
        persistent->GetComponent<DeviceSettingsManager>();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(manager->_adsSettingsTemplate);

    struct Phone {
        const char* name;
        std::string os;
        int systemMb;
        int graphicsMb;
        // A fraction from 0 to 1, whereas the policy's battery threshold is a percentage: 0.15
        // stands for 15 percent.
        float battery;
        bool lowEnd;
        bool limitAds;
        int adDelay;
    };
    // Each phone after the first departs from the ordinary one so as to reach another outcome. The
    // pauses tell the three switch sets apart: 30 for all devices, 60 for low-end ones and 45 when
    // a low battery limits the ads. The 3 GB phone is low-end on Android 8.0.
    const std::vector<Phone> phones = {
        {"ordinary", "Android OS 12 / API-31", 6144, 2048, 0.8f, false, false, 30},
        {"2 GB", "Android OS 11 / API-30", 2048, 1024, 0.8f, true, false, 60},
        {"Android 8.0, 3 GB", "Android OS 8.0.0 / API-26", 3072, 2048, 0.8f, true, false, 60},
        {"low battery", "Android OS 12 / API-31", 6144, 2048, 0.15f, false, true, 45},
    };
    for (const Phone& phone : phones) {
        SCOPED_TRACE(phone.name);
        AdConstants::ResetToInitialValues();
        device.operatingSystem = phone.os;
        device.systemMemoryMb = phone.systemMb;
        device.graphicsMemoryMb = phone.graphicsMb;
        device.batteryLevel = phone.battery;
        // The application before this one may have written the policy into the field. Clearing it
        // makes every phone go through the packaged template again.
        manager->deviceSettingsJson.clear();
        manager->ApplyDeviceSettings();
        EXPECT_EQ(AdConstants::isLowEndDevice, phone.lowEnd);
        EXPECT_EQ(AdConstants::limitAds, phone.limitAds);
        EXPECT_EQ(AdConstants::adDelay, phone.adDelay);
    }
    // The low-end set keeps only the full-screen formats.
    EXPECT_FALSE(AdConstants::showNativeBannerAd);
    ASSERT_TRUE(manager->_adsSettings);
    EXPECT_EQ(adpolicy::WriteLowEndDevices(manager->_adsSettings->lowEndDevices),
              R"({"Devices":["Vivo 2007","OPPO CPH1853"]})");
    // The log is not cleared in this test, so this covers loading and waking the scene as well as
    // all four applications.
    EXPECT_TRUE(log_.Errors().empty());
}

}  // namespace
}  // namespace adpolicy_test
