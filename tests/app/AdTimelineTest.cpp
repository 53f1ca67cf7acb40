/*
 * Tests a log of ad calls, notifications and decisions, and the recorder that fills it from its
 * place between a caller and a mediation backend. The first two tests add entries by hand, one of
 * them from a worker thread, and check numbering, the size limit, the filters and the printed
 * line. The last test joins fake backend, recorder, timeline and watch: a fired event goes from
 * the backend through the recorder to the watch and the subscribers, while a call goes through the
 * recorder to the backend and leaves a line in the timeline.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/AdTimeline.h"
#include "app/RecordingMediationSdk.h"
#include "support/EngineFixture.h"
#include "support/FakeMediationSdk.h"

namespace {

using app::AdTimeline;
using app::AdTimelineEntry;
using platform::AdFormat;
using platform::AdInfoEvent;
using Kind = AdTimelineEntry::Kind;

class AdTimelineTest : public testing_support::EngineFixture {
  protected:
    AdTimeline timeline{engine().time()};
};

// The 510 calls and one decision make 511 entries, so the oldest 11 drop out and numbers 12 to 511
// remain. Numbers keep counting up and are not reused when entries are dropped.
TEST_F(AdTimelineTest, KeepsTheLastFiveHundredEntriesInOrderAndFiltersByFormat) {
    Frames(3);
    for (int i = 1; i <= 510; ++i) {
        const AdFormat format = i % 2 == 0 ? AdFormat::Interstitial : AdFormat::Rewarded;
        timeline.Add(Kind::Call, format, "call " + std::to_string(i));
    }
    // A decision appended from outside, as the layer's decision log does.
    timeline.Add(timeline.Make(Kind::Decision, AdFormat::Interstitial, "refused: paced"));
    const std::vector<AdTimelineEntry> all = timeline.Entries();
    ASSERT_EQ(all.size(), AdTimeline::kCapacity);
    EXPECT_EQ(all.front().seq, 12u);
    EXPECT_EQ(all.front().text, "call 12");
    EXPECT_EQ(all.back().seq, 511u);
    // Three frames of 1/60 s give the 0.05 s.
    EXPECT_EQ(all.back().Line(),
              "#511 frame 3, game 0.05 s, real 0.05 s, main, decision Interstitial: refused: "
              "paced");
    const std::vector<AdTimelineEntry> rewarded = timeline.Entries(AdFormat::Rewarded);
    // Rewarded calls have odd numbers, and those still held run from 13 to 509: (509 - 13) / 2 + 1
    // = 249. Entry 511 is odd too, but it is the Interstitial decision.
    ASSERT_EQ(rewarded.size(), 249u);
    for (const AdTimelineEntry& entry : rewarded) {
        EXPECT_EQ(entry.format, AdFormat::Rewarded);
    }
    // Both ends of a range count: 100, 101 and 102.
    EXPECT_EQ(timeline.Range(100, 102).size(), 3u);
    EXPECT_TRUE(timeline.Range(1, 11).empty());
}

TEST_F(AdTimelineTest, AnEntryOfAWorkerThreadCarriesTheMainThreadsLastFrame) {
    Frames(5);
    timeline.Add(Kind::Call, std::nullopt, "InitializeSdk");
    // The engine goes on to frame 10 without a new entry, so the timeline has last seen the main
    // thread at frame 5. The worker's entry takes that remembered frame and its times, not the
    // engine's present ones.
    Frames(5);
    std::thread worker(
        [this] { timeline.Add(Kind::Notification, std::nullopt, "SdkInitialized"); });
    worker.join();
    const std::vector<AdTimelineEntry> all = timeline.Entries();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_FALSE(all[1].mainThread);
    EXPECT_EQ(all[1].frame, 5);
    // The first 45 characters end right after "worker,", which leaves kind and text out of the
    // comparison.
    EXPECT_EQ(all[1].Line().substr(0, 45), "#2 frame 5, game 0.08 s, real 0.08 s, worker,");
}

/// Tells the order in which the recorder and the subscribers hear a notification.
class OrderWatch : public app::MediationWatch {
  public:
    void Notified(const app::SdkNotification& n) override { order->push_back("before " + n.text); }
    void Handled(const app::SdkNotification& n) override { order->push_back("after " + n.text); }
    // Both methods write through this pointer, so it must be set before the first notification.
    std::vector<std::string>* order = nullptr;
};

TEST_F(AdTimelineTest, TheRecorderPassesEverySubscriptionOnOneForOneAndHearsEachNotificationOnce) {
    fakes::FakeMediationSdk backend;
    std::vector<std::string> order;
    OrderWatch watch;
    watch.order = &order;
    app::RecordingMediationSdk recorder(backend, timeline, &watch);
    auto handler = [&order](const char* name) {
        return platform::AdInfoHandler::Lambda(
            [&order, name](const std::string&, const platform::AdInfo&) { order.push_back(name); });
    };
    // Both handlers are kept in variables because the same ones are needed again to unsubscribe.
    const platform::AdInfoHandler first = handler("first");
    const platform::AdInfoHandler second = handler("second");
    recorder.SubscribeAdInfoEvent(AdFormat::Interstitial, AdInfoEvent::Hidden, first);
    recorder.SubscribeAdInfoEvent(AdFormat::Interstitial, AdInfoEvent::Hidden, second);
    EXPECT_EQ(backend.SubscriberCount(AdFormat::Interstitial, AdInfoEvent::Hidden), 2);

    platform::AdInfo info;
    info.showId = 4;
    backend.FireHidden(AdFormat::Interstitial, "unit", info);
    // With two subscriptions the watch still hears one "before" and one "after", placed around
    // both handlers.
    EXPECT_EQ(order, (std::vector<std::string>{"before Hidden show 4", "first", "second",
                                               "after Hidden show 4"}));

    recorder.UnsubscribeAdInfoEvent(AdFormat::Interstitial, AdInfoEvent::Hidden, first);
    EXPECT_EQ(backend.SubscriberCount(AdFormat::Interstitial, AdInfoEvent::Hidden), 1);
    order.clear();
    backend.FireHidden(AdFormat::Interstitial, "unit", info);
    EXPECT_EQ(order,
              (std::vector<std::string>{"before Hidden show 4", "second", "after Hidden show 4"}));
    recorder.UnsubscribeAdInfoEvent(AdFormat::Interstitial, AdInfoEvent::Hidden, second);
    EXPECT_EQ(backend.SubscriberCount(AdFormat::Interstitial, AdInfoEvent::Hidden), 0);

    // The calls reach the backend with their arguments; the timeline never names the SDK key
    // or an ad unit.
    recorder.SetSdkKey("secret-key");
    recorder.LoadInterstitial("unit-id-123");
    recorder.ShowInterstitial("unit-id-123", "LevelComplete", std::nullopt);
    EXPECT_EQ(backend.calls.Count("LoadInterstitial"), 1);
    std::string text;
    for (const AdTimelineEntry& entry : timeline.Entries()) {
        text += entry.Line() + "\n";
    }
    EXPECT_EQ(text.find("secret-key"), std::string::npos) << text;
    EXPECT_EQ(text.find("unit-id-123"), std::string::npos) << text;
    EXPECT_NE(text.find("call Interstitial: ShowInterstitial placement LevelComplete"),
              std::string::npos)
        << text;
    // The entry says that a key was given, in place of the key itself.
    EXPECT_NE(text.find("SetSdkKey (given)"), std::string::npos) << text;
}

}  // namespace
