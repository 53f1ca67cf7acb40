// What every ad format does the same way with the SDK's reports, one table over the formats:
// load retries with back-off, the analysis and revenue events, and the tear-down. Each row
// carries the format's own outcome where the formats differ: app-open's back-off never starts
// over, the banner views send their analysis event per load, app-open's and the MREC view's
// handlers stay attached for the run.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ads/AdFormatsFixture.h"

namespace {

using namespace testing_support::ad_formats;

// --- Load retries -----------------------------------------------------------------------------

struct RetryStep {
    /// The retry's load comes so many seconds after the last failure.
    double wait;
    /// Its load succeeds before the next one fails.
    bool thenSucceeds;
    /// The retry count after the next failure.
    std::int32_t attempt;
};

struct RetryCase {
    const Format& f;
    std::string failedLine;
    /// After the failure of the first load.
    std::vector<RetryStep> steps;
    /// A success sets the count back to 0.
    bool successStartsOver;
    /// The wait before the load that ends the case.
    double lastWait;
};

TEST_F(FormatsTest, FailedLoadsRetryWithBackOff) {
    // Each retry's load fails again: 2, 4, 8, 16, 32, 64 and then 64 seconds apart.
    const std::vector<RetryStep> thenASuccess = {
        {2.0, false, 2},  {4.0, false, 3},  {8.0, false, 4},  {16.0, false, 5},
        {32.0, false, 6}, {64.0, false, 7}, {64.0, false, 8}, {64.0, true, 1}};
    // Successes in between do not bring the wait back down.
    const std::vector<RetryStep> successesBetween = {
        {2.0, false, 2},  {4.0, true, 3},  {8.0, false, 4},  {16.0, true, 5},
        {32.0, false, 6}, {64.0, true, 7}, {64.0, false, 8}, {64.0, true, 9}};
    const RetryCase cases[] = {
        {kInterstitial,
         "-------- Interstitial failed to load with error code: NetworkTimeout --------",
         thenASuccess, true, 2.0},
        {kRewarded, "-------- Rewarded ad failed to load with error code: NetworkTimeout --------",
         thenASuccess, true, 2.0},
        {kBanner, "-------- Banner ad failed to load with error code: NetworkTimeout --------",
         thenASuccess, true, 2.0},
        // App-open's back-off runs over the whole run without starting over.
        {kAppOpen, "=============> Load Failed App Open Ads <===============", successesBetween,
         false, 64.0},
    };
    for (const RetryCase& k : cases) {
        SCOPED_TRACE(k.f.name);
        Fresh();
        AdController& c = Initialised(k.f);
        log_.Clear();
        LoadFails(k.f, MediationErrorCode::NetworkTimeout);
        EXPECT_EQ(log_.Texts(), std::vector<std::string>{k.failedLine});
        EXPECT_FALSE(k.f.inFlight(c));
        if (k.f.watchdog) {
            EXPECT_FALSE(c.IsInvoking(k.f.watchdog));
        }
        if (k.f.format == AdFormat::Banner) {
            EXPECT_FALSE(AdControllerProbe::BannerShowing(c));
        }
        for (const RetryStep& s : k.steps) {
            SCOPED_TRACE(s.wait);
            EXPECT_EQ(LoadsWithin(k.f, s.wait - 0.1), 0);
            EXPECT_EQ(LoadsWithin(k.f, 0.2), 1);
            if (s.thenSucceeds) {
                const std::int32_t before = k.f.retryAttempt(c);
                LoadSucceeds(k.f);
                EXPECT_EQ(k.f.retryAttempt(c), k.successStartsOver ? 0 : before);
            }
            LoadFails(k.f);
            EXPECT_EQ(k.f.retryAttempt(c), s.attempt);
        }
        EXPECT_EQ(LoadsWithin(k.f, k.lastWait - 0.1), 0);
        EXPECT_EQ(LoadsWithin(k.f, 0.2), 1);
        Drop(c);
    }
}

TEST_F(FormatsTest, TheLayerStateTellsWhenTheScheduledRetryLoadsAfterAFailure) {
    for (const Format* f : {&kInterstitial, &kRewarded, &kBanner, &kAppOpen}) {
        SCOPED_TRACE(f->name);
        Fresh();
        AdController& c = Initialised(*f);
        EXPECT_EQ(c.LayerState().of(f->format).retryDue, std::nullopt) << "no failure yet";
        // The second failure in a row waits 4 s: the figure follows the back-off.
        for (const double wait : {2.0, 4.0}) {
            SCOPED_TRACE(wait);
            LoadFails(*f);
            const ads::AdLayerState failed = c.LayerState();
            ASSERT_TRUE(failed.of(f->format).retryDue.has_value());
            const double due = *failed.of(f->format).retryDue;
            const int before = Loads(*f);
            EXPECT_DOUBLE_EQ(due, failed.gameSeconds + wait);
            // The retry's load goes out in the first frame at or after that time, not before.
            while (engine().time().time() + 0.05 < due) {
                RunFor(0.05, 0.05);
            }
            EXPECT_EQ(Loads(*f), before) << "not before " << due;
            EXPECT_EQ(c.LayerState().of(f->format).retryDue, due);
            EXPECT_EQ(LoadsWithin(*f, 0.1), 1);
            EXPECT_EQ(c.LayerState().of(f->format).retryDue, std::nullopt) << "it has run";
        }
        Drop(c);
    }
}

TEST_F(FormatsTest, TheMrecViewSchedulesNoRetryOfOurs) {
    AdController& c = Initialised(kMRec);
    LoadFails(kMRec);
    EXPECT_EQ(c.LayerState().of(AdFormat::MRec).retryAttempt, 1);
    EXPECT_EQ(c.LayerState().of(AdFormat::MRec).retryDue, std::nullopt);
}

// --- Analytics and revenue --------------------------------------------------------------------

struct AnalysisCase {
    const Format& f;
    /// The value of the Ads_Analysis events sent.
    const char* value;
    /// Events sent over two requests, a close, a refused request and two loads: the full-screen
    /// formats send one per show, the banner views one per load.
    std::size_t events;
};

TEST_F(FormatsTest, EachShowOrViewLoadSendsTheAnalysisEvent) {
    const AnalysisCase cases[] = {
        {kInterstitial, "ad_interstitial", 1},
        {kRewarded, "ad_rewarded", 1},
        {kAppOpen, "ad_app_open_max", 1},
        {kBanner, "ad_banner", 2},
        {kMRec, "ad_native", 2},
    };
    for (const AnalysisCase& k : cases) {
        SCOPED_TRACE(k.f.name);
        Fresh();
        AdController& c = Loaded(k.f);
        AttachAnalyticsManager(c, analytics::QZAnalysisManager::AnalyticsType::ENGINE);
        // The fakes keep the events of the cases before.
        const std::size_t before = engineAnalytics.Events().size();

        // A request while the ad is up, one after it closed with none ready, and loads.
        k.f.request(*this, c);
        k.f.request(*this, c);
        k.f.close(*this, c);
        k.f.request(*this, c);
        LoadSucceeds(k.f);
        LoadSucceeds(k.f);

        ASSERT_EQ(engineAnalytics.Events().size() - before, k.events);
        for (std::size_t i = before; i < engineAnalytics.Events().size(); ++i) {
            const auto& event = engineAnalytics.Events()[i];
            EXPECT_EQ(event.name, "Ads_Analysis");
            ASSERT_EQ(event.data.size(), 1u);
            EXPECT_EQ(event.data.begin()->second, platform::EngineEventValue(std::string(k.value)));
        }
        Drop(c);
    }
}

struct RevenueCase {
    const Format& f;
    const char* line;
    /// The payment marks a full-screen ad shown (for the app-open ad after it); none: not
    /// followed here.
    std::optional<bool> marksAdShown;
};

TEST_F(FormatsTest, RevenueReachesTheAnalyticsManager) {
    const RevenueCase cases[] = {
        {kInterstitial, "-------- Interstitial revenue paid --------", true},
        {kRewarded, "-------- Rewarded ad revenue paid --------", true},
        {kAppOpen, "=============> App Open Ads Renevue Paid <===============", std::nullopt},
        {kBanner, "-------- Banner ad revenue paid --------", std::nullopt},
        {kMRec, "-------- MRec ad revenue paid --------", std::nullopt},
    };
    for (const RevenueCase& k : cases) {
        SCOPED_TRACE(k.f.name);
        Fresh();
        AdController& c = Loaded(k.f);
        AttachAnalyticsManager(c, analytics::QZAnalysisManager::AnalyticsType::FIREBASE);
        log_.Clear();
        AdConstants::IsAdWasShowing = false;
        // The fake keeps the events of the cases before.
        std::vector<std::string> names = analytics.EventNames();
        names.push_back("ad_impression");

        platform::AdInfo info;
        info.networkName = std::string("Network-") + k.f.name;
        info.revenue = 0.02;
        mediation.FireRevenuePaid(k.f.format, k.f.unit, info);
        ASSERT_FALSE(log_.Texts().empty());
        EXPECT_EQ(log_.Texts().front(), k.line);
        if (k.marksAdShown) {
            EXPECT_EQ(AdConstants::IsAdWasShowing, *k.marksAdShown);
        }
        ASSERT_EQ(analytics.EventNames(), names);
        EXPECT_EQ(analytics.Events().back().parameters[1].value,
                  platform::AnalyticsValue(info.networkName));
        Drop(c);
    }
}

// --- Tear-down --------------------------------------------------------------------------------

struct TearDownCase {
    const Format& f;
    int handlers;
    /// Detaches the handlers of a live controller; none: the format has no way to.
    void (*detach)(AdController&);
    /// Every report the SDK can give the format.
    void (*report)(FormatsTest&);
    /// Handlers still attached after the controller's tear-down.
    int handlersLeft;
};

TEST_F(FormatsTest, TearDownDetachesTheHandlersOfTheFormatsThatHaveThem) {
    const TearDownCase cases[] = {
        {kInterstitial, 5, AdControllerProbe::unregisterInterstitialEvents,
         [](FormatsTest& t) {
             t.LoadSucceeds(kInterstitial);
             t.LoadFails(kInterstitial);
             t.Close(kInterstitial);
         },
         0},
        {kRewarded, 8, AdControllerProbe::unregisterRewardedEvents,
         [](FormatsTest& t) {
             t.LoadSucceeds(kRewarded);
             t.Reward();
             t.Close(kRewarded);
         },
         0},
        {kBanner, 4, AdControllerProbe::unregisterBannerEvents,
         [](FormatsTest& t) {
             t.LoadSucceeds(kBanner);
             t.LoadFails(kBanner);
         },
         0},
        // App-open's and the MREC view's handlers stay attached for the run; once the
        // controller is gone they do nothing.
        {kAppOpen, 5, nullptr,
         [](FormatsTest& t) {
             t.LoadSucceeds(kAppOpen);
             t.LoadFails(kAppOpen);
             t.Close(kAppOpen);
         },
         5},
        {kMRec, 4, nullptr,
         [](FormatsTest& t) {
             t.LoadSucceeds(kMRec);
             t.LoadFails(kMRec);
         },
         4},
    };
    for (const TearDownCase& k : cases) {
        SCOPED_TRACE(k.f.name);
        if (k.detach) {
            Fresh();
            AdController& c = Loaded(k.f);
            EXPECT_EQ(mediation.TotalSubscriberCount(k.f.format), k.handlers);
            k.detach(c);
            EXPECT_EQ(mediation.TotalSubscriberCount(k.f.format), 0);
            listener.calls.clear();
            k.report(*this);
            EXPECT_TRUE(log_.Texts().empty());
            EXPECT_TRUE(listener.calls.empty());
            Drop(c);
        }
        Fresh();
        AdController& c = Loaded(k.f);
        EXPECT_EQ(mediation.TotalSubscriberCount(k.f.format), k.handlers);
        Drop(c);
        EXPECT_EQ(mediation.TotalSubscriberCount(k.f.format), k.handlersLeft);
        listener.calls.clear();
        log_.Clear();
        k.report(*this);
        EXPECT_TRUE(log_.Texts().empty());
        EXPECT_TRUE(listener.calls.empty());
    }
}

}  // namespace
