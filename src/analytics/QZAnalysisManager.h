#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ads/AdController.h"
#include "analytics/FirebaseRemoteData.h"
#include "engine/CallbackList.h"
#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/TypeRegistry.h"
#include "platform/MediationSdk.h"
#include "platform/RemoteConfigService.h"

namespace analytics {

/// The analytics hub: starts the analytics backend (platform::AnalyticsService) with every
/// consent granted and crash reporting on, then sends named events, ad-format analysis events
/// (through platform::EngineAnalytics) and ad-revenue impression events. It lives on the
/// persistent scene object with the ad controller; it does not keep its object alive itself.
///
/// Main thread only. Until the backend reports its dependencies available, sendAnalytics is
/// false and every event is dropped without a log line.
///
/// Remote configuration (platform::RemoteConfigService): at start the manager registers two
/// built-in entries that carry the device policy of the sibling DeviceSettingsManager
/// ("Device_Settings" and "LowEndDevices"); FetchFireBase, wired by the scene to
/// OnFirebaseInitialized, makes the one fetch of the run. A successful fetch writes the fetched
/// values into every entry whose name contains their key, invokes the entries' listeners and
/// hands the complete value map to the ad controller; OnRemoteConfigInitialized then says that
/// the configuration step is over, after a failed fetch too. A fetch that stays pending never
/// says it.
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
    /// Scene setting: the remote entries a fetch dispatches to, in this order; the built-in
    /// entries are appended at start. Shared with the built-in fields below; main thread only.
    std::vector<std::shared_ptr<FirebaseRemoteData>> remote_Data;

  private:
    /// The built-in "Device_Settings" entry, made at start; none without a device policy.
    std::shared_ptr<FirebaseRemoteData> remote_adsSettings;
    /// The built-in "LowEndDevices" entry, made at start; none without a device policy.
    std::shared_ptr<FirebaseRemoteData> remote_LowEndDevices;

  public:
    /// Scene setting: invoked once when the backend start-up ends, successful or not.
    engine::CallbackList<void()> OnFirebaseInitialized;
    /// Scene setting: invoked when the configuration step is over, after a successful or a
    /// failed fetch; not after a fetch that stays pending or that could not start.
    engine::CallbackList<void()> OnRemoteConfigInitialized;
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

    // --- Remote configuration --------------------------------------------------------------

    /// Starts the fetch of the remote values (cache expiration zero). No code calls it: the
    /// scene wires it to OnFirebaseInitialized. A fetch that cannot start is logged; nothing is
    /// retried, and another call makes another fetch. On a platform without a remote
    /// configuration service the step ends at once (OnRemoteConfigInitialized) with the defaults.
    void FetchFireBase();
    /// Listener of the "Device_Settings" entry: logs the fetched policy document and stores it
    /// in the sibling DeviceSettingsManager's deviceSettingsJson (it takes effect the next time
    /// the policy is applied).
    void OnFetchAdsSettings(FirebaseRemoteData& data);
    /// Writes `values` into the entries whose names contain their keys and invokes their
    /// listeners, then hands them to the ad controller, as a fetch does with the values it makes
    /// current: for values given during the session (an override edited in the ad inspector).
    /// What cannot be written is logged as for a fetch.
    void ApplyRemoteValues(const platform::RemoteValueList& values);
    /// Listener of the "LowEndDevices" entry: logs the fetched list; it is not applied.
    void OnFetchLowEndDevicesSettings(FirebaseRemoteData& data);

    /// Forgets `Instance`. The statics live for the process; tests call this so that one
    /// test's manager does not reach the next.
    static void ResetInstance() { Instance.Reset(); }

    static void Describe(engine::TypeRegistry::Builder<QZAnalysisManager>& t);

  protected:
    /// The singleton rule: a second live manager destroys its own object.
    void Awake() override;
    /// Starts the backend start-up sequence, then registers the built-in remote entries.
    void Start() override;

  private:
    /// The backend start-up sequence: consent, dependency check, crash reporting, and at the
    /// end OnFirebaseInitialized.
    engine::Task firebaseAnalysis();
    /// Sends `adType` as the value of an "Ads_Analysis" event through EngineAnalytics.
    void AdAnalysis(const std::string& adType);

    /// Registers the built-in device-policy entries from the sibling DeviceSettingsManager's
    /// live policy, after every configured entry.
    void SetupPluginRemoteData();
    /// Starts the fetch and attaches FetchComplete to it; returns the fetch task. Throws when
    /// the fetch cannot start.
    std::shared_ptr<platform::FetchTask> FetchDataAsync();
    /// The end of the fetch, on the main thread: activation and dispatch on success, the end
    /// notification on success and failure, nothing more while the fetch is pending.
    void FetchComplete(const platform::FetchTask& fetchTask);
    /// Writes every current remote value into the entries whose names contain its key, invokes
    /// their listeners, then hands the complete map to the ad controller.
    void OnRemoteDataFetched();
    /// The dispatch of OnRemoteDataFetched and ApplyRemoteValues; throws what a listener throws.
    void DispatchRemoteValues(const platform::RemoteValueList& values);
};

}  // namespace analytics
