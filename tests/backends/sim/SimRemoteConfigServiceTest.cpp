/*
 * Checks the simulated remote config service from fetch to activation: a JSON file supplies both
 * the values and, under "_settings", how the backend answers. A test writes that file, makes a
 * service on it, fetches, and moves simulated time on until the continuation runs. Fetched values
 * become current only through ActivateAsync, whose own answer comes later. Overrides, faults and
 * the reachability of a fake device change the result, and the log and record are compared with
 * what the caller saw.
 */
#include "backends/sim/SimRemoteConfigService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/FakeDeviceInfo.h"
#include "support/SimFixture.h"

namespace {

namespace fs = std::filesystem;
using platform::FetchFailureReason;
using platform::LastFetchStatus;
using platform::RemoteTaskStatus;

// Bare members without the outer braces, because WriteConfig places them after "_settings". The
// keys are not in alphabetical order, so a list sorted by key would differ from one in file order.
constexpr const char* kValues =
    R"("zeta": "text", "alpha": 7.9, "flag": true, "doc": {"Devices": ["OPPO CPH1853"]})";

class SimRemoteConfigServiceTest : public testing_support::SimFixture {
  protected:
    /// Writes "remote-config.json" with `backend` (the "_settings" object) and the values.
    fs::path WriteConfig(const std::string& backend, const std::string& values = kValues) {
        // `values` must hold at least one member, since a comma is written before it. Each call
        // replaces the previous file, which lets a loop over cases use the same path.
        const fs::path path = folder / "remote-config.json";
        // The stream is a temporary, closed at the end of this statement, so the whole text is on
        // disk before a service reads it.
        std::ofstream(path, std::ios::trunc)
            << "{\"_settings\": " << backend << ", " << values << "}";
        return path;
    }
    // The service works on the fixture's timers and record file, so RunFor brings its answers and
    // Records() shows its calls. `network` is a plain pointer, and the tests that pass a device
    // declare it before the service so that it lives longer.
    std::unique_ptr<platform::sim::SimRemoteConfigService> Make(
        const fs::path& path, const platform::DeviceInfo* network = nullptr,
        std::vector<platform::sim::Fault> faults = {}) {
        return std::make_unique<platform::sim::SimRemoteConfigService>(timers, file, path, network,
                                                                       std::move(faults), 3);
    }

    /// The continuation's view of one fetch.
    struct Seen {
        // Counts the continuation's runs. While it is 0 the optionals below are empty, so tests
        // assert it before they read `info`.
        int runs = 0;
        std::optional<RemoteTaskStatus> status;
        std::optional<platform::FetchInfo> info;
        engine::DateTime at;
    };
    /// Starts a fetch whose continuation notes what it sees into `seen`.
    std::shared_ptr<platform::FetchTask> Fetch(platform::RemoteConfigService& service, Seen& seen) {
        // `service` and `seen` are captured by reference and must still exist when the answer
        // comes. The continuation gets the task as its argument, so it need not hold a pointer to
        // the task that holds it. Its call to Info also leaves a record of its own.
        auto task = service.FetchAsync(std::chrono::seconds(0));
        task->ContinueOnMainThread([&service, &seen, this](const platform::FetchTask& t) {
            ++seen.runs;
            seen.status = t.Status();
            seen.info = service.Info();
            seen.at = engine().time().Now();
        });
        return task;
    }

    // Counts the errors since the log was last cleared, not since the last call.
    int ErrorLines() const {
        int errors = 0;
        for (const auto& line : log_.Lines()) {
            errors += line.type == engine::LogType::Error;
        }
        return errors;
    }
};

TEST_F(SimRemoteConfigServiceTest, EachOutcomeAnswersInTheFrameItsLatencyHasPassed) {
    struct Case {
        const char* settings;
        RemoteTaskStatus status;
        LastFetchStatus last;
        FetchFailureReason reason;
    };
    // `reason` is compared only where `last` is Failure; in the other rows Invalid just fills the
    // field. The last row shows that a task can complete while the fetch status stays Pending,
    // which takes "pendingAnswers".
    const Case cases[] = {
        {R"({"latencySeconds": 0.5})", RemoteTaskStatus::Completed, LastFetchStatus::Success,
         FetchFailureReason::Invalid},
        {R"({"outcome": "Failure", "failureReason": "Invalid", "latencySeconds": 1})",
         RemoteTaskStatus::Faulted, LastFetchStatus::Failure, FetchFailureReason::Invalid},
        {R"({"outcome": "Failure", "failureReason": "Error", "latencySeconds": 0.25})",
         RemoteTaskStatus::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error},
        {R"({"outcome": "Failure", "failureReason": "Throttled", "throttleSeconds": 90,
             "latencySeconds": 2})",
         RemoteTaskStatus::Faulted, LastFetchStatus::Failure, FetchFailureReason::Throttled},
        {R"({"outcome": "Pending", "pendingAnswers": true, "latencySeconds": 0.5})",
         RemoteTaskStatus::Completed, LastFetchStatus::Pending, FetchFailureReason::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        auto service = Make(WriteConfig(c.settings));
        const double latency = service->settings().latencySeconds;
        Seen seen;
        auto task = Fetch(*service, seen);
        EXPECT_EQ(task->Status(), RemoteTaskStatus::Running);
        // Until the answer comes Info says Pending in each case, including those that will fail.
        EXPECT_EQ(service->Info().lastFetchStatus, LastFetchStatus::Pending);
        // Stops 0.05 s before the answer is due and then goes 0.05 s past it. With a latency of
        // 0.25 that is 0.20 s with no run and 0.30 s with one.
        RunFor(latency - 0.05);
        EXPECT_EQ(seen.runs, 0);
        EXPECT_EQ(task->Status(), RemoteTaskStatus::Running);
        RunFor(0.1);
        ASSERT_EQ(seen.runs, 1);
        EXPECT_EQ(seen.status, c.status);
        EXPECT_EQ(task->Status(), c.status);
        EXPECT_EQ(seen.info->lastFetchStatus, c.last);
        if (c.last == LastFetchStatus::Failure) {
            EXPECT_EQ(seen.info->lastFetchFailureReason, c.reason);
        }
        if (c.reason == FetchFailureReason::Throttled) {
            // The throttle ends its seconds after the answer, on the run's clock.
            EXPECT_EQ(seen.info->throttledEndTime, seen.at.AddSeconds(90));
        }
        if (c.last == LastFetchStatus::Success) {
            EXPECT_EQ(seen.info->fetchTime, seen.at);
        }
        // Nothing is current until an activation; a failure has nothing to activate.
        EXPECT_TRUE(service->AllValues().empty());
        // More time with no new fetch must not run the continuation again.
        RunFor(5.0);
        EXPECT_EQ(seen.runs, 1);
    }
}

TEST_F(SimRemoteConfigServiceTest, ActivationMakesTheFetchedValuesCurrentInTheFilesOrder) {
    auto service = Make(WriteConfig(R"({"latencySeconds": 0.1, "activationSeconds": 0.5})"));
    std::vector<bool> answers;
    // Asked before the fetch has answered, so there is nothing to activate and the answer is
    // false. The 0.6 s below covers both the activation's 0.5 s and the fetch's 0.1 s.
    service->ActivateAsync([&](bool activated) { answers.push_back(activated); });
    Seen seen;
    Fetch(*service, seen);
    RunFor(0.6);
    ASSERT_EQ(seen.runs, 1);
    ASSERT_EQ(answers, std::vector<bool>{false});

    service->ActivateAsync([&](bool activated) { answers.push_back(activated); });
    // Current at once, answered later.
    const platform::RemoteValueList values = service->AllValues();
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [key, value] : values) {
        texts.emplace_back(key, value.StringValue());
    }
    // Values of other types are read as text: the number stays 7.9 and is not cut to 7, the
    // boolean becomes a word, and the object becomes compact JSON without the spaces it has in the
    // file.
    EXPECT_EQ(texts, (std::vector<std::pair<std::string, std::string>>{
                         {"zeta", "text"},
                         {"alpha", "7.9"},
                         {"flag", "true"},
                         {"doc", R"({"Devices":["OPPO CPH1853"]})"}}));
    EXPECT_EQ(answers.size(), 1u);
    // The activation takes 0.5 s, so 0.45 s brings no answer and 0.55 s does.
    RunFor(0.45);
    EXPECT_EQ(answers.size(), 1u);
    RunFor(0.1);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));

    // Nothing new fetched since: the same values stay, and activation changes nothing.
    service->ActivateAsync([&](bool activated) { answers.push_back(activated); });
    RunFor(0.6);
    EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(service->AllValues(), values);
}

TEST_F(SimRemoteConfigServiceTest, OverridesReplaceTheFilesValuesOrFollowThemAndAreRecordedAsSuch) {
    auto service = Make(WriteConfig(R"({"latencySeconds": 0.1})"));
    // One key is in the file and one is not. "alpha" must keep its second place with the new
    // value, while "added" goes after the file's last key.
    service->SetOverrides(
        {{"alpha", platform::RemoteValue("3")}, {"added", platform::RemoteValue("false")}});
    Seen seen;
    Fetch(*service, seen);
    RunFor(0.2);
    ASSERT_EQ(seen.runs, 1);
    // No time passes between this call and AllValues, so the test relies on values being current
    // before the activation answers.
    service->ActivateAsync([](bool) {});
    std::vector<std::pair<std::string, std::string>> texts;
    for (const auto& [key, value] : service->AllValues()) {
        texts.emplace_back(key, value.StringValue());
    }
    EXPECT_EQ(texts, (std::vector<std::pair<std::string, std::string>>{
                         {"zeta", "text"},
                         {"alpha", "3"},
                         {"flag", "true"},
                         {"doc", R"({"Devices":["OPPO CPH1853"]})"},
                         {"added", "false"}}));
    bool answered = false;
    for (const auto& record : Records()) {
        // value() with a default accepts a record that has no "call" key.
        if (record.value("call", "") == "FetchAnswer") {
            answered = true;
            EXPECT_EQ(record["overridden"], nlohmann::ordered_json::parse(R"(["alpha","added"])"));
        }
    }
    EXPECT_TRUE(answered);
}

TEST_F(SimRemoteConfigServiceTest,
       AnOverrideSetDuringTheRunIsCurrentAtOnceAndAnsweredByLaterFetches) {
    auto service = Make(WriteConfig(R"({"latencySeconds": 0.1})"));
    service->SetOverrides({{"alpha", platform::RemoteValue("3")}});
    Seen seen;
    Fetch(*service, seen);
    RunFor(0.2);
    service->ActivateAsync([](bool) {});
    // Asks the service again on each call, so it shows what is current at that moment. A missing
    // key gives "(none)", which then fails the comparison with a readable text.
    const auto text = [&service](const std::string& key) {
        for (const auto& [k, value] : service->AllValues()) {
            if (k == key) {
                return value.StringValue();
            }
        }
        return std::string("(none)");
    };
    ASSERT_EQ(text("alpha"), "3");

    // Over the --remote-set one of its key, and over the file's value of another.
    service->SetOverride("alpha", platform::RemoteValue("4"));
    service->SetOverride("zeta", platform::RemoteValue("edited"));
    // No fetch, activation or frame lies between setting the overrides and these reads.
    EXPECT_EQ(text("alpha"), "4");
    EXPECT_EQ(text("zeta"), "edited");
    // "alpha" was already in the list and "zeta" joins it, which makes two entries and not three.
    ASSERT_EQ(service->overrides().size(), 2u);
    EXPECT_EQ(service->overrides()[0].second.StringValue(), "4") << "replaced, not added";

    // The second fetch reads a file that still says 7.9 and "text", so the values after its
    // activation show that the overrides outlast a fetch.
    Fetch(*service, seen);
    RunFor(0.2);
    service->ActivateAsync([](bool) {});
    RunFor(0.6);
    EXPECT_EQ(text("alpha"), "4");
    EXPECT_EQ(text("zeta"), "edited");
    int set = 0;
    for (const auto& record : Records()) {
        if (record.value("call", "") == "SetOverride") {
            ++set;
        }
        // Records are in the order of the events, so `set` reaches 2 only after both SetOverride
        // records. The first fetch's answer comes earlier, when only "alpha" was overridden, and
        // is passed over.
        if (record.value("call", "") == "FetchAnswer" && set == 2) {
            EXPECT_EQ(record["overridden"], nlohmann::ordered_json::parse(R"(["alpha","zeta"])"));
        }
    }
    EXPECT_EQ(set, 2);
}

TEST_F(SimRemoteConfigServiceTest, APendingFetchNeverAnswers) {
    auto service = Make(WriteConfig(R"({"outcome": "Pending", "latencySeconds": 0.1})"));
    Seen seen;
    auto task = Fetch(*service, seen);
    RunFor(120.0);
    EXPECT_EQ(seen.runs, 0);
    EXPECT_EQ(task->Status(), RemoteTaskStatus::Running);
    EXPECT_EQ(service->Info().lastFetchStatus, LastFetchStatus::Pending);
    // Not even a timer is left waiting, so no amount of further time could bring an answer.
    EXPECT_EQ(timers.PendingCount(), 0u);
    for (const auto& record : Records()) {
        EXPECT_NE(record["call"], "FetchAnswer");
    }
}

TEST_F(SimRemoteConfigServiceTest, ContinuationsRunInOrderAndNeverInsideTheCall) {
    auto service = Make(WriteConfig(R"({"latencySeconds": 0.2})"));
    auto task = service->FetchAsync(std::chrono::seconds(0));
    std::vector<std::string> runs;
    task->ContinueOnMainThread([&](const platform::FetchTask&) { runs.push_back("first"); });
    // An exception from one continuation must not stop those after it: "third" still runs, and the
    // failure shows as a single error in the log.
    task->ContinueOnMainThread([&](const platform::FetchTask&) {
        runs.push_back("throws");
        throw std::runtime_error("listener failed");
    });
    task->ContinueOnMainThread([&](const platform::FetchTask&) { runs.push_back("third"); });
    RunFor(0.25);
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "throws", "third"}));
    EXPECT_EQ(ErrorLines(), 1);

    // Attached after the end: not inside the call, in the next frame.
    task->ContinueOnMainThread([&](const platform::FetchTask& t) {
        runs.push_back(std::string("late ") + platform::ToString(t.Status()));
    });
    // The task has already ended, yet the count is still 3 right after attaching. The late
    // continuation becomes the fourth entry only with the next frame.
    EXPECT_EQ(runs.size(), 3u);
    Frame();
    EXPECT_EQ(runs.back(), "late Completed");
}

TEST_F(SimRemoteConfigServiceTest, BadContentsAreOneErrorNamingTheFileAndFailTheFetch) {
    // Texts that fail in different ways: empty, cut off, a top level that is an array or a string,
    // "_settings" that is not an object, a latency of the wrong type, bytes that are not UTF-8,
    // and 300 nested arrays that are never closed.
    const std::vector<std::string> contents = {
        "",
        "{\"a\": 1",
        "[1, 2]",
        "\"just text\"",
        R"({"_settings": 3, "a": 1})",
        R"({"_settings": {"latencySeconds": "soon"}})",
        std::string("{\"a\":\"\xff\xfe\"}"),
        std::string(300, '['),
    };
    for (const std::string& text : contents) {
        SCOPED_TRACE(testing::PrintToString(text.substr(0, 40)));
        // The log is shared by all rounds of the loop, so it is emptied here to let the count
        // below stand for this text alone.
        log_.Clear();
        const fs::path path = folder / "bad.json";
        // Written directly and not through WriteConfig, which would wrap the text in an object.
        // Binary mode keeps the bytes exactly as listed.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        auto service = Make(path);
        // The problem is known once the service is made, before any fetch.
        ASSERT_TRUE(service->fileError().has_value());
        Seen seen;
        Fetch(*service, seen);
        RunFor(1.0);
        ASSERT_EQ(seen.runs, 1);
        EXPECT_EQ(seen.status, RemoteTaskStatus::Faulted);
        EXPECT_EQ(seen.info->lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(seen.info->lastFetchFailureReason, FetchFailureReason::Error);
        // Logged when the service starts; the fetch meets the same problem and says nothing new.
        ASSERT_EQ(ErrorLines(), 1);
        for (const auto& line : log_.Lines()) {
            if (line.type == engine::LogType::Error) {
                EXPECT_NE(line.text.find(path.string()), std::string::npos) << line.text;
            }
        }
        const auto records = Records();
        ASSERT_FALSE(records.empty());
        // The continuation's call to Info leaves the last record, so nothing is recorded after the
        // answer has been handled.
        EXPECT_EQ(records.back()["call"], "Info");
    }
}

TEST_F(SimRemoteConfigServiceTest, AFileGoneBeforeTheFetchFailsItWithReasonError) {
    const fs::path path = WriteConfig(R"({"latencySeconds": 0.1})");
    auto service = Make(path);
    EXPECT_FALSE(service->fileError());
    // Removed after the service has read it without error. The fetch still fails, so it depends on
    // the file as it is then, not on a copy kept from the start.
    fs::remove(path);
    Seen seen;
    Fetch(*service, seen);
    RunFor(0.2);
    ASSERT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.info->lastFetchFailureReason, FetchFailureReason::Error);
    // This problem first appears during the fetch, so the fetch logs it. In the test above the
    // service had already reported the problem when it was made.
    ASSERT_EQ(ErrorLines(), 1);
    for (const auto& line : log_.Lines()) {
        if (line.type == engine::LogType::Error) {
            EXPECT_NE(line.text.find(path.string() + " does not exist"), std::string::npos)
                << line.text;
        }
    }
}

TEST_F(SimRemoteConfigServiceTest, WithoutAFileEveryFetchSucceedsWithNoValues) {
    // An empty path means that no file was named, which counts as a success with an empty list. A
    // named file that is absent is a failure instead.
    auto service = Make({});
    Seen seen;
    Fetch(*service, seen);
    RunFor(0.6);
    ASSERT_EQ(seen.runs, 1);
    EXPECT_EQ(seen.info->lastFetchStatus, LastFetchStatus::Success);
    EXPECT_TRUE(service->AllValues().empty());
}

TEST_F(SimRemoteConfigServiceTest, RecordNamesEveryCallAndAnswer) {
    auto service = Make(WriteConfig(R"({"outcome": "Failure", "failureReason": "Throttled",
                                        "latencySeconds": 0.1})"));
    Seen seen;
    Fetch(*service, seen);
    RunFor(0.2);
    // A null callback is accepted, and the activation still leaves its ActivateAnswer record.
    service->ActivateAsync(nullptr);
    service->AllValues();
    RunFor(0.1);
    std::vector<std::string> calls;
    for (const auto& record : Records()) {
        EXPECT_EQ(record["service"], "RemoteConfigService");
        calls.push_back(record["call"]);
    }
    // ContinueOnMainThread and Info come from the Fetch helper. AllValues stands before
    // ActivateAnswer because it is called before time moves on to the activation's answer.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"FetchAsync", "ContinueOnMainThread", "FetchAnswer", "Info",
                                        "ActivateAsync", "AllValues", "ActivateAnswer"}));
    const auto records = Records();
    EXPECT_EQ(records[0]["fetch"], 1);
    EXPECT_EQ(records[0]["cacheExpirationSeconds"], 0);
    EXPECT_EQ(records[2]["lastFetchFailureReason"], "Throttled");
    EXPECT_EQ(records[2]["throttledEndTime"], seen.info->throttledEndTime.ToString());
    EXPECT_GT(records[2]["frame"], records[0]["frame"]);
    // The ActivateAsync record already tells the outcome, ahead of its answer: the throttled fetch
    // left nothing to activate.
    EXPECT_EQ(records[4]["activated"], false);
}

TEST_F(SimRemoteConfigServiceTest, OfflineEveryFetchFailsWithReasonErrorAndSucceedsOnceOnline) {
    // When the network is gone: for the whole fetch, or only by the time it answers.
    enum class Offline { AtTheRequest, AtTheAnswer };
    struct Case {
        const char* settings;
        Offline offline;
    };
    // Being offline must win over each outcome the file can ask for. The third row would never
    // answer online but has to fail here, and the last must give Error and not Throttled.
    const Case cases[] = {
        {R"({"latencySeconds": 0.5})", Offline::AtTheRequest},
        {R"({"latencySeconds": 0.5})", Offline::AtTheAnswer},
        {R"({"outcome": "Pending", "latencySeconds": 0.5})", Offline::AtTheRequest},
        {R"({"outcome": "Pending", "pendingAnswers": true, "latencySeconds": 0.5})",
         Offline::AtTheAnswer},
        {R"({"outcome": "Failure", "failureReason": "Throttled", "latencySeconds": 0.5})",
         Offline::AtTheRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.settings
                     << (c.offline == Offline::AtTheRequest ? " offline" : " going offline"));
        fakes::FakeDeviceInfo phone;
        const auto setOnline = [&phone](bool online) {
            phone.reachability = online
                                     ? platform::NetworkReachability::ReachableViaLocalAreaNetwork
                                     : platform::NetworkReachability::NotReachable;
        };
        setOnline(c.offline != Offline::AtTheRequest);
        auto service = Make(WriteConfig(c.settings), &phone);
        Seen seen;
        auto task = Fetch(*service, seen);
        // The answer is due at 0.5 s. The connection goes at 0.25 s, so an AtTheAnswer case starts
        // online and is offline when the answer comes, at some point in the following 0.35 s.
        RunFor(0.25);
        setOnline(false);
        RunFor(0.35);
        ASSERT_EQ(seen.runs, 1);
        EXPECT_EQ(task->Status(), RemoteTaskStatus::Faulted);
        EXPECT_EQ(seen.info->lastFetchStatus, LastFetchStatus::Failure);
        EXPECT_EQ(seen.info->lastFetchFailureReason, FetchFailureReason::Error);
        for (const auto& record : Records()) {
            if (record["call"] == "FetchAnswer") {
                EXPECT_EQ(record["error"], "no network connection: the device is offline");
            }
        }
        service->ActivateAsync(nullptr);
        EXPECT_TRUE(service->AllValues().empty()) << "nothing was fetched";
        RunFor(0.1);
    }

    // Back online, the backend answers as it is set up to.
    fakes::FakeDeviceInfo phone;
    phone.reachability = platform::NetworkReachability::NotReachable;
    auto service = Make(WriteConfig(R"({"latencySeconds": 0.5})"), &phone);
    Seen offline;
    Fetch(*service, offline);
    RunFor(0.6);
    ASSERT_EQ(offline.runs, 1);
    EXPECT_EQ(offline.info->lastFetchStatus, LastFetchStatus::Failure);
    // The same service is used again, so reachability has to be looked up for each fetch and not
    // remembered from the failed one.
    phone.reachability = platform::NetworkReachability::ReachableViaCarrierDataNetwork;
    Seen online;
    Fetch(*service, online);
    RunFor(0.6);
    ASSERT_EQ(online.runs, 1);
    EXPECT_EQ(online.status, RemoteTaskStatus::Completed);
    EXPECT_EQ(online.info->lastFetchStatus, LastFetchStatus::Success);
    service->ActivateAsync(nullptr);
    // The four members of kValues.
    EXPECT_EQ(service->AllValues().size(), 4u);
}

/// Fetches one after another while earlier workers may still be reading: each answers in its
/// own frame with what the file held at its fetch. (The thread sanitizer preset runs the
/// Concurrent tests.)
class SimRemoteConfigServiceConcurrentTest : public SimRemoteConfigServiceTest {};

TEST_F(SimRemoteConfigServiceConcurrentTest, WorkersReadTheFileAndTheMainThreadTakesTheirResult) {
    std::string many;
    for (int i = 0; i < 2000; ++i) {
        // Gives "key0": 0, "key1": 1 and so on, with a comma before each member but the first.
        many +=
            (i ? ", " : "") + std::string("\"key") + std::to_string(i) + "\": " + std::to_string(i);
    }
    // Even with no latency the answers are taken on the main thread during a frame, not inside
    // FetchAsync.
    auto service = Make(WriteConfig(R"({"latencySeconds": 0})", many));
    std::vector<int> answered;
    for (int i = 0; i < 20; ++i) {
        auto task = service->FetchAsync(std::chrono::seconds(0));
        // Only completed fetches add their number, so a fetch that fails, is lost or answers out
        // of turn makes the list differ from 0 to 19.
        task->ContinueOnMainThread([&answered, i](const platform::FetchTask& t) {
            if (t.Status() == RemoteTaskStatus::Completed) {
                answered.push_back(i);
            }
        });
        // A frame runs after fetches 0, 3, 6 and so on up to 18, so some answers are taken while
        // later fetches are still to be started.
        if (i % 3 == 0) {
            Frame();
        }
    }
    Frames(2);
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) {
        expected[static_cast<std::size_t>(i)] = i;
    }
    EXPECT_EQ(answered, expected);
    service->ActivateAsync(nullptr);
    EXPECT_EQ(service->AllValues().size(), 2000u);
    // The service may go while workers run: it waits for them.
    service->FetchAsync(std::chrono::seconds(0));
    service.reset();
    // Frames run after the service is gone, so anything it left waiting would show itself here.
    Frames(2);
}

TEST_F(SimRemoteConfigServiceTest, EachFetchFaultOverridesTheFilesAnswerForTheFetchesItPicks) {
    struct Case {
        const char* fault;
        /// The second fetch's answer; none: it never comes.
        std::optional<RemoteTaskStatus> status;
        LastFetchStatus last;
        FetchFailureReason reason;
    };
    // The "@2" picks the second fetch. A failure with no reason named comes out as Error, and so
    // does an unreadable document; "invalid" has to be asked for.
    const Case cases[] = {
        {"remote:failure=invalid@2", RemoteTaskStatus::Faulted, LastFetchStatus::Failure,
         FetchFailureReason::Invalid},
        {"remote:failure@2", RemoteTaskStatus::Faulted, LastFetchStatus::Failure,
         FetchFailureReason::Error},
        {"remote:throttle=600@2", RemoteTaskStatus::Faulted, LastFetchStatus::Failure,
         FetchFailureReason::Throttled},
        {"remote:unreadable@2", RemoteTaskStatus::Faulted, LastFetchStatus::Failure,
         FetchFailureReason::Error},
        {"remote:pending@2", std::nullopt, LastFetchStatus::Pending, FetchFailureReason::Invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        platform::sim::Fault fault;
        // ParseFault fills `fault` and returns an empty text when it succeeds, otherwise a
        // message.
        ASSERT_EQ(platform::sim::ParseFault(c.fault, fault), "");
        // A new service for each case starts its count of fetches again, so the second Fetch below
        // is the one picked.
        auto service = Make(WriteConfig(R"({"latencySeconds": 0.5})"), nullptr, {fault});
        // The first fetch is not picked: it succeeds as the file says.
        Seen first;
        Fetch(*service, first);
        RunFor(0.6);
        ASSERT_EQ(first.runs, 1);
        EXPECT_EQ(first.status, RemoteTaskStatus::Completed);
        // The index at which the second fetch's records will begin.
        const std::size_t recordsBefore = Records().size();

        Seen second;
        auto task = Fetch(*service, second);
        RunFor(0.6);
        if (!c.status) {
            // A pending fault is given ten more minutes to show that it does not just answer late.
            RunFor(600.0);
            EXPECT_EQ(second.runs, 0);
            EXPECT_EQ(task->Status(), RemoteTaskStatus::Running);
            EXPECT_EQ(service->Info().lastFetchStatus, LastFetchStatus::Pending);
        } else {
            ASSERT_EQ(second.runs, 1);
            EXPECT_EQ(second.status, c.status);
            EXPECT_EQ(second.info->lastFetchStatus, c.last);
            EXPECT_EQ(second.info->lastFetchFailureReason, c.reason);
        }
        if (c.reason == FetchFailureReason::Throttled) {
            EXPECT_EQ(second.info->throttledEndTime, second.at.AddSeconds(600));
        }
        const auto records = Records();
        // Makes sure the two records read next exist before they are indexed.
        ASSERT_GT(records.size(), recordsBefore + 1);
        // The fault record follows the fetch call it acts on.
        EXPECT_EQ(records[recordsBefore]["call"], "FetchAsync");
        EXPECT_EQ(records[recordsBefore + 1]["fault"], ToString(fault));
        if (std::string(c.fault) == "remote:unreadable@2") {
            // The document arrived cut short: the reader's own error names the file.
            const std::string error = records[recordsBefore + 3]["error"].get<std::string>();
            EXPECT_NE(error.find("remote-config.json"), std::string::npos) << error;
            EXPECT_EQ(ErrorLines(), 0) << "the file itself is fine";
        }
    }
}

}  // namespace
