/*
 * Follows a remote configuration fetch from its start to its effects: the manager reads how the
 * fetch ended, writes each value into the entries whose name contains its key, tells their
 * listeners, passes the whole list to the ad controller and announces the end of the step. Create
 * builds the objects, Entry makes entries bound to the recorder, and Fetch prepares the fake
 * service, starts a fetch and completes it by hand. Create, or a hand-made recorder, must
 * therefore come before the first Entry. The last tests cover the entries that the device policy
 * adds at start and the handlers that copy values into static fields.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "adpolicy/AdConstants.h"
#include "adpolicy/AdsSettings.h"
#include "adpolicy/DeviceSettingsDocument.h"
#include "adpolicy/DeviceSettingsManager.h"
#include "ads/AdController.h"
#include "analytics/FbRemoteValues.h"
#include "analytics/QZAnalysisManager.h"
#include "support/SystemFixture.h"

namespace {

using analytics::FbRemoteValues;
using analytics::FirebaseRemoteData;
using analytics::QZAnalysisManager;
using DataType = FirebaseRemoteData::DataType;
using platform::FetchFailureReason;
using platform::LastFetchStatus;
using platform::RemoteTaskStatus;
using Values = std::vector<std::pair<std::string, std::string>>;

// Expected lines are built with the same colouring function as the policy code, so the tests fix
// the message and its colour but not the markup.
std::string Green(const std::string& text) {
    return adpolicy::AdConstants::Colorize(text, "Green", true);
}
std::string Red(const std::string& text) {
    return adpolicy::AdConstants::Colorize(text, "Red", true);
}

/// "name N=7 S=text B=true J={}": every value field of an entry.
std::string Snapshot(const FirebaseRemoteData& d) {
    // All value fields go into the text, so a write to the wrong field shows up as clearly as a
    // missing one.
    return d.name + " N=" + std::to_string(d.DefaultValue_Number) + " S=" + d.DefaultValue_String +
           " B=" + (d.DefaultValue_Boolean ? "true" : "false") + " J=" + d.DefaultValue_Json;
}

/// Listens to the entries and to the end of the configuration step.
class Recorder : public engine::Component {
  public:
    // The listener gets a reference to the live entry, so its state is copied as text at once. An
    // entry written twice then leaves two different snapshots.
    void OnFetched(FirebaseRemoteData& data) { seen.push_back(Snapshot(data)); }
    void Throw(FirebaseRemoteData& data) {
        // Recorded before the throw, which lets a test see that the value was already written when
        // the listener broke.
        seen.push_back(Snapshot(data));
        throw std::runtime_error("listener of " + data.name + " broke");
    }
    void Ended() { ++ended; }
    // Keeps each list whole, so the number of lists also tells how often the ad controller was
    // called.
    void Remote(const platform::RemoteValueList& values) { remote.push_back(values); }

    std::vector<std::string> seen;
    std::vector<platform::RemoteValueList> remote;
    int ended = 0;
};

class RemoteConfigDispatchTest : public testing_support::SystemFixture {
  protected:
    /// The persistent object: an ad controller, a listener and the manager with `entries`,
    /// started by one frame; the log is cleared.
    QZAnalysisManager& Create(std::vector<std::shared_ptr<FirebaseRemoteData>> entries = {},
                              bool withPolicy = false) {
        engine::GameObject& o = engine().CreateObject("Persistent");
        o.AddComponent<ads::AdController>();
        // The recorder must exist before the subscriptions below and before any call of Entry,
        // since they all bind to it and to its Life().
        recorder = &o.AddComponent<Recorder>();
        if (withPolicy) {
            AddLivePolicy(o);
        }
        manager = &o.AddComponent<QZAnalysisManager>();
        // Set before the first frame, because the manager starts in that frame and adds any policy
        // entries behind those already in the list.
        manager->remote_Data = std::move(entries);
        manager->OnRemoteConfigInitialized.AddListener(
            engine::Delegate<void()>::Bind<&Recorder::Ended>(recorder, recorder->Life()));
        ads::AdController::SubscribeOnFirebaseRemoteConfigSuccess(
            ads::AdController::FirebaseRemoteConfig::Bind<&Recorder::Remote>(recorder,
                                                                             recorder->Life()));
        Frame();
        // The lines logged at start are dropped, so tests can compare the complete log of a fetch.
        log_.Clear();
        return *manager;
    }

    /// A DeviceSettingsManager whose live policy has one low-end model.
    void AddLivePolicy(engine::GameObject& o) {
        policy = &o.AddComponent<adpolicy::DeviceSettingsManager>();
        engine::GameObject& child = engine().CreateObject("AdsSettings(Clone)");
        child.transform().SetParent(&o.transform());
        adpolicy::AdsSettings& settings = child.AddComponent<adpolicy::AdsSettings>();
        settings.lowEndDevices.Devices = {"Phone X1"};
        // The settings are put straight into the policy, which makes it live without a template to
        // create them from.
        policy->_adsSettings = settings.GetRef<adpolicy::AdsSettings>();
    }

    /// An entry listened to by the recorder (OnFetched, or Throw when `throws`).
    std::shared_ptr<FirebaseRemoteData> Entry(const std::string& name, DataType type,
                                              bool throws = false) {
        auto e = std::make_shared<FirebaseRemoteData>();
        e->name = name;
        e->type = type;
        // These four defaults are what a skipped entry still shows, so a test value equal to one
        // of them would prove nothing about a write.
        e->DefaultValue_Number = 5;
        e->DefaultValue_String = "s";
        e->DefaultValue_Boolean = true;
        e->DefaultValue_Json = "{}";
        // The event is optional and starts out empty, so it has to be created before a listener
        // can be added.
        e->onFetched.emplace();
        // Binds to the current recorder, so calling this before one exists would dereference a
        // null pointer.
        e->onFetched->AddListener(
            throws ? analytics::RemoteEvent::Listener::Bind<&Recorder::Throw>(recorder,
                                                                              recorder->Life())
                   : analytics::RemoteEvent::Listener::Bind<&Recorder::OnFetched>(
                         recorder, recorder->Life()));
        return e;
    }

    /// One fetch that ends as `task` with `status`, the service reporting `values`.
    void Fetch(const Values& values, LastFetchStatus status = LastFetchStatus::Success,
               RemoteTaskStatus task = RemoteTaskStatus::Completed,
               FetchFailureReason reason = FetchFailureReason::Invalid) {
        // Values and info must be in place before the completion, because the manager reads them
        // while CompleteFetch runs. The way the task ended and the status of the fetch are set
        // separately: a completed task can still report a failed fetch.
        remoteConfig.SetValues(values);
        platform::FetchInfo info;
        info.lastFetchStatus = status;
        info.lastFetchFailureReason = reason;
        // Fixed times, so that the throttling and activation lines can be compared as whole
        // strings.
        info.throttledEndTime = engine::DateTime::FromCivil(2026, 12, 24, 1, 2, 3);
        info.fetchTime = engine::DateTime::FromCivil(2026, 12, 23, 23, 59, 58);
        remoteConfig.SetInfo(info);
        manager->FetchFireBase();
        remoteConfig.CompleteFetch(task);
    }

    QZAnalysisManager* manager = nullptr;
    Recorder* recorder = nullptr;
    adpolicy::DeviceSettingsManager* policy = nullptr;
};

TEST_F(RemoteConfigDispatchTest, KeysMatchEveryEntryWhoseNameContainsThemInServiceOrder) {
    QZAnalysisManager& m = Create();
    // The key is looked for inside the entry's name, not the other way round: "Gap" is found in
    // "interstitialLevelGap" and "interGap10Onward", while the longer key "interstitialLevelGap"
    // matches just the one entry.
    m.remote_Data = {Entry("interstitialLevelGap", DataType::NUMBER),
                     Entry("LowEndDevices", DataType::JSON),
                     Entry("interGap10Onward", DataType::NUMBER)};
    Fetch({{"EndDevices", R"({"Devices":["A"]})"},
           {"Gap", "3"},
           {"interstitialLevelGap", "7.9"},
           {"lowenddevices", "ignored: the match is case-sensitive"},
           {"unmatched", "only the ad controller sees it"}});
    // Four notifications for three entries: interstitialLevelGap is written by "Gap" with 3 and
    // again by its full name with 7. The later key wins, so the order of the service matters.
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{
                                  R"(LowEndDevices N=5 S=s B=true J={"Devices":["A"]})",
                                  // One key, several entries, in list order.
                                  "interstitialLevelGap N=3 S=s B=true J={}",
                                  "interGap10Onward N=3 S=s B=true J={}",
                                  // One entry, once for every key its name contains.
                                  "interstitialLevelGap N=7 S=s B=true J={}",
                              }));
    // The ad controller gets the complete map in the service's order, unmatched keys included.
    ASSERT_EQ(recorder->remote.size(), 1u);
    // The controller's list does not depend on matching: the two keys without an entry are in it
    // as well.
    ASSERT_EQ(recorder->remote[0].size(), 5u);
    EXPECT_EQ(recorder->remote[0][4].first, "unmatched");
    EXPECT_EQ(recorder->remote[0][4].second.StringValue(), "only the ad controller sees it");
    EXPECT_EQ(recorder->ended, 1);
}

// Written and warned are independent: 3e9 is out of range, so it is stored as the largest int and
// also warned about, while "abc" is warned about and not stored.
struct NumberCase {
    const char* text;
    int stored;
    bool written;
    bool warned;
};

TEST_F(RemoteConfigDispatchTest, NumbersTruncateTowardZeroClampTo32BitsAndSkipWhatIsNoNumber) {
    // Truncation comes before the range check: 2147483647.9 becomes 2147483647 and fits, so it
    // brings no warning. Rows that expect 5 keep the entry's default. The smallest int is written
    // as a subtraction because 2147483648 does not fit an int literal.
    const NumberCase cases[] = {
        {"7.9", 7, true, false},
        {"-2.5", -2, true, false},
        {"-0.5", 0, true, false},
        {" 1e3 ", 1000, true, false},
        {"2147483647.9", 2147483647, true, false},
        {"-2147483648.9", -2147483647 - 1, true, false},
        {"3e9", 2147483647, true, true},
        {"-1e300", -2147483647 - 1, true, true},
        {"abc", 5, false, true},
        {"nan", 5, false, true},
        {"", 5, false, true},
    };
    QZAnalysisManager& m = Create();
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        m.remote_Data = {Entry("gap", DataType::NUMBER), Entry("other", DataType::STRING)};
        recorder->seen.clear();
        log_.Clear();
        // A bad value does not stop the dispatch: the next key is still written.
        Fetch({{"gap", c.text}, {"other", "next"}});
        EXPECT_EQ(m.remote_Data[0]->DefaultValue_Number, c.stored);
        EXPECT_EQ(m.remote_Data[1]->DefaultValue_String, "next");
        // An entry that was not written does not tell its listeners.
        EXPECT_EQ(recorder->seen.size(), c.written ? 2u : 1u);
        int warnings = 0;
        for (const auto& line : log_.Lines()) {
            if (line.type == engine::LogType::Warning) {
                ++warnings;
                // The warning has to name the entry, so that a bad value can be traced to its
                // setting.
                EXPECT_NE(line.text.find("'gap'"), std::string::npos) << line.text;
            }
        }
        EXPECT_EQ(warnings, c.warned ? 1 : 0);
        EXPECT_TRUE(log_.Errors().empty());
        // A skipped value is not a failure of the step: the success line still appears, and no
        // error does.
        EXPECT_EQ(log_.Count(Green("Custom Firebase Fetched")), 1);
    }
}

TEST_F(RemoteConfigDispatchTest, EachTypeWritesOnlyItsOwnFieldAndAValueOfTheWrongKindIsSkipped) {
    QZAnalysisManager& m = Create();
    auto flag = Entry("flag", DataType::BOOLEAN);
    auto text = Entry("text", DataType::STRING);
    auto json = Entry("json", DataType::JSON);
    // A number outside the types used here, to reach the case in which no field is chosen.
    auto odd = Entry("odd", static_cast<DataType>(7));
    m.remote_Data = {flag, text, json, odd};
    // The boolean is read without regard to case or surrounding spaces, and "12" stays text
    // because the entry's type decides, not the look of the value.
    Fetch({{"flag", " FALSE "}, {"text", "12"}, {"json", "[1]"}, {"odd", "9"}});
    EXPECT_EQ(recorder->seen, (std::vector<std::string>{
                                  "flag N=5 S=s B=false J={}",
                                  "text N=5 S=12 B=true J={}",
                                  "json N=5 S=s B=true J=[1]",
                                  // An unknown type writes nothing; its listeners still run.
                                  "odd N=5 S=s B=true J={}",
                              }));

    recorder->seen.clear();
    // The flag is false after the first fetch. "yes" leaves it so without telling the listener,
    // and "1" then sets it to true, hence a single snapshot.
    Fetch({{"flag", "yes"}, {"flag", "1"}});
    // "yes" is skipped with a warning; "1" is then written.
    EXPECT_EQ(recorder->seen, std::vector<std::string>{"flag N=5 S=s B=true J={}"});
    // The warning quotes the value the entry holds at that moment, not the default it was created
    // with.
    EXPECT_TRUE(log_.Contains("is not a boolean: entry 'flag' keeps false"));
}

TEST_F(RemoteConfigDispatchTest, SuccessActivatesDispatchesAndEndsTheStepWithTheseLines) {
    QZAnalysisManager& m = Create();
    m.remote_Data = {Entry("k", DataType::NUMBER)};
    Fetch({{"k", "4"}});
    // The info is read before the activation begins, and the values are read without waiting for
    // it: no one has completed the activation at this point, yet the dispatch is done.
    EXPECT_EQ(
        remoteConfig.calls.Lines(),
        (std::vector<std::string>{"FetchAsync(0)", "Info()", "ActivateAsync()", "AllValues()"}));
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{"Fetch completed successfully!",
                                                      Green("Custom Firebase Fetched")}));
    EXPECT_EQ(recorder->ended, 1);
    // The activation only logs, later, with the fetch time read before it began.
    remoteConfig.CompleteActivation(true);
    // Completing the activation adds this one line.
    EXPECT_EQ(log_.Texts().back(),
              "Remote data loaded and ready (last fetch time 12/23/2026 23:59:58).");
}

TEST_F(RemoteConfigDispatchTest, TaskEndStateIsLoggedFirst) {
    const std::pair<RemoteTaskStatus, const char*> cases[] = {
        {RemoteTaskStatus::Canceled, "Fetch canceled."},
        {RemoteTaskStatus::Faulted, "Fetch encountered an error."},
        {RemoteTaskStatus::Completed, "Fetch completed successfully!"},
    };
    Create();
    for (const auto& [task, line] : cases) {
        SCOPED_TRACE(line);
        log_.Clear();
        // A failed status keeps values out of play, so the cases differ only in how the task
        // ended. Even a canceled or faulted task goes on to the status, which is why just the
        // first line is compared.
        Fetch({}, LastFetchStatus::Failure, task);
        EXPECT_EQ(log_.Texts().front(), line);
    }
}

TEST_F(RemoteConfigDispatchTest, FailedFetchEndsTheStepAndKeepsEveryDefault) {
    struct Case {
        FetchFailureReason reason;
        std::vector<std::string> lines;
    };
    // The reason only decides whether a third line follows; Invalid adds none.
    const Case cases[] = {
        {FetchFailureReason::Invalid,
         {"Fetch completed successfully!", Red("Firebase Local Json Activated")}},
        {FetchFailureReason::Throttled,
         {"Fetch completed successfully!", Red("Firebase Local Json Activated"),
          "Fetch throttled until 12/24/2026 01:02:03"}},
        {FetchFailureReason::Error,
         {"Fetch completed successfully!", Red("Firebase Local Json Activated"),
          "Fetch failed for unknown reason"}},
    };
    QZAnalysisManager& m = Create();
    m.remote_Data = {Entry("interstitialLevelGap", DataType::NUMBER)};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.reason));
        log_.Clear();
        remoteConfig.calls.Clear();
        // The recorder lives through all the cases, so its count is compared with the one before
        // the fetch.
        const int ended = recorder->ended;
        // The service does hold a 9 for this entry; the checks below show that it is neither asked
        // for nor written.
        Fetch({{"interstitialLevelGap", "9"}}, LastFetchStatus::Failure,
              RemoteTaskStatus::Completed, c.reason);
        EXPECT_EQ(log_.Texts(), c.lines);
        EXPECT_EQ(recorder->ended, ended + 1);
        EXPECT_EQ(remoteConfig.calls.Count("AllValues"), 0);
        EXPECT_EQ(remoteConfig.calls.Count("ActivateAsync"), 0);
        EXPECT_EQ(m.remote_Data[0]->DefaultValue_Number, 5);
        // These are the starting values of the static fields, which a failed fetch must leave to
        // the game.
        EXPECT_EQ(FbRemoteValues::interstitialLevelGap, 5);
        EXPECT_EQ(FbRemoteValues::interGap10Onward, 2);
        EXPECT_TRUE(FbRemoteValues::bannerAdEnabled);
        EXPECT_TRUE(FbRemoteValues::openAdEnabled);
    }
    // Checked once after all the cases: the ad controller hears of successful fetches only.
    EXPECT_TRUE(recorder->remote.empty());
}

TEST_F(RemoteConfigDispatchTest, PendingFetchNeverEndsTheStep) {
    QZAnalysisManager& m = Create();
    m.remote_Data = {Entry("k", DataType::NUMBER)};
    // Pending is treated as neither success nor failure, so no fallback line appears and whoever
    // waits for the end event goes on waiting.
    Fetch({{"k", "9"}}, LastFetchStatus::Pending);
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{"Fetch completed successfully!",
                                                      "Latest Fetch call still pending."}));
    // Further frames show that no later step or timeout raises the end event either.
    Frames(10);
    EXPECT_EQ(recorder->ended, 0);
    EXPECT_TRUE(recorder->seen.empty());
    EXPECT_EQ(m.remote_Data[0]->DefaultValue_Number, 5);
}

TEST_F(RemoteConfigDispatchTest, ThrowingListenerStopsTheDispatchButTheStepStillEnds) {
    QZAnalysisManager& m = Create();
    // Three entries match the same key and the second one throws, so the break falls in the middle
    // of a key's matches as well as before the next key.
    m.remote_Data = {Entry("first", DataType::NUMBER), Entry("first", DataType::NUMBER, true),
                     Entry("first", DataType::NUMBER), Entry("second", DataType::NUMBER)};
    Fetch({{"first", "1"}, {"second", "2"}});
    // Written up to the listener that threw, nothing after it.
    EXPECT_EQ(recorder->seen,
              (std::vector<std::string>{"first N=1 S=s B=true J={}", "first N=1 S=s B=true J={}"}));
    // The third entry matches the key just as well, but the exception leaves the whole dispatch,
    // not only the listener that threw.
    EXPECT_EQ(m.remote_Data[2]->DefaultValue_Number, 5);
    EXPECT_EQ(m.remote_Data[3]->DefaultValue_Number, 5);
    EXPECT_TRUE(recorder->remote.empty()) << "the ad controller is not called";
    // The exception is logged on its own first and then as the reason for falling back to local
    // values.
    EXPECT_EQ(log_.Errors(),
              (std::vector<std::string>{
                  "listener of first broke",
                  Red("Firebase Local Json Activated Reason:listener of first broke")}));
    EXPECT_FALSE(log_.Contains("Custom Firebase Fetched"));
    // The end event is raised on the failure path too, so a broken listener cannot leave the game
    // waiting.
    EXPECT_EQ(recorder->ended, 1);
}

TEST_F(RemoteConfigDispatchTest, EntryAddedByAListenerIsReachedInTheSamePass) {
    QZAnalysisManager& m = Create();
    auto first = Entry("key", DataType::NUMBER);
    auto added = Entry("key2", DataType::NUMBER);
    // The list grows while the dispatch is walking through it. A dispatch that kept iterators or a
    // fixed size across the listener call would break or miss the new entry, since push_back may
    // move the elements.
    first->onFetched->AddListener(analytics::RemoteEvent::Listener::Lambda(
        [&m, added](FirebaseRemoteData&) { m.remote_Data.push_back(added); }));
    m.remote_Data = {first};
    Fetch({{"key", "8"}});
    // "key2" contains "key", so the added entry takes the value of the key being handled.
    EXPECT_EQ(added->DefaultValue_Number, 8);
}

TEST_F(RemoteConfigDispatchTest, AFetchThatCannotStartOrCompleteIsLoggedAndNeverEndsTheStep) {
    Create();
    // The failure applies to one call, so the fetch further down can start normally.
    remoteConfig.calls.ThrowOn("FetchAsync", "no network stack", 1);
    manager->FetchFireBase();
    EXPECT_EQ(remoteConfig.RunningFetches(), 0);
    EXPECT_TRUE(log_.Contains("no network stack"));
    // A fetch that cannot start is logged, but not as an error.
    EXPECT_TRUE(log_.Errors().empty());

    // The completion's own failure: its message, and no end notification.
    log_.Clear();
    remoteConfig.calls.ThrowOn("Info", "info unavailable", 1);
    // The fetch itself completes; reading its info is what throws, before the manager can tell
    // success from failure.
    Fetch({});
    EXPECT_EQ(log_.Errors(), std::vector<std::string>{"info unavailable"});
    EXPECT_EQ(recorder->ended, 0);

    // A platform without the service ends the step at once with the defaults.
    engine().services().Set<platform::RemoteConfigService>(nullptr);
    log_.Clear();
    manager->FetchFireBase();
    // With no service there is no completion to wait for, so this is the one case here in which
    // the end event comes.
    EXPECT_EQ(recorder->ended, 1);
    EXPECT_EQ(log_.Texts(),
              std::vector<std::string>{"Remote configuration is off on this platform: the game "
                                       "keeps its own remote values"});
}

TEST_F(RemoteConfigDispatchTest, FetchEndingAfterTheManagerIsGoneDoesNothing) {
    Create();
    platform::FetchInfo info;
    // A successful status, so a manager that was still alive would dispatch and log; the silence
    // below then comes from its absence.
    info.lastFetchStatus = LastFetchStatus::Success;
    remoteConfig.SetInfo(info);
    // Started directly and not through Fetch, because the object has to go between the start and
    // the completion.
    manager->FetchFireBase();
    engine().Destroy(manager->gameObject());
    Frame();
    log_.Clear();
    // The service still holds the callback of the destroyed manager, and running it must neither
    // log nor ask for values.
    remoteConfig.CompleteFetch();
    EXPECT_TRUE(log_.Texts().empty());
    EXPECT_EQ(remoteConfig.calls.Count("AllValues"), 0);
}

// --- The device-policy entries ----------------------------------------------------------

TEST_F(RemoteConfigDispatchTest, PolicyEntriesComeAfterTheConfiguredOnesAndStoreTheDocument) {
    // Built by hand because Create clears the log, and the lines written at start are checked
    // below.
    engine::GameObject& o = engine().CreateObject("Persistent");
    // Entry binds to this recorder, so it has to be set before the configured entry is made.
    recorder = &o.AddComponent<Recorder>();
    AddLivePolicy(o);
    manager = &o.AddComponent<QZAnalysisManager>();
    manager->remote_Data = {Entry("LowEndDevicesCount", DataType::NUMBER)};
    Frame();

    // Written from the live settings with the policy's own writer, so the expectation follows any
    // change in the defaults.
    const std::string deviceJson =
        adpolicy::WriteDeviceSettings(policy->_adsSettings->deviceSettings);
    // One configured entry, then the two built-in ones for the device settings and the low-end
    // devices.
    ASSERT_EQ(manager->remote_Data.size(), 3u);
    EXPECT_EQ(manager->remote_Data[1]->name, "Device_Settings");
    EXPECT_EQ(manager->remote_Data[1]->type, DataType::JSON);
    EXPECT_EQ(manager->remote_Data[1]->DefaultValue_Json, deviceJson);
    EXPECT_EQ(manager->remote_Data[2]->name, "LowEndDevices");
    EXPECT_EQ(manager->remote_Data[2]->DefaultValue_Json, R"({"Devices":["Phone X1"]})");
    EXPECT_TRUE(log_.Contains("Defaul Device Json Settings " + deviceJson));
    EXPECT_TRUE(log_.Contains(R"(Defaul Low End Json Settings {"Devices":["Phone X1"]})"));

    log_.Clear();
    // "Devices" is the tail of "LowEndDevices" and of the configured entry's name too.
    Fetch({{"Device_Settings", R"({"platform":0})"}, {"Devices", R"({"Devices":["B"]})"}});
    // The document is stored as the text that arrived, without being parsed and written again.
    EXPECT_EQ(policy->deviceSettingsJson, R"({"platform":0})");
    EXPECT_TRUE(
        log_.Contains(Green(R"(Android Ads Settings Fetched Sucessfully Data: {"platform":0})")));
    EXPECT_TRUE(log_.Contains(
        Green(R"(Low End Devices Ads Settings Fetched Sucessfully Data: {"Devices":["B"]})")));
    // The configured NUMBER entry got a JSON text: skipped with a warning.
    EXPECT_EQ(manager->remote_Data[0]->DefaultValue_Number, 5);
    // "Devices" also matches LowEndDevicesCount, so a short key can reach an entry it was not
    // meant for; the number check is what protects it.
    EXPECT_TRUE(log_.Contains("is not a number: entry 'LowEndDevicesCount'"));
}

TEST_F(RemoteConfigDispatchTest, WithoutAPolicyBesideItThereAreNoBuiltInEntries) {
    QZAnalysisManager& m = Create();
    EXPECT_TRUE(m.remote_Data.empty());

    // A policy manager with neither a live policy nor a template gives none either.
    engine::GameObject& o = engine().CreateObject("Other");
    o.AddComponent<adpolicy::DeviceSettingsManager>();
    // The first manager is still registered as the instance, so it is cleared before a second one
    // is added.
    QZAnalysisManager::ResetInstance();
    QZAnalysisManager& second = o.AddComponent<QZAnalysisManager>();
    Frame();
    EXPECT_TRUE(second.remote_Data.empty());
    // Both lines about built-in entries start with this text, so its absence shows that neither
    // was made.
    EXPECT_FALSE(log_.Contains("Defaul"));
}

// --- FbRemoteValues ---------------------------------------------------------------------

TEST_F(RemoteConfigDispatchTest, RemoteValueHandlersCopyTheirFieldWhateverTheTypeAndLogIt) {
    engine::GameObject& o = engine().CreateObject("Values");
    FbRemoteValues& values = o.AddComponent<FbRemoteValues>();
    FirebaseRemoteData data;
    // The type says STRING while the handlers read the number and the boolean, which shows that
    // they pay no attention to it.
    data.type = DataType::STRING;
    data.DefaultValue_Number = -3;
    data.DefaultValue_Boolean = false;
    values.InterstitialLevelGap(data);
    values.BannerAdEnabled(data);
    values.OpenAdEnabled(data);
    // The same entry is changed and used again: interstitialLevelGap must stay at -3, because the
    // handler copied the number and kept no link to the entry.
    data.DefaultValue_Number = 0;
    data.DefaultValue_Boolean = true;
    values.InterGap10Onward(data);
    // The second call replaces the false stored by the first, and both calls leave a line in the
    // log.
    values.OpenAdEnabled(data);
    EXPECT_EQ(FbRemoteValues::interstitialLevelGap, -3);
    EXPECT_FALSE(FbRemoteValues::bannerAdEnabled);
    EXPECT_TRUE(FbRemoteValues::openAdEnabled);
    EXPECT_EQ(FbRemoteValues::interGap10Onward, 0);
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{
                                "RemoteConfig_InterstitialLevelGapFetched -3",
                                "RemoteConfig_BannerAdEnabledFetched False",
                                "RemoteConfig_OpenAdEnabledFetched False",
                                "RemoteConfig_InterGap10OnwardFetched 0",
                                "RemoteConfig_OpenAdEnabledFetched True",
                            }));
}

}  // namespace
