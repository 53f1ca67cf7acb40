/*
 * Plays scripted ad notifications from a fake mediation SDK into app::AdFigures and compares the
 * text it reports at the end. Each step moves a virtual clock forward and then fires one
 * notification, so the figures see exact times without real waiting. The expected text is one line
 * per ad format in a fixed order, followed by one on the gaps between full-screen ads. A second
 * test destroys the figures while the SDK lives on and checks that their subscriptions went with
 * them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AdFigures.h"
#include "engine/Clock.h"
#include "support/FakeMediationSdk.h"

namespace {

using platform::AdFormat;
using platform::AdInfo;
using platform::MediationError;
using platform::MediationErrorCode;

// Sets revenue alone; the amounts of one format add up, so 0.0001 and 0.0002 on the banner print
// as $0.000300.
AdInfo Paid(double revenue) {
    AdInfo info;
    info.revenue = revenue;
    return info;
}

// Gives the notifications of one show a common id: 7 displayed twice and hidden three times makes
// one show and one close, and 8 then counts as a new show.
AdInfo Show(std::uint64_t id) {
    AdInfo info;
    info.showId = id;
    return info;
}

TEST(AdFiguresTest, ScriptedNotificationsGiveTheLinesOfTheRunsEnd) {
    struct Step {
        /// Seconds on the clock before the notification.
        double advance;
        std::function<void(fakes::FakeMediationSdk&)> notify;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> expected;
    };
    const MediationError noFill{MediationErrorCode::NoFill, "none"};
    // A gap needs two full-screen starts, so no show or a single one ends in this line. Banner
    // shows do not count towards it: the refresh case has two and still expects it.
    const std::string none = "ads: between full-screen ads: none (fewer than two were shown)";
    // A format that heard nothing still has its line, all zeros, so each case has to list all five
    // formats.
    auto zero = [](const char* format) {
        return std::string("ads: ") + format +
               " requests 0, fills 0, shows 0, closes 0, rewards 0, revenue $0.000000";
    };
    // Requests are counted from their answers, as no step announces a request: one failed and one
    // successful load make requests 2, fills 1. For a full-screen ad the displayed notification is
    // the show and the payment adds revenue only; for a banner the payment itself is the show.
    const Case cases[] = {
        {"nothing happened",
         {},
         {zero("Banner"), zero("MRec"), zero("Interstitial"), zero("Rewarded"), zero("AppOpen"),
          none}},
        {"an interstitial's whole life after a failed load",
         {{0, [&](auto& s) { s.FireLoadFailed(AdFormat::Interstitial, "i", noFill); }},
          {1, [](auto& s) { s.FireLoaded(AdFormat::Interstitial, "i"); }},
          {2, [](auto& s) { s.FireDisplayed(AdFormat::Interstitial, "i"); }},
          {0, [](auto& s) { s.FireRevenuePaid(AdFormat::Interstitial, "i", Paid(0.002)); }},
          {5, [](auto& s) { s.FireHidden(AdFormat::Interstitial, "i"); }}},
         {zero("Banner"), zero("MRec"),
          "ads: Interstitial requests 2, fills 1, shows 1, closes 1, rewards 0, revenue $0.002000",
          zero("Rewarded"), zero("AppOpen"), none}},
        {"a view's refreshes: each paid ad is a show, clicks count nothing",
         {{0, [](auto& s) { s.FireLoaded(AdFormat::Banner, "b"); }},
          {0, [](auto& s) { s.FireRevenuePaid(AdFormat::Banner, "b", Paid(0.0001)); }},
          {0, [](auto& s) { s.FireClicked(AdFormat::Banner, "b"); }},
          {30, [](auto& s) { s.FireLoaded(AdFormat::Banner, "b"); }},
          {0, [](auto& s) { s.FireRevenuePaid(AdFormat::Banner, "b", Paid(0.0002)); }},
          {30, [&](auto& s) { s.FireLoadFailed(AdFormat::MRec, "m", noFill); }}},
         {"ads: Banner requests 2, fills 2, shows 2, closes 0, rewards 0, revenue $0.000300",
          "ads: MRec requests 1, fills 0, shows 0, closes 0, rewards 0, revenue $0.000000",
          zero("Interstitial"), zero("Rewarded"), zero("AppOpen"), none}},
        {"gaps between full-screen ads of any format, from start to start",
         {{10, [](auto& s) { s.FireDisplayed(AdFormat::AppOpen, "a"); }},
          {4, [](auto& s) { s.FireHidden(AdFormat::AppOpen, "a"); }},
          {26, [](auto& s) { s.FireDisplayed(AdFormat::Interstitial, "i"); }},
          {60, [](auto& s) { s.FireDisplayed(AdFormat::Rewarded, "r"); }},
          {0, [](auto& s) { s.FireRewardReceived("r"); }},
          {5, [](auto& s) { s.FireHidden(AdFormat::Rewarded, "r"); }},
          {15, [](auto& s) { s.FireDisplayed(AdFormat::Interstitial, "i"); }}},
         {zero("Banner"), zero("MRec"),
          "ads: Interstitial requests 0, fills 0, shows 2, closes 0, rewards 0, revenue $0.000000",
          "ads: Rewarded requests 0, fills 0, shows 1, closes 1, rewards 1, revenue $0.000000",
          "ads: AppOpen requests 0, fills 0, shows 1, closes 1, rewards 0, revenue $0.000000",
          // Gaps 30, 60, 20: the median of an odd count is the middle one.
          "ads: between full-screen ads: min 20.00 s, median 30.00 s over 3 gaps"}},
        {"a show heard twice, or again after its end, counts once and makes no gap",
         {{0, [](auto& s) { s.FireDisplayed(AdFormat::Interstitial, "i", Show(7)); }},
          {0, [](auto& s) { s.FireDisplayed(AdFormat::Interstitial, "i", Show(7)); }},
          {5, [](auto& s) { s.FireHidden(AdFormat::Interstitial, "i", Show(7)); }},
          {0, [](auto& s) { s.FireHidden(AdFormat::Interstitial, "i", Show(7)); }},
          {2, [](auto& s) { s.FireHidden(AdFormat::Interstitial, "i", Show(7)); }},
          {33, [](auto& s) { s.FireDisplayed(AdFormat::Interstitial, "i", Show(8)); }},
          {5, [](auto& s) { s.FireHidden(AdFormat::Interstitial, "i", Show(8)); }}},
         {zero("Banner"), zero("MRec"),
          "ads: Interstitial requests 0, fills 0, shows 2, closes 2, rewards 0, revenue $0.000000",
          zero("Rewarded"), zero("AppOpen"),
          "ads: between full-screen ads: min 40.00 s, median 40.00 s over 1 gaps"}},
        {"the median of an even count is the mean of the middle two",
         {{0, [](auto& s) { s.FireDisplayed(AdFormat::Interstitial, "i"); }},
          {40, [](auto& s) { s.FireDisplayed(AdFormat::Interstitial, "i"); }},
          {31, [](auto& s) { s.FireDisplayed(AdFormat::Interstitial, "i"); }}},
         {zero("Banner"), zero("MRec"),
          "ads: Interstitial requests 0, fills 0, shows 3, closes 0, rewards 0, revenue $0.000000",
          zero("Rewarded"), zero("AppOpen"),
          "ads: between full-screen ads: min 31.00 s, median 35.50 s over 2 gaps"}},
    };
    // Gaps run from start to start, whatever closes lie between. In the mixed case ads start at
    // 10, 40, 100 and 120 s, which gives 30, 60 and 20. In the repeated-show case id 7 starts at 0
    // and id 8 at 5 + 2 + 33 = 40, one gap of 40. Starts at 0, 40 and 71 give 40 and 31, so the
    // median is 35.50.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::FakeMediationSdk sdk;
        engine::VirtualClock clock;
        // Declared last so that it is destroyed first, while the SDK it subscribed to still
        // exists.
        app::AdFigures figures(sdk, clock);
        for (const Step& step : c.steps) {
            clock.Advance(step.advance);
            step.notify(sdk);
        }
        EXPECT_EQ(figures.Lines(), c.expected);
    }
}

TEST(AdFiguresTest, LeavesNoSubscriptionBehind) {
    fakes::FakeMediationSdk sdk;
    engine::VirtualClock clock;
    {
        app::AdFigures figures(sdk, clock);
        EXPECT_GT(sdk.TotalSubscriberCount(AdFormat::Interstitial), 0);
        EXPECT_EQ(sdk.RewardReceivedSubscriberCount(), 1);
    }
    // Covers the formats not asked about above, so a subscription left on one of them is reported
    // by name.
    for (AdFormat format : {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial,
                            AdFormat::Rewarded, AdFormat::AppOpen}) {
        EXPECT_EQ(sdk.TotalSubscriberCount(format), 0) << platform::ToString(format);
    }
    EXPECT_EQ(sdk.RewardReceivedSubscriberCount(), 0);
    // A notification after the figures are gone reaches nothing.
    sdk.FireDisplayed(AdFormat::Interstitial, "i");
}

}  // namespace
