// The device classification: which entries apply, which rules fire (equality included), which
// policy set ends in the switches, and the report.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "adpolicy/AdSwitchRules.h"
#include "adpolicy/DeviceSettingsManagerFixture.h"

namespace adpolicy_test {
namespace {

using adpolicy::AdConstants;
using adpolicy::DeviceSettingsManager;

// The fixture adds nothing of its own and gives the suite its name. The tests lean on the
// inherited device stub, log capture, template loader and policy builders. The switches they check
// are static members of AdConstants, so a test that classifies more than once resets them itself
// between runs.
class DeviceClassificationTest : public DeviceSettingsManagerFixture {};

// The switches each set writes (the flags are checked on their own).
Switches Of(const AdsControl& set, bool lowEnd, bool limit, bool allDevicesSet = false) {
    // The braces fill the record by position, so the order here has to follow the member order of
    // Switches; most members are bool, and a swapped pair would compile without complaint. For the
    // all-devices set the adaptive banner and the second app-open switch are expected at true
    // whatever the set holds, because that set does not write them and both start on.
    return {lowEnd,
            limit,
            set.banner,
            allDevicesSet ? true : set.adaptiveBanner,
            set.native,
            set.staticAd,
            set.interstitialAd,
            set.RewardedAd,
            set.RewardedInterstitialAd,
            set.ApplovinAppOpenAd,
            allDevicesSet ? true : set.AdmobAppOpenAd,
            set.AdDelay};
}

// The defaults lie above the thresholds of the usual entry (3000 MB over 2048, 1024 MB over 512,
// 50 % over 20), so no rule fires by accident. A case therefore names just the fact it changes,
// through a designated initializer.
struct Device {
    std::string os = "Android OS 10 / API-29";
    int systemMb = 3000;
    int graphicsMb = 1024;
    // The charge is a fraction, whereas entries state their threshold in percent: 0.2f stands for
    // 20 % and fires at threshold 20, 0.21f does not. A level of -1 is below even a threshold of
    // 0.
    float battery = 0.5f;
};

// Both is kept apart from LimitAds because the switch values are the same, the limit-ads set being
// applied last, and only the low-end flag differs.
enum class Outcome { AllDevices, LowEnd, LimitAds, Both };

// One row of the table: the policy entries and device facts going in, the set expected in the
// switches, and the log lines that show which path was taken. The log matters because two paths
// can end in the same switches, for example when no entry matches and when a fired rule raises
// nothing.
struct Case {
    const char* name;
    std::vector<AndroidDevice> entries;
    Device device;
    Outcome outcome;
    /// Lines that must be in the log, and lines that must not.
    std::vector<std::string> logged;
    // These lines prove that a step was skipped, such as the Any entry not being tested after a
    // version entry has fired.
    std::vector<std::string> notLogged;
};

// Wraps a text in the frame the classification puts around its log lines, so the tables can hold
// the bare message. Messages logged without the frame, such as "applying all settings", are
// written out directly.
std::string Line(const std::string& text) {
    return "========== " + text + " =============";
}

// Runs each row through a full classification and checks three things: the switches, the lines
// logged and not logged, and the absence of errors. Thresholds are tested at the limit and just
// beside it, since a comparison with < instead of <= would pass with values further away.
TEST_F(DeviceClassificationTest, EntriesRulesAndSetsFollowTheDeviceFacts) {
    // The numbers are system memory in MB, graphics memory in MB and battery in percent. Low
    // memory or low graphics memory raises the low-end flag here, low battery the limit-ads flag.
    const AndroidDevice any = Entry(AndroidOS::Any, 2048, 512, 20);
    // Order of entries carries meaning in the rows with two of them. With Android 10 at 1024 MB
    // and Any at 4096 MB, a 3000 MB phone passes the first and falls to the second; with Android
    // 10 at 4096 MB the first entry fires and the second is not tested.
    const std::vector<Case> cases = {
        {"nothing hit: the all-devices set",
         {any},
         {},
         Outcome::AllDevices,
         {"applying all settings", "applied all settings"},
         {Line("Any Has low Ram than threshold"), Line("Applying Low End Settings")}},
        {"memory exactly at the threshold fires",
         {any},
         {.systemMb = 2048},
         Outcome::LowEnd,
         {Line("Any Has low Ram than threshold"), Line("Applying Low End Settings")},
         {"applying all settings", Line("Any Has low Graphics than threshold")}},
        {"memory one above does not", {any}, {.systemMb = 2049}, Outcome::AllDevices, {}, {}},
        {"graphics exactly at the threshold fires",
         {any},
         {.graphicsMb = 512},
         Outcome::LowEnd,
         {Line("Any Has low Graphics than threshold")},
         {Line("Any Has low Ram than threshold")}},
        {"battery exactly at 20 % fires",
         {any},
         {.battery = 0.2f},
         Outcome::LimitAds,
         {Line("Any Has low Battery than threshold"), Line("Applying limit Ads Settings")},
         {Line("Applying Low End Settings")}},
        {"battery at 21 % does not",
         {any},
         {.battery = 0.21f},
         Outcome::AllDevices,
         {},
         {Line("Any Has low Battery than threshold")}},
        {"a negative battery level fires at threshold 0",
         {Entry(AndroidOS::Any, 0, 0, 0)},
         {.battery = -1.0f},
         Outcome::LimitAds,
         {Line("Any Has low Battery than threshold")},
         {}},
        {"version matched but not hit: the Any entry applies",
         {Entry(AndroidOS::Android_10, 1024, 256, 5), Entry(AndroidOS::Any, 4096, 256, 5)},
         {},
         Outcome::LowEnd,
         {Line("Android OS 10 Detected"), Line("Any Has low Ram than threshold")},
         {Line("Android OS 10 Has low Ram than threshold")}},
        {"version hit: the Any entry is not tested",
         {Entry(AndroidOS::Android_10, 4096, 256, 5, Limit()), Entry(AndroidOS::Any, 4096, 256, 5)},
         {},
         Outcome::LimitAds,
         {Line("Android OS 10 Detected"), Line("Android OS 10 Has low Ram than threshold")},
         {Line("Any Has low Ram than threshold")}},
        {"a rule that raises nothing still counts as fired",
         {Entry(AndroidOS::Android_10, 4096, 256, 5, Nothing()),
          Entry(AndroidOS::Any, 4096, 256, 5)},
         {},
         Outcome::AllDevices,
         {Line("Android OS 10 Has low Ram than threshold")},
         {Line("Any Has low Ram than threshold")}},
        {"low memory and low battery: both flags, the limit-ads set last",
         {any},
         {.systemMb = 1024, .battery = 0.1f},
         Outcome::Both,
         {Line("Applying Low End Settings"), Line("Applying limit Ads Settings")},
         {"applying all settings"}},
        {"\"Android OS 10\" is neither 5.0 nor 11",
         {Entry(AndroidOS::Android_5_0, 9999, 9999, 100),
          Entry(AndroidOS::Android_11, 9999, 9999, 100), Entry(AndroidOS::Android_10, 1, 1, 0)},
         {},
         Outcome::AllDevices,
         {Line("Android OS 10 Detected")},
         {Line("Android OS 5.0 Detected"), Line("Android OS 11 Detected")}},
        {"\"Android OS 11\" is not 10",
         {Entry(AndroidOS::Android_10, 9999, 9999, 100)},
         {.os = "Android OS 11 / API-30"},
         Outcome::AllDevices,
         {},
         {Line("Android OS 10 Detected")}},
        {"the match text is case-sensitive",
         {Entry(AndroidOS::Android_10, 9999, 9999, 100)},
         {.os = "android os 10"},
         Outcome::AllDevices,
         {},
         {Line("Android OS 10 Detected")}},
        {"a value without a name never applies",
         {Entry(static_cast<AndroidOS>(42), 9999, 9999, 100)},
         {},
         Outcome::AllDevices,
         {},
         {Line("Any Has low Ram than threshold")}},
        {"no entries: the all-devices set", {}, {.systemMb = 1}, Outcome::AllDevices, {}, {}},
    };

    // All rows share the fixture's device, log and static switches, so everything a row depends on
    // is set again at the top of the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Classification raises flags but does not lower them, so without this reset a low-end row
        // would leave isLowEndDevice true for the rows after it.
        AdConstants::ResetToInitialValues();
        log_.Clear();
        device.operatingSystem = c.device.os;
        device.systemMemoryMb = c.device.systemMb;
        device.graphicsMemoryMb = c.device.graphicsMb;
        device.batteryLevel = c.device.battery;
        // Built anew for each row because an iOS entry is appended to it below, and because the
        // expected values are read back from these same sets.
        DeviceSettings policy = Policy(c.entries);
        // iOS entries that would fire anything are carried and never evaluated.
        policy.iosSettings.push_back(adpolicy::IOSDevice{});
        // Takes over the hardware record of a throwaway Android entry. Its thresholds of 99999 MB
        // and 100 % lie above or at what any row's device reports, so evaluating the iOS list
        // would change the outcome of the all-devices rows.
        policy.iosSettings.back().deviceHardware =
            Entry(AndroidOS::Any, 99999, 99999, 100).deviceHardware;

        // Classifies under the policy; the device facts have to be in place before this call
        // because the rules read them during it.
        Applied(policy);

        // The expected switches are computed from the policy's own sets, so a row needs to name
        // only the set and its two flags.
        switch (c.outcome) {
            case Outcome::AllDevices:
                // The third flag marks the all-devices set, for which two switches keep their
                // initial true instead of following the set.
                EXPECT_EQ(Now(), Of(*policy.allDevicesSettings, false, false, true));
                break;
            case Outcome::LowEnd:
                EXPECT_EQ(Now(), Of(*policy.lowEndDeviceSettings, true, false));
                break;
            case Outcome::LimitAds:
                EXPECT_EQ(Now(), Of(*policy.limitadsettings, false, true));
                break;
            case Outcome::Both:
                // Low memory and low battery each apply their set, and the limit-ads values
                // overwrite the low-end ones, while both flags stay up.
                EXPECT_EQ(Now(), Of(*policy.limitadsettings, true, true));
                break;
        }
        for (const std::string& line : c.logged) {
            // At least once is enough here; the absent lines below are held to exactly zero.
            EXPECT_GE(log_.Count(line), 1) << line;
        }
        for (const std::string& line : c.notLogged) {
            EXPECT_EQ(log_.Count(line), 0) << line;
        }
        // Even the rows with an unnamed version value or no entries must get through without an
        // error being logged.
        EXPECT_TRUE(log_.Errors().empty());
    }
}

// The set switches off three formats, but only the plain banner goes off. The banner and the delay
// prove that the set really was applied, so the two switches still on were left alone rather than
// missed with the rest.
TEST_F(DeviceClassificationTest, AllDevicesSetLeavesAdaptiveBannerAndSecondAppOpenAlone) {
    // Without entries no rule can fire, which leaves the all-devices set as the one applied.
    DeviceSettings policy = Policy({});
    policy.allDevicesSettings->adaptiveBanner = false;
    policy.allDevicesSettings->AdmobAppOpenAd = false;
    policy.allDevicesSettings->banner = false;
    Applied(policy);
    EXPECT_FALSE(AdConstants::showBannerAd);
    EXPECT_TRUE(AdConstants::showAdaptiveBannerAd);
    EXPECT_TRUE(AdConstants::showAdmobAppOpen);
    EXPECT_EQ(AdConstants::adDelay, kAllDevicesDelay);
}

// Each app-open switch comes from its own member of the set that is applied: a set whose two
// flags differ tells them apart, through the document and into the switches and the report.
TEST_F(DeviceClassificationTest, EachAppOpenSwitchComesFromItsOwnMemberOfTheAppliedSet) {
    // The enumerators index the array of sets further down, so their order has to match it: all
    // devices, low-end, limit ads, low memory.
    enum class Set { AllDevices, LowEnd, LimitAds, LowMemory };
    struct SetCase {
        const char* name;
        Set set;
        // The entries steer classification to the wanted set. A memory threshold of 4096 equals
        // the phone's memory and fires alone, since 1024 MB and 80 % exceed the zeros; a battery
        // threshold of 100 fires at 80 % while 0 MB does not. The all-devices and low-memory cases
        // need no entry.
        std::vector<AndroidDevice> entries;
    };
    // The fixture's phone: 4096 MB, 1024 MB of graphics memory, 80 % charge.
    const std::vector<SetCase> cases = {
        {"all devices", Set::AllDevices, {}},
        {"low-end", Set::LowEnd, {Entry(AndroidOS::Any, 4096, 0, 0)}},
        {"limit ads", Set::LimitAds, {Entry(AndroidOS::Any, 0, 0, 100)}},
        {"low memory", Set::LowMemory, {}},
    };
    // Four sets times two flag settings give eight runs, each starting from freshly reset
    // switches.
    for (const SetCase& c : cases) {
        // The two members always hold opposite values, so a switch fed from the wrong member shows
        // the wrong value in both passes.
        for (const bool applovin : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (applovin ? ", applovin only" : ", admob only"));
            AdConstants::ResetToInitialValues();
            // Both switches start on; each case turns them the other way first, so that a switch
            // the set leaves alone is seen.
            AdConstants::showApplovinAppOpen = !applovin;
            // Where the set writes this switch it must end at the opposite value, !applovin. Under
            // the all-devices set it must still hold the value given here.
            AdConstants::showAdmobAppOpen = applovin;
            DeviceSettings policy = Policy(c.entries);
            // The array copies the shared pointers, not the records, so a change made through it
            // reaches the policy that is applied below.
            const std::shared_ptr<AdsControl> sets[] = {
                policy.allDevicesSettings, policy.lowEndDeviceSettings, policy.limitadsettings,
                policy.lowMemorySettings};
            // The reference stays valid for the rest of the pass because both the policy and the
            // array hold the record.
            AdsControl& set = *sets[static_cast<int>(c.set)];
            set.ApplovinAppOpenAd = applovin;
            set.AdmobAppOpenAd = !applovin;

            // For the low-memory case this first applies the all-devices set, as there are no
            // entries; the explicit call that follows then overwrites it.
            DeviceSettingsManager& manager = Applied(policy);
            // Classification does not choose the low-memory set by itself, so the test has to ask
            // for it.
            if (c.set == Set::LowMemory) {
                manager.ApplyLowMemorySettings();
            }

            // Checks that the intended set is the one in force before its app-open flags are
            // judged.
            EXPECT_EQ(AdConstants::adDelay, set.AdDelay);
            EXPECT_EQ(AdConstants::showApplovinAppOpen, applovin);
            // The all-devices set does not write the second app-open switch.
            EXPECT_EQ(AdConstants::showAdmobAppOpen,
                      c.set == Set::AllDevices ? applovin : !applovin);
            // Applying the low-memory set writes no new report, so in that case the last report
            // still describes the all-devices set and is not compared.
            if (c.set != Set::LowMemory) {
                // The manager's single app-open field and the report follow the ApplovinAppOpenAd
                // member; the other app-open switch does not show in either.
                EXPECT_EQ(manager.showAppOpenAd, applovin);
                EXPECT_TRUE(log_.Contains(std::string("\nShow App Open Ad: ") +
                                          (applovin ? "True" : "False") + "\n"));
            }
        }
    }
}

// Compares the whole report as one text, so order, spelling, the lower-case "show Native" and the
// line breaks all count. Anything that parses these lines relies on them staying as they are.
TEST_F(DeviceClassificationTest, ReportLineMirrorsTheSwitchesCharacterForCharacter) {
    // The fixture's phone, with 4096 MB, 1024 MB and 80 %, is above each of the three thresholds,
    // so the first report shows the all-devices set with no flag raised.
    DeviceSettingsManager& manager = Applied(Policy({Entry(AndroidOS::Any, 2048, 512, 20)}));
    EXPECT_EQ(log_.Count("<================ Current Ads Settings ================>\n"
                         "Is Low End: False\n"
                         "Is Limit Ads: False\n"
                         "Is Low Memory Ads: False\n"
                         "Show Banner Ads: True\n"
                         "show Native Banner Ad: True\n"
                         "Show Static Ad: True\n"
                         "Show Interstitial Ad: True\n"
                         "Show Rewarded Ad: True\n"
                         "Show Rewarded Interstitial Ad: True\n"
                         "Show App Open Ad: True\n"
                         "<================ End ================>"),
              1);

    // A later classification on a low-end device reports the low-end set; the low-memory
    // mark is the component's own and stays until ApplyLowMemorySettings sets it.
    log_.Clear();
    // 1024 MB is below the threshold of 2048, so the next check fires the memory rule and moves
    // the same manager from the all-devices to the low-end set.
    device.systemMemoryMb = 1024;
    manager.CheckDevice();
    EXPECT_EQ(log_.Count("<================ Current Ads Settings ================>\n"
                         "Is Low End: True\n"
                         "Is Limit Ads: False\n"
                         "Is Low Memory Ads: False\n"
                         "Show Banner Ads: False\n"
                         "show Native Banner Ad: False\n"
                         "Show Static Ad: True\n"
                         "Show Interstitial Ad: True\n"
                         "Show Rewarded Ad: True\n"
                         "Show Rewarded Interstitial Ad: True\n"
                         "Show App Open Ad: False\n"
                         "<================ End ================>"),
              1);
    // The manager's own fields have to agree with the report just compared, line for line, since
    // they hold the same state for readers that do not go through the log.
    EXPECT_TRUE(manager.lowEndDeviceSettings);
    EXPECT_FALSE(manager.LimitAdsDeviceSettings);
    EXPECT_FALSE(manager.ShowBanner);
    EXPECT_FALSE(manager.ShowNativeBanner);
    EXPECT_TRUE(manager.ShowStatic);
    EXPECT_TRUE(manager.ShowInterstitial);
    EXPECT_TRUE(manager.ShowRewarded);
    EXPECT_TRUE(manager.ShowRewardedInterstitial);
    EXPECT_FALSE(manager.showAppOpenAd);
}

// Guards against caching the device facts: after the stub's memory changes, a second check on the
// same manager must see the new value.
TEST_F(DeviceClassificationTest, DeviceFactsAreAskedAtEachTest) {
    DeviceSettingsManager& manager = Applied(Policy({Entry(AndroidOS::Any, 2048, 512, 20)}));
    EXPECT_FALSE(AdConstants::isLowEndDevice);
    // Start-up has already asked for the memory, so the test notes the count as a baseline instead
    // of assuming a fixed number.
    const auto memoryQueries = device.calls.Count("SystemMemorySizeMb");
    // 2000 MB is under the threshold of 2048; a value remembered from start-up, 4096, would leave
    // the low-end flag down.
    device.systemMemoryMb = 2000;
    manager.CheckDevice();
    EXPECT_TRUE(AdConstants::isLowEndDevice);
    // With one applicable entry the memory is asked for exactly once per check.
    EXPECT_EQ(device.calls.Count("SystemMemorySizeMb"), memoryQueries + 1);
}

// A raised flag is permanent until the switches are reset, and later calls act on the flags as
// they stand, not only on what the call itself brings. Three calls in a row show it: one that
// raises the flag, one that raises nothing, and a full classification.
TEST_F(DeviceClassificationTest, FlagsAreNeverClearedAndLaterCallsReapplyTheirSets) {
    DeviceSettingsManager& manager = Applied(Policy({}));
    adpolicy::DeviceLowMemorySettings limit;
    limit.limitAds = true;
    // Raises the limit-ads flag and applies its set, replacing the all-devices values from
    // start-up.
    manager.SetAdsControl(limit);
    EXPECT_EQ(AdConstants::adDelay, kLimitAdsDelay);
    // This record raises neither flag, yet the limit-ads set is applied again because the earlier
    // call left limitAds true. That is why the log holds the line twice.
    manager.SetAdsControl(adpolicy::DeviceLowMemorySettings{});
    EXPECT_TRUE(AdConstants::limitAds);
    EXPECT_EQ(log_.Count(Line("Applying limit Ads Settings")), 2);
    // A classification with nothing hit keeps the limit-ads set in force.
    manager.CheckDevice();
    EXPECT_EQ(AdConstants::adDelay, kLimitAdsDelay);
    // The single line comes from start-up, as the log has not been cleared since. A second one
    // would mean that CheckDevice had overwritten the limit-ads set.
    EXPECT_EQ(log_.Count("applying all settings"), 1);
}

// The low-memory set changes switches and the manager's own mark, but neither of the two
// classification flags. The second half covers a policy in which that set is null.
TEST_F(DeviceClassificationTest, LowMemorySetAppliesWithoutTouchingTheFlags) {
    DeviceSettingsManager& manager = Applied(Policy({}));
    log_.Clear();
    manager.ApplyLowMemorySettings();
    // Comparing the full list of texts also shows that no report and no other set follows.
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{Line("Applying Low Memory Ads Settings")});
    EXPECT_TRUE(manager.LowMemoryAdsSettings);
    EXPECT_EQ(AdConstants::adDelay, kLowMemoryDelay);
    EXPECT_FALSE(AdConstants::showRewardedInterstitialAd);
    EXPECT_FALSE(AdConstants::isLowEndDevice);
    EXPECT_FALSE(AdConstants::limitAds);

    // Without a low-memory set nothing happens.
    AdConstants::ResetToInitialValues();
    // Cleared by hand because the first call set it and nothing shown lowers it; otherwise the
    // check below could not tell whether the second call set it again.
    manager.LowMemoryAdsSettings = false;
    // Removes the set from the policy the manager is using, so the next call finds a null pointer
    // and has to leave without logging or marking anything.
    manager._adsSettings->deviceSettings.lowMemorySettings = nullptr;
    log_.Clear();
    manager.ApplyLowMemorySettings();
    EXPECT_TRUE(log_.Texts().empty());
    EXPECT_FALSE(manager.LowMemoryAdsSettings);
    // 1 is the initial delay restored by the reset, so the call wrote no switch.
    EXPECT_EQ(AdConstants::adDelay, 1);
}

// A model counts as listed when a list entry occurs in it, ignoring letter case. An unlisted
// model, a listed one and an empty text are tried in turn on one manager.
TEST_F(DeviceClassificationTest, DeviceModelInTheLowEndListIsLowEndInAnyLetterCase) {
    DeviceSettingsManager& manager = Applied(Policy({}));
    EXPECT_EQ(AdConstants::adDelay, kAllDevicesDelay);
    // A default-constructed record carries the built-in models, among them "OPPO CPH1853", which
    // the second model below has to match.
    const std::string list = adpolicy::WriteLowEndDevices(adpolicy::LowEndDevices{});

    device.deviceModel = "Generic Phone";
    log_.Clear();
    manager.ApplyDeviceModelSettings(list);
    // The line joins the device text and the raw list without a separator, and it is logged even
    // when nothing matches.
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{Line("Current Device: Generic Phone" + list)});
    EXPECT_FALSE(AdConstants::isLowEndDevice);

    // Differs from the list entry in letter case and has a suffix, so neither an exact nor a
    // case-sensitive comparison would find it.
    device.deviceModel = "oppo cph1853 (global)";
    log_.Clear();
    manager.ApplyDeviceModelSettings(list);
    // The order is fixed: the device with the list, the match, then the set. No report follows,
    // since the list is applied outside a classification.
    EXPECT_EQ(log_.Texts(),
              (std::vector<std::string>{Line("Current Device: oppo cph1853 (global)" + list),
                                        Line("oppo cph1853 (global) Falls in low End Devices"),
                                        Line("Applying Low End Settings")}));
    EXPECT_TRUE(AdConstants::isLowEndDevice);
    EXPECT_FALSE(AdConstants::limitAds);
    EXPECT_EQ(AdConstants::adDelay, kLowEndDelay);
    EXPECT_FALSE(AdConstants::showBannerAd);

    // Empty text reads as no list and changes nothing.
    log_.Clear();
    manager.ApplyDeviceModelSettings("");
    EXPECT_TRUE(log_.Texts().empty());
}

// Both "oppo" and "CPH1853" occur in the model. The search must stop at one match, or the last two
// lines would appear twice and the set would be applied again.
TEST_F(DeviceClassificationTest, ModelListWithTwoMatchingEntriesClassifiesOnce) {
    DeviceSettingsManager& manager = Applied(Policy({}));
    device.deviceModel = "OPPO CPH1853";
    const std::string list = R"({"Devices":["oppo","CPH1853","Vivo 2007"]})";
    log_.Clear();
    manager.ApplyDeviceModelSettings(list);
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{Line("Current Device: OPPO CPH1853" + list),
                                                      Line("OPPO CPH1853 Falls in low End Devices"),
                                                      Line("Applying Low End Settings")}));
    EXPECT_TRUE(AdConstants::isLowEndDevice);
    EXPECT_EQ(AdConstants::adDelay, kLowEndDelay);
}

// The model list is matched against the device model on Android and against the OS description
// on iOS, by the live policy's platform: the start-up classification sets it to Android whatever
// the document says; a document loaded without classifying keeps the document's.
TEST_F(DeviceClassificationTest, ModelListFollowsThePlatformOfTheLivePolicy) {
    // Each case pairs a way of loading the policy with a list that matches either the model or the
    // OS description, so each text is tried once as the right one and once as the wrong one.
    struct PlatformCase {
        const char* name;
        bool classified;  // read by ApplyDeviceSettings, else by GetJsonText after it
        std::string list;
        bool lowEnd;
        std::string deviceText;
    };
    const std::vector<PlatformCase> cases = {
        {"classified: the model", true, R"({"Devices":["SM-X200"]})", true, "samsung SM-X200"},
        {"classified: not the OS", true, R"({"Devices":["iPadOS"]})", false, "samsung SM-X200"},
        {"loaded: the OS", false, R"({"Devices":["iPadOS"]})", true, "iPadOS 16.1"},
        {"loaded: not the model", false, R"({"Devices":["SM-X200"]})", false, "iPadOS 16.1"},
    };
    DeviceSettings iosDocument = Policy({});
    // The document says iOS in all four cases; only the way it is read decides whether that
    // survives.
    iosDocument.platform = adpolicy::DeviceType::Ios;
    for (const PlatformCase& c : cases) {
        SCOPED_TRACE(c.name);
        AdConstants::ResetToInitialValues();
        device.operatingSystem = "iPadOS 16.1";
        device.deviceModel = "samsung SM-X200";
        // When the case is not classified from the iOS document, a plain policy still gets the
        // manager through start-up first, and the iOS one is loaded over it.
        DeviceSettingsManager& manager = Applied(c.classified ? iosDocument : Policy({}));
        if (!c.classified) {
            // Replaces the live policy without classifying, so its platform stays iOS and the list
            // is then compared with "iPadOS 16.1".
            manager.GetJsonText(Document(iosDocument));
        }
        log_.Clear();

        manager.ApplyDeviceModelSettings(c.list);

        EXPECT_EQ(AdConstants::isLowEndDevice, c.lowEnd);
        // The first line names the text that was compared, which makes the chosen platform visible
        // even where nothing matches.
        std::vector<std::string> expected = {Line("Current Device: " + c.deviceText + c.list)};
        if (c.lowEnd) {
            // The device model on both platforms.
            expected.push_back(Line("samsung SM-X200 Falls in low End Devices"));
            expected.push_back(Line("Applying Low End Settings"));
        }
        EXPECT_EQ(log_.Texts(), expected);
    }
}

// At start the report is written by the classification, before the model list applies; when
// the list changes the switches one more line says which are in force.
TEST_F(DeviceClassificationTest, ModelListAtStartLogsTheSwitchesItPutsInForce) {
    // The line lists the two flags, the nine format switches and the delay as they stand under the
    // low-end set. It is needed because the report was already written before the list took
    // effect.
    const std::string inForce = Line(
        "Ad switches now in force after the low-end device list: isLowEndDevice True, "
        "limitAds False, showBannerAd False, showAdaptiveBannerAd False, showNativeBannerAd "
        "False, showStaticAd True, showInterstitialAd True, showRewardedAd True, "
        "showRewardedInterstitialAd True, showApplovinAppOpen False, showAdmobAppOpen False, "
        "adDelay 60");
    // reportLowEnd is what the earlier report says, changed is whether the model list altered the
    // switches afterwards. The two differ on an ordinary phone with a listed model: the report
    // says False and the extra line corrects it.
    struct StartCase {
        const char* name;
        std::string model;
        int systemMb;
        bool reportLowEnd;
        bool changed;
    };
    // In the second case 1024 MB is under 2048, so classification has already applied the low-end
    // set; applying it again changes nothing, and the extra line must not appear.
    const std::vector<StartCase> cases = {
        {"listed model on an ordinary phone", "OPPO CPH1853", 4096, false, true},
        {"listed model already low-end", "OPPO CPH1853", 1024, true, false},
        {"model not listed", "Generic Phone", 4096, false, false},
    };
    const DeviceSettings policy = Policy({Entry(AndroidOS::Any, 2048, 512, 20)});
    // Registers a template as JSON text, with the policy spliced in as the writer produces it and
    // a model list beside it.
    loader.AddTemplate("AdsSettingsWithList",
                       R"({"kind": "template", "root": {"name": "AdsSettings", "components": [)"
                       R"({"type": "AdsSettings", "fields": {"deviceSettings": )" +
                           adpolicy::WriteDeviceSettings(policy) +
                           R"(, "lowEndDevices": {"Devices": ["Vivo 2007", "OPPO CPH1853"]}}}]}})");
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        AdConstants::ResetToInitialValues();
        log_.Clear();
        device.deviceModel = c.model;
        device.systemMemoryMb = c.systemMb;
        DeviceSettingsManager& manager = MakeManager(policy, "");
        // The template and the start flag have to be set before ApplyDeviceSettings runs, because
        // that call is what reads them.
        manager._adsSettingsTemplate = loader.LoadTemplate("AdsSettingsWithList");
        manager.applyLowEndDevicesAtStart = true;

        manager.ApplyDeviceSettings();

        const std::vector<std::string> texts = log_.Texts();
        // rfind with position 0 can only match at the start of the text, so this is a prefix test
        // that picks the report out of the log.
        const auto report = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
            return t.rfind("<================ Current Ads Settings", 0) == 0;
        });
        // An ASSERT, because the iterator is dereferenced right after.
        ASSERT_NE(report, texts.end());
        EXPECT_NE(report->find(std::string("Is Low End: ") + (c.reportLowEnd ? "True" : "False")),
                  std::string::npos);
        // The template spells the list with spaces, but the logged text has none: the list is
        // written out again from the record it was read into.
        const auto listed = std::find(
            texts.begin(), texts.end(),
            Line("Current Device: " + c.model + R"({"Devices":["Vivo 2007","OPPO CPH1853"]})"));
        EXPECT_LT(report, listed) << "the report stays before the model list";
        // The line is expected once when the list changed something and must be absent otherwise.
        EXPECT_EQ(log_.Count(inForce), c.changed ? 1 : 0);
        if (c.changed) {
            // Being last, the line describes the switches as start-up leaves them.
            EXPECT_EQ(texts.back(), inForce);
        }
    }
}

// The shipped start-up applies the template's own model list after the classification when
// the manager is set to; by default nothing at start applies it.
TEST_F(DeviceClassificationTest, TheTemplatesModelListAppliesAtStartOnlyWhenSetTo) {
    // The model is on the template's list, so only the manager's flag decides between the two
    // outcomes.
    device.deviceModel = "OPPO CPH1853";
    for (const bool atStart : {false, true}) {
        AdConstants::ResetToInitialValues();
        const DeviceSettings policy = Policy({});
        loader.AddTemplate(
            "AdsSettingsWithList",
            R"({"kind": "template", "root": {"name": "AdsSettings", "components": [)"
            R"({"type": "AdsSettings", "fields": {"deviceSettings": )" +
                adpolicy::WriteDeviceSettings(policy) +
                R"(, "lowEndDevices": {"Devices": ["Vivo 2007", "OPPO CPH1853"]}}}]}})");
        // A new manager for each pass, so that the flag and the template of the first pass do not
        // carry over.
        DeviceSettingsManager& manager = MakeManager(policy, Document(policy));
        manager._adsSettingsTemplate = loader.LoadTemplate("AdsSettingsWithList");
        manager.applyLowEndDevicesAtStart = atStart;
        manager.ApplyDeviceSettings();
        // With the flag off the all-devices set from the classification stays in force; with it on
        // the list is applied afterwards and puts the low-end set over it.
        EXPECT_EQ(AdConstants::isLowEndDevice, atStart);
        EXPECT_EQ(AdConstants::adDelay, atStart ? kLowEndDelay : kAllDevicesDelay);
    }
}

// An iPad describes its system as iPadOS, so the text an iOS entry is matched with has to change
// its prefix to suit the device. One entry is tried against both kinds of description.
TEST_F(DeviceClassificationTest, IOSMatchTextTakesTheIPadFormFromTheDescription) {
    DeviceSettingsManager& manager = Applied(Policy({}));
    adpolicy::IOSDevice entry;
    entry.os = adpolicy::IOSOS::IOS_15;
    device.operatingSystem = "iPadOS 15.4";
    log_.Clear();
    EXPECT_EQ(manager.GetIOSOSName(entry), "iPadOS 15");
    // Both sides are logged in lower case, which shows that the test for an iPad ignores letter
    // case.
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{"Device Checking : ipados 15.4 with ipados"});
    device.operatingSystem = "iOS 15.4";
    EXPECT_EQ(manager.GetIOSOSName(entry), "IOS 15");
    // For this version the name is returned without the iPad comparison being logged, unlike
    // IOS_15 above.
    entry.os = adpolicy::IOSOS::IOS_12;
    log_.Clear();
    EXPECT_EQ(manager.GetIOSOSName(entry), "IOS 12");
    EXPECT_TRUE(log_.Texts().empty());
    // Any has no version and therefore no text to match, so the result is empty.
    entry.os = adpolicy::IOSOS::Any;
    EXPECT_EQ(manager.GetIOSOSName(entry), "");
}

}  // namespace
}  // namespace adpolicy_test

namespace adpolicy_test {
namespace {

// Besides their values the switches carry the name of the rule that last wrote them. The cases
// cover the three ways a classification can end, and the part after the loop covers the model
// list.
TEST_F(DeviceClassificationTest, EachSwitchKnowsTheRuleThatLastWroteIt) {
    using adpolicy::AdSwitchRules;
    struct RuleCase {
        const char* name;
        Device device;
        const char* rule;
    };
    // The first device hits nothing, the second has exactly the 2048 MB of the threshold, and the
    // third has 10 % charge against a threshold of 20.
    const RuleCase cases[] = {
        {"nothing hit", {}, "all-devices set (no rule fired)"},
        {"low memory",
         {.systemMb = 2048},
         "low-end set, after Any: system memory at or below threshold_SystemMemory"},
        {"low battery",
         {.battery = 0.1f},
         "limit-ads set, after Any: battery at or below threshold_BatteryLevel"},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        AdConstants::ResetToInitialValues();
        // The reset has to clear the rule names as well, or a case would see the one left by the
        // case before.
        EXPECT_EQ(AdSwitchRules::Current().showInterstitialAd, "");
        device.operatingSystem = c.device.os;
        device.systemMemoryMb = c.device.systemMb;
        device.graphicsMemoryMb = c.device.graphicsMb;
        device.batteryLevel = c.device.battery;
        Applied(Policy({Entry(AndroidOS::Any, 2048, 512, 20)}));
        // A set writes its switches together, so the interstitial switch and the delay must name
        // the same rule.
        EXPECT_EQ(AdSwitchRules::Current().showInterstitialAd, c.rule);
        EXPECT_EQ(AdSwitchRules::Current().adDelay, c.rule);
    }

    // The model list names the entry that matched; the all-devices set leaves the switches it
    // does not write with the rule that wrote them.
    AdConstants::ResetToInitialValues();
    // The last case left the battery at 0.1, so the defaults are put back before the model list is
    // tested on its own.
    const Device healthy;
    device.systemMemoryMb = healthy.systemMb;
    device.batteryLevel = healthy.battery;
    DeviceSettingsManager& manager = Applied(Policy({}));
    // The all-devices set skips this switch, so after a reset it still has no rule to name.
    EXPECT_EQ(AdSwitchRules::Current().showAdaptiveBannerAd, "");
    device.deviceModel = "oppo cph1853 (global)";
    manager.ApplyDeviceModelSettings(adpolicy::WriteLowEndDevices(adpolicy::LowEndDevices{}));
    // Tests only the beginning of the text: rfind from position 0 returns 0 on a match there. The
    // quoted list entry that follows is left open.
    EXPECT_EQ(AdSwitchRules::Current().showBannerAd.rfind(
                  "low-end set, after the low-end device list: the model matches '", 0),
              0u)
        << AdSwitchRules::Current().showBannerAd;
}

}  // namespace
}  // namespace adpolicy_test
