#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/AdTimeline.h"
#include "platform/MediationSdk.h"

namespace app {

/// What a call to the mediation SDK does, for the ones that watch the calls.
enum class SdkAction { Setup, Subscribe, Create, Load, Query, Show, Hide };

/// One call the ad layer made. `text` names the call and its arguments, never the SDK key or
/// an ad unit (build settings, which are never logged).
struct SdkCall {
    SdkAction action = SdkAction::Setup;
    std::optional<platform::AdFormat> format;
    std::string text;
};

/// The notifications of the mediation SDK.
enum class SdkEvent {
    SdkInitialized,
    Loaded,
    LoadFailed,
    Displayed,
    Clicked,
    Hidden,
    RevenuePaid,
    DisplayFailed,
    RewardReceived,
};

/// One notification the SDK delivered.
struct SdkNotification {
    SdkEvent event = SdkEvent::SdkInitialized;
    std::optional<platform::AdFormat> format;
    /// The show it names; 0 when none.
    std::uint64_t showId = 0;
    std::string text;
};

/// Hears every call and notification that passes the recorder.
class MediationWatch {
  public:
    virtual ~MediationWatch() = default;
    /// Before the call reaches the SDK.
    virtual void BeforeCall(const SdkCall& /*call*/) {}
    /// After the SDK has returned.
    virtual void AfterCall(const SdkCall& /*call*/) {}
    /// Before any subscriber hears the notification, on the thread that delivers it.
    virtual void Notified(const SdkNotification& /*notification*/) {}
    /// After every subscriber that subscribed through the recorder has heard it.
    virtual void Handled(const SdkNotification& /*notification*/) {}
};

/// A mediation SDK in front of another (the backend): every call goes on to the backend, and
/// every call and every notification is written to the timeline and told to the watch. It is
/// installed between the ad layer and the backend, so it sees exactly what the layer does.
///
/// Each subscription goes on to the backend one for one (the backend sees the same calls in the
/// same order), as a wrapper: the recorder hears a notification before the first of the
/// subscribers that subscribed through it and again after the last, so a watch can compare the
/// layer before and after it has handled the notification. A notification that no one
/// subscribed to through the recorder reaches no one here and is not recorded.
/// Lifetimes: `backend`, `timeline` and `watch` outlive it. Main thread only, like the SDK; a
/// notification delivered on another thread is still recorded and told to the watch.
class RecordingMediationSdk final : public platform::MediationSdk {
  public:
    RecordingMediationSdk(platform::MediationSdk& backend, AdTimeline& timeline,
                          MediationWatch* watch = nullptr);
    /// Subscriptions left in the backend (handlers that are never unsubscribed) go on reaching
    /// their handlers, unrecorded.
    ~RecordingMediationSdk() override;
    RecordingMediationSdk(const RecordingMediationSdk&) = delete;
    RecordingMediationSdk& operator=(const RecordingMediationSdk&) = delete;

    void SetHasUserConsent(bool hasConsent) override;
    void SetDoNotSell(bool doNotSell) override;
    void SetSdkKey(const std::string& sdkKey) override;
    void InitializeSdk() override;

    void SubscribeSdkInitialized(const platform::SdkInitializedHandler& handler) override;
    void UnsubscribeSdkInitialized(const platform::SdkInitializedHandler& handler) override;
    void SubscribeAdInfoEvent(platform::AdFormat format, platform::AdInfoEvent event,
                              const platform::AdInfoHandler& handler) override;
    void UnsubscribeAdInfoEvent(platform::AdFormat format, platform::AdInfoEvent event,
                                const platform::AdInfoHandler& handler) override;
    void SubscribeLoadFailed(platform::AdFormat format,
                             const platform::AdLoadFailedHandler& handler) override;
    void UnsubscribeLoadFailed(platform::AdFormat format,
                               const platform::AdLoadFailedHandler& handler) override;
    void SubscribeDisplayFailed(platform::AdFormat format,
                                const platform::AdDisplayFailedHandler& handler) override;
    void UnsubscribeDisplayFailed(platform::AdFormat format,
                                  const platform::AdDisplayFailedHandler& handler) override;
    void SubscribeRewardReceived(const platform::AdRewardHandler& handler) override;
    void UnsubscribeRewardReceived(const platform::AdRewardHandler& handler) override;

    void SetBannerWidth(const std::string& adUnit, float widthPixels) override;
    void CreateBanner(const std::string& adUnit, platform::BannerPosition position) override;
    void SetBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                 const std::string& value) override;
    void SetBannerBackgroundColor(const std::string& adUnit,
                                  const platform::AdColor& color) override;
    void LoadBanner(const std::string& adUnit) override;
    void ShowBanner(const std::string& adUnit) override;
    void HideBanner(const std::string& adUnit) override;

    void CreateMRec(const std::string& adUnit, platform::BannerPosition position) override;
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
    static constexpr std::size_t kFormats = 5;
    static constexpr std::size_t kInfoEvents = 5;

    template <class Signature>
    struct Relay;
    /// The subscriptions of one notification made through the recorder, each forwarded to the
    /// backend as a wrapper that tells the recorder when the notification begins (before the
    /// first of them) and when it has been handled (after the last).
    template <class... Args>
    struct Relay<void(Args...)> {
        using Handler = engine::Delegate<void(Args...)>;
        struct Registration {
            Handler handler;
            Handler wrapper;
        };
        std::vector<Registration> registrations;
        /// Subscribers still to hear the notification under way; 0 between notifications.
        std::size_t remaining = 0;
        SdkNotification current;
    };

    template <class Signature, class Describe>
    typename Relay<Signature>::Handler Wrap(Relay<Signature>& relay,
                                            const typename Relay<Signature>::Handler& handler,
                                            Describe describe);
    /// Removes one registration of `handler`; returns its wrapper, or `handler` itself when it
    /// was not subscribed here (the backend then removes nothing either).
    template <class Signature>
    typename Relay<Signature>::Handler Unwrap(Relay<Signature>& relay,
                                              const typename Relay<Signature>::Handler& handler);

    /// Records and forwards a call that returns nothing.
    template <class Forward>
    void Pass(const SdkCall& call, Forward&& forward);
    /// Records and forwards a query, recording its answer.
    template <class Forward>
    bool Ask(const SdkCall& call, Forward&& forward);
    void Heard(const SdkNotification& notification);
    void Done(const SdkNotification& notification);

    platform::MediationSdk& backend_;
    AdTimeline& timeline_;
    MediationWatch* watch_;
    std::mutex mutex_;
    /// Read by the wrappers left in the backend: false once this is gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Relay<void(const platform::MediationSdkConfiguration&)> initialized_;
    std::array<std::array<Relay<void(const std::string&, const platform::AdInfo&)>, kInfoEvents>,
               kFormats>
        adInfo_;
    std::array<Relay<void(const std::string&, const platform::MediationError&)>, kFormats>
        loadFailed_;
    std::array<
        Relay<void(const std::string&, const platform::MediationError&, const platform::AdInfo&)>,
        kFormats>
        displayFailed_;
    Relay<void(const std::string&, const platform::AdReward&, const platform::AdInfo&)> reward_;
};

}  // namespace app
