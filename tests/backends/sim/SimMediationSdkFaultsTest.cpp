/*
 * Injects faults into the simulated mediation SDK and checks how they change the notifications of
 * loads and shows. A test first fills the fixture's `faults`, then makes an SDK, loads or shows an
 * ad and lets simulated time run; what was notified collects in `heard`, which Said() turns into
 * text. Records pile up in one file for the whole test, so a part of a run is read from a
 * remembered count onwards. The concurrent tests also check on which thread a notification is
 * handled.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "backends/sim/Faults.h"
#include "backends/sim/SimMediationSdkFixture.h"

namespace {

using nlohmann::ordered_json;
using platform::AdFormat;
using platform::MediationErrorCode;
using platform::sim::Fault;
using testing_support::sim_mediation::Heard;

class SimMediationSdkFaultsTest : public testing_support::sim_mediation::SimMediationSdkFixture {
  protected:
    // Equal minimum and maximum latency make a load take exactly one second, and a show lasts
    // four. The tests stop at 1.5 and 4.5 seconds, half a second after the expected event; a
    // random latency would make those expectations depend on the seed.
    SimMediationSdkFaultsTest() {
        for (AdFormat format :
             {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
            Unit(format).loadLatencyMinSeconds = 1.0;
            Unit(format).loadLatencyMaxSeconds = 1.0;
            Unit(format).showSeconds = 4.0;
        }
    }

    /// Replaces the faults by `text`, written as on the command line; none when empty.
    void Inject(const std::string& text) {
        // Cleared before anything else, so that a fault of the previous case cannot linger, even
        // when the new text is empty.
        faults.clear();
        if (text.empty()) {
            return;
        }
        Fault fault;
        // A failed ASSERT leaves this helper, not the calling test, which goes on with no faults
        // set.
        ASSERT_EQ(platform::sim::ParseFault(text, fault), "") << text;
        faults.push_back(fault);
    }

    /// The records from the `from`th on, without their frames.
    std::vector<ordered_json> RecordsSince(std::size_t from) const {
        // Frames are left out so that two runs started at different frames can be compared record
        // for record.
        std::vector<ordered_json> records = RecordsWithoutFrames();
        // The minimum keeps the erase within the vector: with 5 records and `from` at 7, all 5 go
        // and the result is empty.
        records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(
                                                             std::min(from, records.size())));
        return records;
    }
    /// The faults named by the records from the `from`th on, as written.
    std::vector<std::string> FaultsSince(std::size_t from) const {
        // Keeps repeats: a fault that acted on three notifications is listed three times, once per
        // record.
        std::vector<std::string> named;
        for (const ordered_json& record : RecordsSince(from)) {
            if (record.contains("fault")) {
                named.push_back(record["fault"].get<std::string>());
            }
        }
        return named;
    }
};

TEST_F(SimMediationSdkFaultsTest, EachFaultBendsTheNotificationsOfTheLoadOrShowItActsOn) {
    const std::string loaded = "Loaded Interstitial";
    const std::vector<std::string> interstitialShow = {"Displayed Interstitial",
                                                       "RevenuePaid Interstitial"};
    const std::vector<std::string> rewardedShow = {"Displayed Rewarded", "RevenuePaid Rewarded"};
    // Takes `start` by value, so the shared lists of a show's first notifications stay unchanged.
    const auto with = [](std::vector<std::string> start, const std::vector<std::string>& more) {
        start.insert(start.end(), more.begin(), more.end());
        return start;
    };
    // One row of the table: a fault, the load or show it is tried on, and what must have been
    // heard at one or two moments.
    struct Case {
        const char* fault;
        AdFormat format;
        /// A show of a loaded ad; otherwise a load.
        bool show;
        double seconds;
        std::vector<std::string> heard;
        /// Whether the ad is still on screen then.
        bool onScreen;
        /// Then, after more seconds, all that was heard.
        double laterSeconds;
        // The whole list since the start, not just what is new, and compared only when
        // `laterSeconds` is above 0.
        std::vector<std::string> laterHeard;
    };
    // The times bracket the delayed event. `interstitial:late=5` moves the load from 1 to 6
    // seconds, checked at 1.5 and 6.5. `rewarded:late=70` moves it to 71, checked at 60 and 71.5.
    // `end-card=6` puts the close at 10, checked at 4.5 and 10.5. `stray=3` repeats the close at
    // 7, checked at 4.5 and 7.5.
    const std::vector<Case> cases = {
        // Loads: answered after their second, unless a fault says otherwise.
        {"", AdFormat::Interstitial, false, 1.5, {loaded}, false, 0.0, {}},
        {"interstitial:no-fill",
         AdFormat::Interstitial,
         false,
         1.5,
         {"LoadFailed Interstitial"},
         false,
         0.0,
         {}},
        {"banner:no-fill", AdFormat::Banner, false, 1.5, {"LoadFailed Banner"}, false, 0.0, {}},
        {"interstitial:late=5", AdFormat::Interstitial, false, 1.5, {}, false, 5.0, {loaded}},
        // Past the rewarded load's 60-second watchdog.
        {"rewarded:late=70", AdFormat::Rewarded, false, 60.0, {}, false, 11.5, {"Loaded Rewarded"}},
        {"interstitial:no-answer", AdFormat::Interstitial, false, 1.5, {}, false, 300.0, {}},
        {"banner:no-answer", AdFormat::Banner, false, 1.5, {}, false, 300.0, {}},
        {"interstitial:worker-thread",
         AdFormat::Interstitial,
         false,
         1.5,
         {loaded},
         false,
         0.0,
         {}},
        // Shows: on screen for four seconds, then closed.
        {"",
         AdFormat::Interstitial,
         true,
         4.5,
         with(interstitialShow, {"Hidden Interstitial"}),
         false,
         0.0,
         {}},
        {"interstitial:duplicate",
         AdFormat::Interstitial,
         true,
         4.5,
         {"Displayed Interstitial", "Displayed Interstitial", "RevenuePaid Interstitial",
          "RevenuePaid Interstitial", "Hidden Interstitial", "Hidden Interstitial"},
         false,
         0.0,
         {}},
        {"interstitial:display-failed",
         AdFormat::Interstitial,
         true,
         4.5,
         {"DisplayFailed Interstitial"},
         false,
         10.0,
         {"DisplayFailed Interstitial"}},
        {"interstitial:stray=3", AdFormat::Interstitial, true, 4.5,
         with(interstitialShow, {"Hidden Interstitial"}), false, 3.0,
         with(interstitialShow, {"Hidden Interstitial", "Hidden Interstitial"})},
        {"app-open:worker-thread",
         AdFormat::AppOpen,
         true,
         4.5,
         {"Displayed AppOpen", "RevenuePaid AppOpen", "Hidden AppOpen"},
         false,
         0.0,
         {}},
        {"",
         AdFormat::Rewarded,
         true,
         4.5,
         with(rewardedShow, {"Reward", "Hidden Rewarded"}),
         false,
         0.0,
         {}},
        {"rewarded:reward-after-close",
         AdFormat::Rewarded,
         true,
         4.5,
         with(rewardedShow, {"Hidden Rewarded", "Reward"}),
         false,
         0.0,
         {}},
        // The ad leaves the screen unannounced.
        {"rewarded:reward-without-close", AdFormat::Rewarded, true, 4.5,
         with(rewardedShow, {"Reward"}), false, 30.0, with(rewardedShow, {"Reward"})},
        // The end card keeps the ad on screen after the reward.
        {"rewarded:end-card=6", AdFormat::Rewarded, true, 4.5, with(rewardedShow, {"Reward"}), true,
         6.0, with(rewardedShow, {"Reward", "Hidden Rewarded"})},
        {"rewarded:stray=2", AdFormat::Rewarded, true, 4.5,
         with(rewardedShow, {"Reward", "Hidden Rewarded"}), false, 2.0,
         with(rewardedShow, {"Reward", "Hidden Rewarded", "Reward", "Hidden Rewarded"})},
        {"rewarded:duplicate",
         AdFormat::Rewarded,
         true,
         4.5,
         {"Displayed Rewarded", "Displayed Rewarded", "RevenuePaid Rewarded",
          "RevenuePaid Rewarded", "Reward", "Reward", "Hidden Rewarded", "Hidden Rewarded"},
         false,
         0.0,
         {}},
        // A fault of another format or kind changes nothing here.
        {"app-open:display-failed",
         AdFormat::Interstitial,
         true,
         4.5,
         with(interstitialShow, {"Hidden Interstitial"}),
         false,
         0.0,
         {}},
        {"rewarded:no-fill", AdFormat::Interstitial, false, 1.5, {loaded}, false, 0.0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " on a " + (c.show ? "show of " : "load of ") +
                     ToString(c.format));
        Inject(c.fault);
        // Counted before the SDK is made, so that its records from the very first are searched for
        // the fault.
        const std::size_t recordsBefore = Records().size();
        auto sdk = MakeInitialized();
        // A banner has to be created before it can be loaded; the other formats need no such step.
        if (c.format == AdFormat::Banner) {
            sdk->CreateBanner("unit", platform::BannerPosition::BottomCenter);
        }
        if (c.show) {
            // The fault is already in force during this load, so fault records from it count below
            // too. Clearing `heard` afterwards leaves just the notifications of the show.
            LoadAndWait(*sdk, c.format, "unit");
            heard.clear();
            Show(*sdk, c.format, "unit");
        } else {
            // Drops what initialising the SDK or creating the banner may have notified.
            heard.clear();
            Load(*sdk, c.format, "unit");
        }
        RunFor(c.seconds);
        EXPECT_EQ(Said(), c.heard);
        // Asked after the first run only: an end card still holds the screen then, while an ad
        // closed without notice has left it.
        EXPECT_EQ(sdk->AdOnScreen().has_value(), c.onScreen);
        if (c.laterSeconds > 0.0) {
            RunFor(c.laterSeconds);
            EXPECT_EQ(Said(), c.laterHeard);
        }
        if (std::string(c.fault) == "interstitial:no-fill") {
            ASSERT_FALSE(heard.empty());
            EXPECT_EQ(heard[0].code, MediationErrorCode::NoFill);
        }
        // Every notification of a show names it, the stray ones included.
        if (c.show) {
            // A set keeps one copy of each id, so size 1 means that all notifications named the
            // same show. Id 0 would mean none was named.
            std::set<std::uint64_t> shows;
            for (const Heard& h : heard) {
                shows.insert(h.info.showId);
            }
            EXPECT_EQ(shows.size(), 1u);
            EXPECT_NE(*shows.begin(), 0u);
        }
        // A fault that acts is in the record, as the command line writes it; one of another
        // format is not.
        const std::vector<std::string> named = FaultsSince(recordsBefore);
        // Inject sets at most one fault, so looking at the first is enough. `rewarded:no-fill` on
        // an interstitial load, for instance, takes the other branch and must leave no trace.
        if (!faults.empty() && faults[0].target == platform::sim::TargetOf(c.format)) {
            ASSERT_FALSE(named.empty());
            for (const std::string& name : named) {
                EXPECT_EQ(name, ToString(faults[0]));
            }
        } else {
            // The message is built only if the check fails, so front() is not called on an empty
            // list.
            EXPECT_TRUE(named.empty()) << named.front();
        }
        // The SDK goes first and `heard` is cleared after it, so nothing notified during its
        // destruction reaches the next case.
        sdk.reset();
        heard.clear();
    }
}

TEST_F(SimMediationSdkFaultsTest, FaultsActOnTheOccasionsTheyPickAndTheSeedDecidesTheChances) {
    // The second load of the unit finds no ad, the others fill.
    Inject("interstitial:no-fill@2");
    auto sdk = MakeInitialized();
    std::string outcomes;
    for (int i = 0; i < 4; ++i) {
        heard.clear();
        LoadAndWait(*sdk, AdFormat::Interstitial, "unit");
        // `heard` was emptied before the load, so entry 0 is this load's answer; at() throws if
        // none came.
        outcomes += heard.at(0).what == "Loaded Interstitial" ? 'L' : 'F';
    }
    EXPECT_EQ(outcomes, "LFLL");
    // Ends this SDK before the next ones are made, so that it cannot add records to the runs
    // compared below.
    sdk.reset();

    // Chances: the same seed gives the same run, record for record.
    faults.clear();
    // Added by hand because Inject would replace each fault by the next, and all four are needed
    // together.
    for (const char* text : {"interstitial:no-fill@40%", "interstitial:late=3@50%",
                             "interstitial:duplicate@50%", "interstitial:worker-thread@30%"}) {
        Fault fault;
        ASSERT_EQ(platform::sim::ParseFault(text, fault), "");
        faults.push_back(fault);
    }
    const auto run = [&](std::uint64_t seed) {
        // Each run notes its own start in the shared file, so the three runs can be cut apart and
        // compared.
        const std::size_t from = Records().size();
        auto faulty = MakeInitialized(seed);
        for (int i = 0; i < 20; ++i) {
            LoadAndWait(*faulty, AdFormat::Interstitial, "unit");
            // Gives a load held back by `late=3` its three extra seconds to arrive before
            // readiness is asked.
            RunFor(3.0);
            // A round whose load found no ad has nothing to show and goes straight on to the next
            // load.
            if (faulty->IsInterstitialReady("unit")) {
                Show(*faulty, AdFormat::Interstitial, "unit");
                RunFor(4.5);
            }
        }
        return RecordsSince(from);
    };
    const std::vector<ordered_json> first = run(5);
    // Two SDKs with seed 5 must agree in every record. Seed 6 must differ, or the seed would have
    // no influence on the chances.
    EXPECT_EQ(run(5), first);
    EXPECT_NE(run(6), first);
    std::set<std::string> acted;
    for (const ordered_json& record : first) {
        if (record.contains("fault")) {
            acted.insert(record["fault"].get<std::string>());
        }
    }
    EXPECT_EQ(acted.size(), 4u) << "every fault acted at least once in 20 rounds";
}

// Named for the thread-sanitiser run, which picks the concurrent tests.
class SimMediationSdkFaultsConcurrent : public SimMediationSdkFaultsTest {};

TEST_F(SimMediationSdkFaultsConcurrent, NotificationsRaisedOnAWorkerAreHandledOnTheMainThread) {
    // The test body drives the main loop itself, so its own thread is the main thread.
    const std::thread::id mainThread = std::this_thread::get_id();
    Inject("interstitial:worker-thread");
    auto sdk = MakeInitialized();
    LoadAndWait(*sdk, AdFormat::Interstitial, "unit");
    Show(*sdk, AdFormat::Interstitial, "unit");
    RunFor(4.5);
    EXPECT_EQ(Said(),
              (std::vector<std::string>{"Loaded Interstitial", "Displayed Interstitial",
                                        "RevenuePaid Interstitial", "Hidden Interstitial"}));
    for (const Heard& h : heard) {
        // Raised on a worker, but the handlers must still run on the main thread.
        EXPECT_EQ(h.thread, mainThread) << h.what;
    }
    // Each was raised off the main thread and handed over: its fault record comes first, then
    // the notification, delivered on the main loop, says where it was raised.
    int raised = 0;
    int delivered = 0;
    for (const ordered_json& record : Records()) {
        // Tested first because a record that names a fault can also carry a `notification`, as the
        // off-main test shows; it must not be counted as delivered.
        if (record.contains("fault")) {
            EXPECT_EQ(record["fault"], "interstitial:worker-thread");
            ++raised;
        } else if (record.contains("notification") &&
                   record.value("format", "") == "Interstitial") {
            // value() supplies false when the member is missing, so a notification raised on the
            // main thread fails the check instead of throwing.
            EXPECT_EQ(record.value("raisedOnWorker", false), true) << record.dump();
            ++delivered;
        }
    }
    // One notification from the load and three from the show: displayed, revenue paid and hidden.
    EXPECT_EQ(raised, 4);
    EXPECT_EQ(delivered, 4);
}

}  // namespace

namespace {

// Differs from the worker-thread fault in where the handler runs: here it is called on the worker
// itself, not passed to the main loop.
TEST_F(SimMediationSdkFaultsConcurrent, AnOffMainNotificationIsHandledOnAWorkerWhileTheMainWaits) {
    const std::thread::id mainThread = std::this_thread::get_id();
    Inject("interstitial:off-main@2");
    // `@2` counts the notifications of the format across load and show: Loaded is the first and
    // Displayed the second.
    auto sdk = MakeInitialized();
    LoadAndWait(*sdk, AdFormat::Interstitial, "unit");
    Show(*sdk, AdFormat::Interstitial, "unit");
    RunFor(4.5);
    // In the same order as without the fault: the main thread waited for the worker.
    EXPECT_EQ(Said(),
              (std::vector<std::string>{"Loaded Interstitial", "Displayed Interstitial",
                                        "RevenuePaid Interstitial", "Hidden Interstitial"}));
    std::vector<bool> onMain;
    for (const Heard& h : heard) {
        onMain.push_back(h.thread == mainThread);
    }
    // In the order heard: just the second, Displayed, was handled away from the main thread.
    EXPECT_EQ(onMain, (std::vector<bool>{true, false, true, true}));
    int acted = 0;
    for (const ordered_json& record : Records()) {
        if (record.contains("fault")) {
            EXPECT_EQ(record["fault"], "interstitial:off-main@2");
            // The fault record names the notification it acted on, which ties the odd thread above
            // to this fault.
            EXPECT_EQ(record["notification"], "Displayed");
            ++acted;
        }
        EXPECT_FALSE(record.contains("raisedOnWorker")) << "never handed to the main loop";
    }
    EXPECT_EQ(acted, 1);
}

}  // namespace
