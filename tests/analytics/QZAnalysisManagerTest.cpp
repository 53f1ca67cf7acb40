/*
 * Drives a QZAnalysisManager through its start-up and then through its event methods, checking
 * what reaches the fake services and the log. Start-up takes two steps: one frame grants consent
 * and asks for a dependency check, then the test answers that check by hand and runs another
 * frame, which settles sendAnalytics and notifies the listeners. Until sendAnalytics is true the
 * event methods drop what they are given. From then on analyticsType picks the route for ad
 * events, while named events ignore it. Tests that count after start-up clear the records first or
 * count from an offset.
 */
#include "analytics/QZAnalysisManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "support/SystemFixture.h"

namespace {

using analytics::QZAnalysisManager;
using AdType = ads::AdController::AdType;
using BannerAdTypes = ads::AdController::BannerAdTypes;
using AnalyticsType = QZAnalysisManager::AnalyticsType;

// The tests compare whole log lines with these texts, so changing a single character of the
// manager's messages, arrows included, makes them fail.
constexpr const char* kChecking = "Checking Dependencies";
constexpr const char* kSuccess =
    "=================> Firebase Initialized Successfully =================>";
constexpr const char* kFailure =
    "=================> Firebase Initialization Failed =================>";

/// Counts the end notification of the start-up sequence.
class InitListener : public engine::Component {
  public:
    void OnInitialized() { ++calls; }
    int calls = 0;
};

// The revenue has digits that rounding to three decimals would lose, so the expected
// "value=0.00125" further down shows that it is passed on in full.
platform::AdInfo Impression() {
    platform::AdInfo info;
    info.adUnitIdentifier = "unit-7";
    info.format = "INTER";
    info.networkName = "NetworkA";
    info.revenue = 0.00125;
    return info;
}

class QZAnalysisManagerTest : public testing_support::SystemFixture {
  protected:
    /// A manager on its own object, listened to by an InitListener; started by one frame.
    QZAnalysisManager& Create(AnalyticsType type = AnalyticsType::ENGINE) {
        // The listener is subscribed before the frame runs because start-up can end within that
        // same frame: when SetConsent throws, the notification comes without any dependency
        // answer, and a later subscriber would miss it.
        engine::GameObject& o = engine().CreateObject("Persistent");
        listener = &o.AddComponent<InitListener>();
        QZAnalysisManager& m = o.AddComponent<QZAnalysisManager>();
        m.analyticsType = type;
        m.OnFirebaseInitialized.AddListener(
            engine::Delegate<void()>::Bind<&InitListener::OnInitialized>(listener,
                                                                         listener->Life()));
        // Starts the manager and leaves the dependency check unanswered, so the result has
        // sendAnalytics false. A test that needs it sending uses CreateReady or answers the check
        // itself and runs one more frame.
        Frame();
        return m;
    }

    /// A started manager whose dependency check answered "available".
    QZAnalysisManager& CreateReady(AnalyticsType type) {
        QZAnalysisManager& m = Create(type);
        analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
        Frame();
        // Dropping the consent, check and success entries lets a test compare the full log with
        // just what its own calls cause.
        analytics.calls.Clear();
        log_.Clear();
        return m;
    }

    // Set by Create and owned by the manager's object, so it must not be used once that object is
    // destroyed. Tests that add the manager by hand leave it null.
    InitListener* listener = nullptr;
};

TEST_F(QZAnalysisManagerTest, StartGrantsConsentInOrderChecksDependenciesAndSwitchesOn) {
    QZAnalysisManager& m = Create();
    // With no answer yet, the first frame stops at the question: consent for all four purposes has
    // gone out ahead of the check, sendAnalytics is off and the listener has not been called.
    EXPECT_EQ(analytics.calls.Lines(),
              (std::vector<std::string>{"SetConsent(AdUserData=Granted, AnalyticsStorage=Granted, "
                                        "AdPersonalization=Granted, AdStorage=Granted)",
                                        "CheckAndFixDependencies()"}));
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{kChecking});
    EXPECT_FALSE(m.sendAnalytics);
    EXPECT_EQ(listener->calls, 0);

    analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
    Frame();
    // Nothing has been cleared since creation, so this is the whole start-up in order; crash
    // reporting is switched on before the app instance is obtained.
    EXPECT_EQ(
        analytics.calls.Ops(),
        (std::vector<std::string>{"SetConsent", "CheckAndFixDependencies",
                                  "SetCrashReportCollectionEnabled", "ObtainDefaultAppInstance"}));
    EXPECT_TRUE(analytics.CrashReportCollectionEnabled());
    EXPECT_TRUE(m.sendAnalytics);
    EXPECT_EQ(log_.Texts(), (std::vector<std::string>{kChecking, kSuccess}));
    EXPECT_EQ(listener->calls, 1);

    RunFor(2.0);
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(QZAnalysisManagerTest, FailedCheckStillSwitchesCrashReportsOnAndEndsTheStart) {
    // The five unavailable answers take the same path: crash reporting goes on as in the
    // successful case, the app instance is not obtained, and the listener is still told that the
    // start is over. The notification therefore means that the start has ended, and a subscriber
    // must read sendAnalytics to learn whether events will go out.
    for (platform::DependencyStatus status : {platform::DependencyStatus::UnavailableDisabled,
                                              platform::DependencyStatus::UnavailableInvalid,
                                              platform::DependencyStatus::UnavailableMissing,
                                              platform::DependencyStatus::UnavailableUpdateRequired,
                                              platform::DependencyStatus::UnavailableOther}) {
        SCOPED_TRACE(platform::ToString(status));
        ResetAllStatics();
        analytics.calls.Clear();
        log_.Clear();
        QZAnalysisManager& m = Create(AnalyticsType::FIREBASE);
        analytics.CompleteDependencyCheck(status);
        Frame();
        EXPECT_EQ(analytics.calls.LinesOf("SetCrashReportCollectionEnabled"),
                  std::vector<std::string>{"SetCrashReportCollectionEnabled(true)"});
        EXPECT_EQ(analytics.calls.Count("ObtainDefaultAppInstance"), 0);
        EXPECT_FALSE(m.sendAnalytics);
        EXPECT_EQ(log_.Texts(), (std::vector<std::string>{kChecking, kFailure}));
        EXPECT_EQ(listener->calls, 1);

        m.CustomEvent("Level_1_Completed");
        EXPECT_TRUE(analytics.Events().empty());
        // A manager that finds an earlier one in place destroys its own object, so this one is
        // removed before the next pass creates its own.
        engine().Destroy(m.gameObject());
        Frame();
    }
}

TEST_F(QZAnalysisManagerTest, BackendFailureDuringStartIsSwallowedAndStillEndsTheStart) {
    // The first call of the start-up throws, so no dependency check is requested and the single
    // frame in Create is enough to reach the notification. The exception text is not logged;
    // sendAnalytics staying false is the sign that something went wrong.
    analytics.calls.ThrowOn("SetConsent", "consent store unavailable");
    QZAnalysisManager& m = Create();
    EXPECT_EQ(analytics.calls.Ops(), std::vector<std::string>{"SetConsent"});
    EXPECT_TRUE(log_.Texts().empty());
    EXPECT_FALSE(m.sendAnalytics);
    EXPECT_EQ(listener->calls, 1);
}

TEST_F(QZAnalysisManagerTest, ListenerFailureEndsTheSequenceAsAnError) {
    engine::GameObject& o = engine().CreateObject("Persistent");
    QZAnalysisManager& m = o.AddComponent<QZAnalysisManager>();
    m.OnFirebaseInitialized.AddListener(
        engine::Delegate<void()>::Lambda([] { throw std::runtime_error("listener broke"); }));
    Frame();
    analytics.CompleteDependencyCheck(platform::DependencyStatus::Available);
    Frame();
    // sendAnalytics is already true when the listeners are called, so an exception from one of
    // them does not switch analytics off. It ends up as a single logged error.
    EXPECT_TRUE(m.sendAnalytics);
    ASSERT_EQ(log_.Errors().size(), 1u);
    EXPECT_NE(log_.Errors()[0].find("listener broke"), std::string::npos);
}

TEST_F(QZAnalysisManagerTest, EventsBeforeTheCheckCompletesSendAndLogNothing) {
    // NONE is the telling case: once started it logs "No analytics sent" for ad events, and here
    // even that line is absent, so sendAnalytics is tested before the type is considered.
    for (AnalyticsType type : {AnalyticsType::ENGINE, AnalyticsType::FIREBASE,
                               AnalyticsType::FACEBOOK, AnalyticsType::NONE}) {
        ResetAllStatics();
        QZAnalysisManager& m = Create(type);
        log_.Clear();
        analytics.calls.Clear();
        m.CustomEvent("Level_5_Completed");
        m.AdAnalysis(AdType::INTERSTITIAL);
        m.AdAnalysis(BannerAdTypes::BANNER);
        m.PaidAdAnalytics("Interstitial", Impression());
        EXPECT_TRUE(analytics.calls.Calls().empty());
        EXPECT_TRUE(engineAnalytics.Events().empty());
        EXPECT_TRUE(log_.Texts().empty());
        engine().Destroy(m.gameObject());
        Frame();
    }
}

// One row of the routing table. AdAnalysis reports to the engine's analytics and PaidAdAnalytics
// to the analytics service, and the two flags tell which of them gets through for the type.
struct RoutingCase {
    AnalyticsType type;
    bool adAnalysisSent;
    bool impressionSent;
    int noAnalyticsLines;
};

TEST_F(QZAnalysisManagerTest, AnalyticsTypeRoutesAdEventsAndNeverNamedEvents) {
    // ENGINE passes ad analysis but no impressions, and FIREBASE the reverse. FACEBOOK sends
    // neither and logs nothing about it, while NONE logs its line for both ad calls, hence the 2.
    const RoutingCase cases[] = {
        {AnalyticsType::ENGINE, true, false, 0},
        {AnalyticsType::FIREBASE, false, true, 0},
        {AnalyticsType::FACEBOOK, false, false, 0},
        {AnalyticsType::NONE, false, false, 2},
    };
    for (const RoutingCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        ResetAllStatics();
        QZAnalysisManager& m = CreateReady(c.type);
        // The loop does not clear the engine's events, so each pass counts from the size it found.
        const std::size_t engineBefore = engineAnalytics.Events().size();
        const std::size_t before = analytics.Events().size();

        m.AdAnalysis(AdType::REWARDED);
        m.PaidAdAnalytics("Rewarded", Impression());
        m.CustomEvent("Session_1_Minutes");

        EXPECT_EQ(engineAnalytics.Events().size() - engineBefore, c.adAnalysisSent ? 1u : 0u);
        const std::vector<std::string> all = analytics.EventNames();
        EXPECT_EQ(
            std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            c.impressionSent ? (std::vector<std::string>{"ad_impression", "Session_1_Minutes"})
                             : std::vector<std::string>{"Session_1_Minutes"});
        EXPECT_EQ(log_.Count("No analytics sent"), c.noAnalyticsLines);
        EXPECT_EQ(log_.Count("Session_1_Minutes"), 1);
        engine().Destroy(m.gameObject());
        Frame();
    }
}

TEST_F(QZAnalysisManagerTest, AdAnalysisSendsTheValueOfEachKindUnderTheAppVersion) {
    device.appVersion = "2.3.1";
    QZAnalysisManager& m = CreateReady(AnalyticsType::ENGINE);
    // The values cannot be derived from the enumerator names: NO_AD gives "ad_no_reward" and
    // INTERSTITIAL_LIMITED gives "ad_limited_interstitial".
    const std::pair<AdType, const char*> fullScreen[] = {
        {AdType::STATIC, "ad_static"},
        {AdType::INTERSTITIAL, "ad_interstitial"},
        {AdType::REWARDED, "ad_rewarded"},
        {AdType::REWARDED_INTERSTITIAL, "ad_rewarded_interstitial"},
        {AdType::NO_AD, "ad_no_reward"},
        {AdType::OPEN_AD, "ad_app_open"},
        {AdType::OPEN_AD_MAX, "ad_app_open_max"},
        {AdType::INTERSTITIAL_LIMITED, "ad_limited_interstitial"},
    };
    const std::pair<BannerAdTypes, const char*> views[] = {
        {BannerAdTypes::BANNER, "ad_banner"},
        {BannerAdTypes::ADAPTIVE, "ad_adaptive_banner"},
        {BannerAdTypes::NATIVE, "ad_native"},
    };
    std::vector<std::string> expected;
    for (const auto& [kind, value] : fullScreen) {
        m.AdAnalysis(kind);
        expected.push_back(value);
    }
    // The view kinds use the other overload but end in the same event, so eight full-screen values
    // and these three make eleven events in call order.
    for (const auto& [kind, value] : views) {
        m.AdAnalysis(kind);
        expected.push_back(value);
    }
    std::vector<std::string> sent;
    for (const auto& event : engineAnalytics.Events()) {
        EXPECT_EQ(event.name, "Ads_Analysis");
        // The size check has to be fatal, because the next lines dereference begin(). The app
        // version is the key of the single entry, so a new version starts a new key under the same
        // event name.
        ASSERT_EQ(event.data.size(), 1u);
        ASSERT_EQ(event.data.begin()->first, "2.3.1");
        sent.push_back(std::get<std::string>(event.data.begin()->second));
    }
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(QZAnalysisManagerTest, KindsWithoutAValueSendAndLogNothing) {
    for (AnalyticsType type : {AnalyticsType::ENGINE, AnalyticsType::NONE}) {
        ResetAllStatics();
        QZAnalysisManager& m = CreateReady(type);
        const std::size_t before = engineAnalytics.Events().size();
        // IDLE_NATIVE is a named kind without a value, and the casts give numbers that match none
        // of the kinds with one. NONE otherwise logs a line for ad events, so the empty log shows
        // that the missing value ends the call before routing.
        m.AdAnalysis(BannerAdTypes::IDLE_NATIVE);
        m.AdAnalysis(static_cast<AdType>(8));
        m.AdAnalysis(static_cast<AdType>(-1));
        m.AdAnalysis(static_cast<BannerAdTypes>(4));
        EXPECT_EQ(engineAnalytics.Events().size(), before);
        EXPECT_TRUE(log_.Texts().empty());
        engine().Destroy(m.gameObject());
        Frame();
    }
}

TEST_F(QZAnalysisManagerTest, ImpressionHasSixParametersInOrderWithADoubleValue) {
    QZAnalysisManager& m = CreateReady(AnalyticsType::FIREBASE);
    platform::AdInfo info = Impression();
    // The first argument appears in neither the parameters nor the log: both calls report
    // ad_format=INTER, taken from info.format, although they pass "Banner" and "Native".
    m.PaidAdAnalytics("Banner", info);
    // The same AdInfo is altered and sent again while the first event must still hold NetworkA, so
    // recorded parameters may not refer back to it.
    info.networkName = "OtherNet";
    info.revenue = 3.0;
    m.PaidAdAnalytics("Native", info);

    ASSERT_EQ(analytics.Events().size(), 2u);
    const auto& first = analytics.Events()[0];
    EXPECT_EQ(first.name, "ad_impression");
    const std::vector<platform::AnalyticsParameter> expected{
        {"ad_platform", std::string("AppLovin")},
        {"ad_source", std::string("NetworkA")},
        {"ad_unit_name", std::string("unit-7")},
        {"ad_format", std::string("INTER")},
        {"value", 0.00125},
        {"currency", std::string("USD")},
    };
    EXPECT_EQ(first.parameters, expected);
    const auto& second = analytics.Events()[1];
    ASSERT_EQ(second.parameters.size(), 6u);
    // The event holds the double 3.0, while the log line below prints it as "3".
    EXPECT_EQ(second.parameters[4].value, platform::AnalyticsValue(3.0));
    EXPECT_EQ(second.parameters[5].value, platform::AnalyticsValue(std::string("USD")));
    EXPECT_EQ(log_.Texts(),
              (std::vector<std::string>{
                  "ad_impression[ad_platform=AppLovin, ad_source=NetworkA, ad_unit_name=unit-7, "
                  "ad_format=INTER, value=0.00125, currency=USD]",
                  "ad_impression[ad_platform=AppLovin, ad_source=OtherNet, ad_unit_name=unit-7, "
                  "ad_format=INTER, value=3, currency=USD]"}));
}

TEST_F(QZAnalysisManagerTest, NamedEventIsLoggedAndSentWithoutParameters) {
    QZAnalysisManager& m = CreateReady(AnalyticsType::NONE);
    m.CustomEvent("Level_10_Completed");
    ASSERT_EQ(analytics.Events().size(), 1u);
    EXPECT_FALSE(analytics.Events()[0].withParameters);
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{"Level_10_Completed"});

    // One failure is scripted. Level_11 is logged and then lost: the exception does not reach the
    // caller, its text becomes an error line, and Level_12 goes out without a retry of the lost
    // event.
    analytics.calls.ThrowOn("LogEvent", "backend down", 1);
    m.CustomEvent("Level_11_Completed");
    EXPECT_EQ(log_.Errors(), std::vector<std::string>{"backend down"});
    m.CustomEvent("Level_12_Completed");
    EXPECT_EQ(analytics.EventNames(),
              (std::vector<std::string>{"Level_10_Completed", "Level_12_Completed"}));
}

TEST_F(QZAnalysisManagerTest, SecondManagerDestroysItsOwnObjectAndTheFirstStays) {
    QZAnalysisManager& first = Create();
    engine::GameObject& other = engine().CreateObject("Second");
    // This second component shows how far the destruction reaches: a surplus manager takes its
    // whole object with it, so it must not be added to an object that carries something to keep.
    engine::Ref<InitListener> passenger = other.AddComponent<InitListener>().GetRef<InitListener>();
    other.AddComponent<QZAnalysisManager>();
    // No frame has run in between: the object is already destroyed when AddComponent returns, so
    // the reference from that call must not be used.
    EXPECT_TRUE(other.IsDestroyed());
    EXPECT_FALSE(passenger);
    EXPECT_EQ(QZAnalysisManager::Instance.Get(), &first);
    Frame();
    // The copy never started: one start-up only.
    EXPECT_EQ(analytics.calls.Count("SetConsent"), 1);
}

TEST_F(QZAnalysisManagerTest, InstancePropertyLogsAnErrorWhenThereIsNone) {
    // Unlike reading the static Instance, this accessor logs an error when there is no manager; it
    // returns an empty reference instead of throwing.
    EXPECT_FALSE(QZAnalysisManager::instance());
    EXPECT_EQ(log_.Errors(),
              std::vector<std::string>{"QZAnalysisManager instance is null. Make sure the "
                                       "instance is initialized before accessing it."});
    QZAnalysisManager& m = Create();
    log_.Clear();
    EXPECT_EQ(QZAnalysisManager::instance().Get(), &m);
    engine().Destroy(m.gameObject());
    // Destroying the object empties the reference at once, without a frame. The log was cleared
    // after creation, so the one error counted below comes from this lookup.
    EXPECT_FALSE(QZAnalysisManager::instance());
    EXPECT_EQ(log_.Errors().size(), 1u);
}

}  // namespace
