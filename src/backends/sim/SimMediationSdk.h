#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backends/sim/Faults.h"
#include "backends/sim/MediationSettings.h"
#include "engine/CallbackList.h"
#include "engine/Random.h"
#include "engine/serialization/JsonFwd.h"
#include "platform/DeviceInfo.h"
#include "platform/MediationSdk.h"

namespace platform::sim {

class JsonLinesFile;
class SimTimers;

/// The mediation SDK of the desktop and the headless runner: a sandbox ad network that serves
/// every format under the rules of MediationSettings (fill, latency, load and display errors,
/// revenue, the rewarded user's behaviour, view refresh), with chance drawn from its own
/// generator seeded by the run's seed, so one seed and one settings file give the same run.
///
/// Every call and every notification is one JSON line in the record file and one log line:
///
///   {"frame":3,"service":"MediationSdk","call":"LoadInterstitial","adUnit":"ab12"}
///   {"frame":70,"service":"MediationSdk","notification":"Loaded","format":"Interstitial",
///    "adUnit":"ab12","networkName":"SandboxNetwork","revenue":0.002,
///    "revenuePrecision":"publisher_defined","placement":""}
///   {"frame":90,"service":"MediationSdk","notification":"LoadFailed","format":"Banner",
///    "adUnit":"cd34","code":"NoFill","message":"..."}
///
/// The SDK key is never written, only whether one was given.
///
/// Full-screen ads: one at a time is on screen; it closes by itself after its showSeconds (a
/// rewarded user may close it earlier) or when CloseShownAd is called, and then reports the
/// hidden notification (for rewarded ads, with the reward in the configured order). Views
/// (banner, MREC): created hidden; a load call is always answered; a view on screen loads an ad
/// when it has none and refreshes every refreshSeconds; a hidden view makes no requests. Each
/// ad a user sees pays its revenue once.
///
/// The network: the SDK reaches its ad network through the device's connection. While the
/// device it was given reports no reachability, every load (a view's refresh included) fails
/// with NoNetwork, at the request or, for a load already under way, at its answer, and no
/// revenue is paid: a full-screen ad loaded before still shows, and a view keeps the ad it has
/// on screen, without pay. Loads fill again once the device is back online.
///
/// Faults (docs/faults.md), from the settings' sections and the constructor, bend what the
/// network does at the occasions they pick: a load that finds no ad, answers late or never; a
/// show that fails, repeats its notifications, reports its reward after its close or without
/// one, keeps an end card up after the reward, or is heard of again after it ended; a
/// notification raised on a worker thread. Each fault that acts is one record:
///
///   {"frame":70,"service":"MediationSdk","fault":"interstitial:no-fill@2","format":"Interstitial",
///    "adUnit":"ab12","occasion":2}
///
/// Threads: the MediationSdk calls and the queries are main-thread only. Click and
/// CloseShownAd are what the network or the user does and may come from any thread: they are
/// posted to the main loop, where their notifications are delivered, like every other one,
/// never inside the call that caused them. A notification raised on a worker thread (the
/// worker-thread fault) is posted to the main loop the same way and delivered there in the
/// next frame; its record says "raisedOnWorker":true. Lifetimes: the timers and the file outlive
/// this SDK; answers still pending when it is destroyed are dropped.
class SimMediationSdk final : public MediationSdk {
  public:
    /// The ad on screen, for a window that draws it with a close button.
    struct ShownAd {
        AdFormat format = AdFormat::Interstitial;
        std::string adUnit;
        std::string networkName;
        std::string placement;
        /// Seconds until it closes by itself; 0 or more.
        double secondsLeft = 0.0;
    };

    /// A view on screen.
    struct VisibleView {
        AdFormat format = AdFormat::Banner;
        std::string adUnit;
        BannerPosition position = BannerPosition::TopLeft;
        /// Empty while the view has no ad to show.
        std::string networkName;
        /// The width set before the banner was created; none for the MREC or when unset.
        std::optional<float> widthPixels;
        /// None when the view has no background of its own.
        std::optional<AdColor> background;
    };

    /// `network` is the device whose reachability the ad network is reached through; none:
    /// always online. It outlives this SDK.
    /// `faults` are injected besides those of the settings' sections (docs/faults.md), under
    /// the same seed.
    SimMediationSdk(SimTimers& timers, JsonLinesFile& file, const MediationSettings& settings,
                    std::uint64_t seed, const DeviceInfo* network = nullptr,
                    std::vector<Fault> faults = {});
    ~SimMediationSdk() override;
    SimMediationSdk(const SimMediationSdk&) = delete;
    SimMediationSdk& operator=(const SimMediationSdk&) = delete;

    // --- The network's and the user's side -------------------------------------------------

    /// The user closes the full-screen ad on screen now: a rewarded ad closed before its end
    /// earns nothing. Safe from any thread; takes effect on the main thread.
    void CloseShownAd();
    /// The user clicks the ad of `format` on screen (the full-screen ad, or a view showing an
    /// ad); nothing happens when none is. Safe from any thread; the clicked notification is
    /// delivered on the main thread.
    void Click(AdFormat format);

    /// Main thread only.
    std::optional<ShownAd> AdOnScreen() const;
    /// The views on screen, in creation order. Main thread only.
    std::vector<VisibleView> VisibleViews() const;
    bool IsInitialized() const { return initialized_; }
    /// The faults in force: the settings' sections', then those given at construction.
    const std::vector<Fault>& faults() const { return dice_.faults(); }
    /// The country the network serves the device in (its settings' countryCode).
    const std::string& countryCode() const { return settings_.countryCode; }

    // --- MediationSdk ----------------------------------------------------------------------

    void SetHasUserConsent(bool hasConsent) override;
    void SetDoNotSell(bool doNotSell) override;
    void SetSdkKey(const std::string& sdkKey) override;
    void InitializeSdk() override;

    void SubscribeSdkInitialized(const SdkInitializedHandler& handler) override;
    void UnsubscribeSdkInitialized(const SdkInitializedHandler& handler) override;
    void SubscribeAdInfoEvent(AdFormat format, AdInfoEvent event,
                              const AdInfoHandler& handler) override;
    void UnsubscribeAdInfoEvent(AdFormat format, AdInfoEvent event,
                                const AdInfoHandler& handler) override;
    void SubscribeLoadFailed(AdFormat format, const AdLoadFailedHandler& handler) override;
    void UnsubscribeLoadFailed(AdFormat format, const AdLoadFailedHandler& handler) override;
    void SubscribeDisplayFailed(AdFormat format, const AdDisplayFailedHandler& handler) override;
    void UnsubscribeDisplayFailed(AdFormat format, const AdDisplayFailedHandler& handler) override;
    void SubscribeRewardReceived(const AdRewardHandler& handler) override;
    void UnsubscribeRewardReceived(const AdRewardHandler& handler) override;

    void SetBannerWidth(const std::string& adUnit, float widthPixels) override;
    void CreateBanner(const std::string& adUnit, BannerPosition position) override;
    void SetBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                 const std::string& value) override;
    void SetBannerBackgroundColor(const std::string& adUnit, const AdColor& color) override;
    void LoadBanner(const std::string& adUnit) override;
    void ShowBanner(const std::string& adUnit) override;
    void HideBanner(const std::string& adUnit) override;

    void CreateMRec(const std::string& adUnit, BannerPosition position) override;
    void ShowMRec(const std::string& adUnit) override;
    void HideMRec(const std::string& adUnit) override;

    void LoadInterstitial(const std::string& adUnit) override;
    bool IsInterstitialReady(const std::string& adUnit) override;
    void ShowInterstitial(const std::string& adUnit, const std::optional<std::string>& placement,
                          const std::optional<std::string>& customData) override;
    void LoadRewardedAd(const std::string& adUnit) override;
    bool IsRewardedAdReady(const std::string& adUnit) override;
    void ShowRewardedAd(const std::string& adUnit, const std::optional<std::string>& placement,
                        const std::optional<std::string>& customData) override;
    void LoadAppOpenAd(const std::string& adUnit) override;
    bool IsAppOpenAdReady(const std::string& adUnit) override;
    void ShowAppOpenAd(const std::string& adUnit, const std::optional<std::string>& placement,
                       const std::optional<std::string>& customData) override;

  private:
    using UnitKey = std::pair<AdFormat, std::string>;

    struct View {
        /// Distinguishes a view from an earlier one created for the same unit.
        std::uint64_t id = 0;
        std::uint64_t createdOrder = 0;
        BannerPosition position = BannerPosition::TopLeft;
        std::optional<float> widthPixels;
        std::optional<AdColor> background;
        bool visible = false;
        std::optional<AdInfo> ad;
        bool adPaid = false;
        int loadsInFlight = 0;
        /// Bumped to cancel the pending refresh.
        std::uint64_t refreshGeneration = 0;
    };

    /// The faults that act on one show.
    struct ShowFaults {
        bool duplicate = false;
        bool rewardAfterClose = false;
        bool rewardWithoutClose = false;
        std::optional<double> endCardSeconds;
        std::optional<double> straySeconds;
        int Copies() const { return duplicate ? 2 : 1; }
    };

    struct OnScreen {
        std::uint64_t id = 0;
        AdFormat format = AdFormat::Interstitial;
        std::string adUnit;
        AdInfo info;
        /// When it ends by itself (the whole ad, or the user's early close).
        double closesAt = 0.0;
        /// Whether it ends by itself at its full length.
        bool watchesToEnd = true;
        ShowFaults faults;
        /// Rewarded with an end card: the reward came at the end of the video.
        bool rewardGiven = false;
    };

    /// What one load will answer, drawn when it is asked.
    struct LoadOutcome {
        double latency = 0.0;
        std::optional<MediationError> error;
        /// False when the load is never answered.
        bool answered = true;
    };

    // Records and notifications.
    engine::serial::Json Record(const char* kind, const char* name) const;
    engine::serial::Json CallRecord(const char* call, const std::string& adUnit) const;
    void Write(const engine::serial::Json& record);
    // The record of a notification, main thread only.
    engine::serial::Json NotificationRecord(const char* name, AdFormat format,
                                            const std::string& adUnit) const;
    void NotifyAdInfo(AdFormat format, AdInfoEvent event, const std::string& adUnit,
                      const AdInfo& info);
    void NotifyLoadFailed(AdFormat format, const std::string& adUnit, const MediationError& error);
    void NotifyDisplayFailed(AdFormat format, const std::string& adUnit,
                             const MediationError& error, const AdInfo& info);
    void NotifyReward(const std::string& adUnit, const AdReward& reward, const AdInfo& info);
    // Runs `notify` now, or, when the worker-thread fault acts on it, raises it on a worker
    // thread that posts it to the main loop; the off-main fault runs it on a worker.
    void Deliver(AdFormat format, const std::string& adUnit, const char* name,
                 std::function<void()> notify);
    // The record of a fault that acts on its `occasion`; `notification` names the one it
    // acts on, if it acts on one.
    void NoteFault(const Fault& fault, std::uint64_t occasion, AdFormat format,
                   const std::string& adUnit, const char* notification = nullptr);

    // Posts `call` to the main loop, dropped if this SDK is gone by then. Any thread.
    void Post(std::function<void()> call);
    // Runs `call` after `seconds` on the run's clock, on the main thread.
    void After(double seconds, std::function<void()> call);

    double Chance();
    double Now() const;
    bool Offline() const;
    // The outcome of a load at its answer: one that was to fill fails if the network is gone.
    std::optional<MediationError> AnswerError(const LoadOutcome& outcome) const;
    LoadOutcome DrawLoad(AdFormat format, const std::string& adUnit);
    AdInfo MakeAdInfo(AdFormat format, const std::string& adUnit) const;

    // Full-screen formats.
    void LoadFullScreen(AdFormat format, const char* call, const std::string& adUnit);
    bool IsFullScreenReady(AdFormat format, const char* call, const std::string& adUnit);
    void ShowFullScreen(AdFormat format, const char* call, const std::string& adUnit,
                        const std::optional<std::string>& placement,
                        const std::optional<std::string>& customData);
    /// A fault rolled for a show call, noted once it is known to act.
    struct Rolled {
        const Fault* fault = nullptr;
        std::uint64_t occasion = 0;
    };
    // Rolls every show fault of `format` for one show call.
    std::vector<Rolled> RollShowFaults(AdFormat format);
    // The end of the video of the ad on screen, `id`: the close, or the reward and an end card.
    void EndOfVideo(std::uint64_t id);
    void CloseOnScreen(bool byUser);
    // The stray fault: the closing notifications of `closed` once more, later.
    void ScheduleStray(const OnScreen& closed, bool earned);

    // Views.
    void CreateView(AdFormat format, const char* call, const std::string& adUnit,
                    BannerPosition position);
    void ShowView(AdFormat format, const char* call, const std::string& adUnit);
    void HideView(AdFormat format, const char* call, const std::string& adUnit);
    void StartViewLoad(AdFormat format, const std::string& adUnit, View& view);
    void ScheduleRefresh(AdFormat format, const std::string& adUnit, View& view);
    View* FindView(AdFormat format, const std::string& adUnit, std::uint64_t id);

    SimTimers& timers_;
    JsonLinesFile& file_;
    MediationSettings settings_;
    const DeviceInfo* network_;
    engine::Random random_;
    FaultDice dice_;
    std::thread::id mainThread_;
    // Set while a notification raised on a worker thread is delivered.
    bool raisedOnWorker_ = false;
    /// An off-main fault's worker runs a notification now, the main thread waiting for it.
    bool offMain_ = false;
    // Pending answers hold a weak reference and are dropped once this SDK is gone.
    std::shared_ptr<bool> alive_;

    bool initializing_ = false;
    bool initialized_ = false;
    std::uint64_t nextId_ = 1;

    engine::CallbackList<void(const MediationSdkConfiguration&)> sdkInitialized_;
    std::map<std::pair<AdFormat, AdInfoEvent>,
             engine::CallbackList<void(const std::string&, const AdInfo&)>>
        adInfo_;
    std::map<AdFormat, engine::CallbackList<void(const std::string&, const MediationError&)>>
        loadFailed_;
    std::map<AdFormat,
             engine::CallbackList<void(const std::string&, const MediationError&, const AdInfo&)>>
        displayFailed_;
    engine::CallbackList<void(const std::string&, const AdReward&, const AdInfo&)> rewardReceived_;

    /// The loaded, not yet shown full-screen ad of each unit.
    std::map<UnitKey, AdInfo> ready_;
    std::optional<OnScreen> onScreen_;
    std::map<UnitKey, View> views_;
    /// Banner widths set for views not created yet, by ad unit.
    std::map<std::string, float> pendingWidths_;
};

}  // namespace platform::sim
