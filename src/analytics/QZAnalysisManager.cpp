/*
 * Brings up the analytics backend and routes the game's events to the service that analyticsType
 * selects. Start launches firebaseAnalysis, which waits for the dependency check and turns
 * sendAnalytics on if the backend is available; until then every sending method returns at its
 * first test. Ad kinds are turned into text by EventValue and leave through EngineAnalytics, while
 * named events and paid impressions go to AnalyticsService. Other code reaches the live manager
 * through instance(), which Awake sets up.
 */
#include "analytics/QZAnalysisManager.h"

#include <charconv>
#include <exception>
#include <map>
#include <optional>
#include <vector>

#include "engine/AsyncOperation.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Guard.h"
#include "engine/Log.h"
#include "platform/AnalyticsService.h"
#include "platform/DeviceInfo.h"
#include "platform/EngineAnalytics.h"

namespace analytics {
namespace {

// Logged by both ad event paths when analyticsType is NONE.
constexpr const char* kNoAnalyticsSent = "No analytics sent";

// An empty result tells AdAnalysis to send nothing.
std::optional<std::string> EventValue(ads::AdController::BannerAdTypes adType) {
    using Kind = ads::AdController::BannerAdTypes;
    // Without a default label the compiler can warn when a new enumerator has no case here.
    switch (adType) {
        case Kind::BANNER:
            return "ad_banner";
        case Kind::ADAPTIVE:
            return "ad_adaptive_banner";
        case Kind::NATIVE:
            return "ad_native";
        case Kind::IDLE_NATIVE:
            return std::nullopt;
    }
    // Reached only by a number cast to the enumeration that matches no enumerator.
    return std::nullopt;
}

std::optional<std::string> EventValue(ads::AdController::AdType adType) {
    using Kind = ads::AdController::AdType;
    switch (adType) {
        case Kind::STATIC:
            return "ad_static";
        case Kind::INTERSTITIAL:
            return "ad_interstitial";
        case Kind::REWARDED:
            return "ad_rewarded";
        case Kind::REWARDED_INTERSTITIAL:
            return "ad_rewarded_interstitial";
        case Kind::NO_AD:
            return "ad_no_reward";
        case Kind::OPEN_AD:
            return "ad_app_open";
        case Kind::OPEN_AD_MAX:
            return "ad_app_open_max";
        case Kind::INTERSTITIAL_LIMITED:
            return "ad_limited_interstitial";
    }
    // Any other value of the enumeration.
    return std::nullopt;
}

/// The shortest text that reads back as the same double (0.0012, 5e-06).
std::string NumberText(double value) {
    // The shortest form of a double needs at most 24 characters, so to_chars cannot run out of
    // room. It writes no terminating zero, which is why the string is built from the pointer
    // range.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

/// "[ad_platform=AppLovin, ..., value=0.0012, currency=USD]".
std::string ParametersText(const std::vector<platform::AnalyticsParameter>& parameters) {
    // For a string "ad_format" of "BANNER" and a double "value" of 0.0012 the text grows from "["
    // to "[ad_format=BANNER" to "[ad_format=BANNER, value=0.0012" and is then closed; an empty
    // list gives "[]".
    std::string text = "[";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        const platform::AnalyticsParameter& p = parameters[i];
        // The separator goes before every parameter but the first, so none trails at the end.
        text += (i ? ", " : "") + p.name + "=";
        if (const auto* s = std::get_if<std::string>(&p.value)) {
            text += *s;
        } else if (const auto* d = std::get_if<double>(&p.value)) {
            text += NumberText(*d);
        } else {
            // std::get throws if the value holds anything but a 64-bit integer, so a further
            // alternative in the parameter type needs its own branch above.
            text += std::to_string(std::get<std::int64_t>(p.value));
        }
    }
    return text + "]";
}

}  // namespace

void QZAnalysisManager::Describe(engine::TypeRegistry::Builder<QZAnalysisManager>& t) {
    // These strings are the names by which scene data sets the fields. sendAnalytics is not among
    // them; firebaseAnalysis turns it on.
    t.Field("analyticsType", &QZAnalysisManager::analyticsType)
        .Field("remote_Data", &QZAnalysisManager::remote_Data)
        .Field("OnFirebaseInitialized", &QZAnalysisManager::OnFirebaseInitialized)
        .Field("OnRemoteConfigInitialized", &QZAnalysisManager::OnRemoteConfigInitialized);
    t.Method<&QZAnalysisManager::FetchFireBase>("FetchFireBase")
        .Method<&QZAnalysisManager::OnFetchAdsSettings>("OnFetchAdsSettings")
        .Method<&QZAnalysisManager::OnFetchLowEndDevicesSettings>("OnFetchLowEndDevicesSettings");
}

engine::Ref<QZAnalysisManager> QZAnalysisManager::instance() {
    // A destroyed manager tests as none too, so callers must check the returned reference before
    // using it.
    if (!Instance) {
        engine::Log::Error(
            "QZAnalysisManager instance is null. Make sure the instance is initialized before "
            "accessing it.");
        return {};
    }
    return Instance;
}

void QZAnalysisManager::Awake() {
    // The comparison with this lets the registered manager pass if it gets here again. A second
    // one takes its whole object down, sibling components included, and leaves Instance on the
    // first.
    if (Instance && Instance.Get() != this) {
        engine().Destroy(gameObject());
        return;
    }
    Instance = GetRef<QZAnalysisManager>();
}

void QZAnalysisManager::Start() {
    // The sequence runs to its first wait inside this call; the built-in remote entries come
    // right after.
    StartSequence(firebaseAnalysis());
    SetupPluginRemoteData();
}

engine::Task QZAnalysisManager::firebaseAnalysis() {
    // NOTE: a failure of the backend anywhere before the end is swallowed without a log line;
    // the end notification still comes. A listener's failure is not caught here.
    try {
        platform::AnalyticsService& service =
            engine().services().Require<platform::AnalyticsService>();
        using platform::ConsentStatus;
        using platform::ConsentType;
        // Consent is set before the dependency check and before sendAnalytics can turn on, so it
        // precedes every event this manager sends.
        service.SetConsent({
            {ConsentType::AdUserData, ConsentStatus::Granted},
            {ConsentType::AnalyticsStorage, ConsentStatus::Granted},
            {ConsentType::AdPersonalization, ConsentStatus::Granted},
            {ConsentType::AdStorage, ConsentStatus::Granted},
        });
        engine::Log::Info("Checking Dependencies");

        // The callback holds its own copy of the operation, so it does not refer to a local of
        // this sequence. Completing it supplies the status awaited below.
        engine::AsyncOperation<platform::DependencyStatus> check;
        service.CheckAndFixDependencies(
            [check](platform::DependencyStatus status) { check.Complete(status); });
        const platform::DependencyStatus status = co_await check;

        // Crash reports are wanted whatever the status.
        service.SetCrashReportCollectionEnabled(true);
        if (status != platform::DependencyStatus::Available) {
            engine::Log::Info(
                "=================> Firebase Initialization Failed =================>");
        } else {
            // This comes before the flag is set: if it throws, sendAnalytics stays false and
            // events go on being dropped.
            service.ObtainDefaultAppInstance();
            sendAnalytics = true;
            engine::Log::Info(
                "=================> Firebase Initialized Successfully =================>");
        }
    } catch (...) {
        // Swallowed: see above.
    }
    // The flag already has its final value here, so a listener can send events straight away when
    // start-up succeeded.
    OnFirebaseInitialized.Invoke();
}

void QZAnalysisManager::CustomEvent(const std::string& eventName) {
    if (!sendAnalytics) {
        return;
    }
    try {
        // The name is logged before the send, so the line shows an attempt, not a delivery.
        engine::Log::Info(eventName);
        engine().services().Require<platform::AnalyticsService>().LogEvent(eventName);
    } catch (...) {
        engine::Log::Error(engine::DescribeException(std::current_exception()));
    }
}

void QZAnalysisManager::AdAnalysis(ads::AdController::BannerAdTypes adType) {
    if (!sendAnalytics) {
        return;
    }
    // IDLE_NATIVE stops here with no value. The others go on as strings, which selects the private
    // overload; BANNER arrives there as "ad_banner".
    if (std::optional<std::string> value = EventValue(adType)) {
        AdAnalysis(*value);
    }
}

void QZAnalysisManager::AdAnalysis(ads::AdController::AdType adType) {
    if (!sendAnalytics) {
        return;
    }
    if (std::optional<std::string> value = EventValue(adType)) {
        AdAnalysis(*value);
    }
}

void QZAnalysisManager::AdAnalysis(const std::string& adType) {
    if (!sendAnalytics) {
        return;
    }
    // This test follows the sendAnalytics one, so the line appears only once the backend is up.
    // FIREBASE and FACEBOOK leave at the next test without a line.
    if (analyticsType == AnalyticsType::NONE) {
        engine::Log::Info(kNoAnalyticsSent);
        return;
    }
    if (analyticsType != AnalyticsType::ENGINE) {
        return;
    }
    const engine::Services& services = engine().services();
    const std::string version = services.Require<platform::DeviceInfo>().AppVersion();
    // The app version is the key and the ad kind the value: version "1.4.0" with a rewarded ad
    // gives {"1.4.0": "ad_rewarded"}.
    const std::map<std::string, platform::EngineEventValue> data{{version, adType}};
    // The result is not examined.
    (void)services.Require<platform::EngineAnalytics>().CustomEvent("Ads_Analysis", data);
}

void QZAnalysisManager::PaidAdAnalytics(const std::string& /*adString*/,
                                        const platform::AdInfo& adInfo) {
    if (!sendAnalytics) {
        return;
    }
    if (analyticsType == AnalyticsType::NONE) {
        engine::Log::Info(kNoAnalyticsSent);
        return;
    }
    if (analyticsType != AnalyticsType::FIREBASE) {
        return;
    }
    // One list feeds both the event and the log line below, so the two cannot differ. Revenue
    // stays a double, not text, and is labelled as US dollars without conversion.
    const std::vector<platform::AnalyticsParameter> parameters{
        {"ad_platform", std::string("AppLovin")},
        {"ad_source", adInfo.networkName},
        {"ad_unit_name", adInfo.adUnitIdentifier},
        {"ad_format", adInfo.format},
        {"value", adInfo.revenue},
        {"currency", std::string("USD")},
    };
    // The backend's failures are logged, as for every analytics call; the event is lost.
    try {
        engine().services().Require<platform::AnalyticsService>().LogEvent("ad_impression",
                                                                           parameters);
    } catch (...) {
        engine::Log::Error(engine::DescribeException(std::current_exception()));
        // Leaving here keeps the impression line below for events the service accepted without
        // throwing.
        return;
    }
    engine::Log::Info("ad_impression" + ParametersText(parameters));
}

}  // namespace analytics
