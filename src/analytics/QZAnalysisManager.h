#pragma once

#include <string>

#include "ads/AdController.h"
#include "engine/CallbackList.h"
#include "engine/TypeRegistry.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "platform/MediationSdk.h"

namespace analytics {

/// The analytics hub: starts the analytics backend (platform::AnalyticsService) with every
/// consent granted and crash reporting on, then sends named events, ad-format analysis events
/// (through platform::EngineAnalytics) and ad-revenue impression events. It lives on the
/// persistent scene object with the ad controller; it does not keep its object alive itself.
///
/// Main thread only. Until the backend reports its dependencies available, sendAnalytics is
/// false and every event is dropped without a log line.
class QZAnalysisManager : public engine::Component {
  public:
    /// Where the ad events go.
    enum class AnalyticsType : int {
        /// Ad-format analysis to EngineAnalytics; impressions dropped.
        ENGINE = 0,
        /// Impressions to AnalyticsService; ad-format analysis dropped.
        FIREBASE = 1,
        /// Both dropped silently.
        FACEBOOK = 2,
        /// Both dropped, each with the log line "No analytics sent".
        NONE = 3,
    };

    // --- Fields, in declaration order ---------------------------------------------------

    /// The live manager, set at creation; a destroyed manager reads as none.
    static inline engine::Ref<QZAnalysisManager> Instance;
    /// Scene setting: the sender of ad events.
    AnalyticsType analyticsType = AnalyticsType::ENGINE;
    // The remote-configuration fields come here: remote_Data, remote_adsSettings,
    // remote_LowEndDevices.
    /// Scene setting: invoked once when the backend start-up ends, successful or not.
    engine::CallbackList<void()> OnFirebaseInitialized;
    // The remote-configuration end notification comes here: OnRemoteConfigInitialized.
    /// Master switch of every event; set once, when the backend reports its dependencies.
    bool sendAnalytics = false;

    // --- Operations ------------------------------------------------------------------------

    /// `Instance`; when there is none, logs the error "QZAnalysisManager instance is null. Make
    /// sure the instance is initialized before accessing it." and returns none.
    static engine::Ref<QZAnalysisManager> instance();

    /// Sends the event `eventName` without parameters, whatever analyticsType says. A backend
    /// failure is logged and the event is lost.
    void CustomEvent(const std::string& eventName);
    /// Sends "Ads_Analysis" for a banner kind (IDLE_NATIVE sends nothing).
    void AdAnalysis(ads::AdController::BannerAdTypes adType);
    /// Sends "Ads_Analysis" for a full-screen ad kind (a value outside 0..7 sends nothing).
    void AdAnalysis(ads::AdController::AdType adType);
    /// Sends "ad_impression" for one paid impression. `adString` is the caller's format label;
    /// it is accepted and not used.
    void PaidAdAnalytics(const std::string& adString, const platform::AdInfo& adInfo);

    /// Forgets `Instance`. The statics live for the process; tests call this so that one
    /// test's manager does not reach the next.
    static void ResetInstance() { Instance.Reset(); }

    static void Describe(engine::TypeRegistry::Builder<QZAnalysisManager>& t);

  protected:
    /// The singleton rule: a second live manager destroys its own object.
    void Awake() override;
    /// Starts the backend start-up sequence.
    void Start() override;

  private:
    /// The backend start-up sequence: consent, dependency check, crash reporting, and at the
    /// end OnFirebaseInitialized.
    engine::Task firebaseAnalysis();
    /// Sends `adType` as the value of an "Ads_Analysis" event through EngineAnalytics.
    void AdAnalysis(const std::string& adType);
};

}  // namespace analytics
