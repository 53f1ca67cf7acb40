/*
 * Imitates a mediation SDK with two independent halves: commands and queries that are written to a
 * call record, and subscriber lists that a test triggers by hand. Subscriptions go into lists
 * chosen by ad format and, for ad-info notifications, by event as well; the Fire operations look
 * up the same list and pass their arguments on. Readiness is a separate flag per format, so firing
 * Loaded does not make an ad ready and firing Hidden does not clear it. A test that needs both
 * must set both.
 */
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/MediationSdk.h"
#include "support/CallRecorder.h"
#include "support/FakeSubscribers.h"

namespace fakes {

/// A mediation SDK that does only what the test says. Every call, subscriptions included, is
/// recorded in `calls` ("LoadInterstitial(unit)", "SubscribeAdInfoEvent(Interstitial,
/// Loaded)"); the ready queries answer what SetReady gave (false at first); notifications
/// reach the subscribers only through the Fire operations, synchronously, on the test's
/// thread. Nothing changes by itself: a show does not use up a ready ad.
class FakeMediationSdk final : public platform::MediationSdk {
  public:
    CallRecorder calls;

    // --- Scripting -------------------------------------------------------------------------

    /// What Is...Ready answers for `format`, whatever ad unit is asked.
    void SetReady(platform::AdFormat format, bool ready) { ready_[format] = ready; }

    // InitializeSdk does not lead here by itself; a test calls this when initialization should
    // appear finished, with a default configuration unless it gives one.
    void FireSdkInitialized(const platform::MediationSdkConfiguration& configuration = {}) {
        sdkInitialized_.Fire(configuration);
    }
    // The common path of the five shortcuts below, which differ only in the event they pass.
    // Firing is not recorded in calls, which holds just what the code under test asked for.
    void FireAdInfoEvent(platform::AdFormat format, platform::AdInfoEvent event,
                         const std::string& adUnit, const platform::AdInfo& info) {
        // When nobody has subscribed to this pair, operator[] creates an empty list and the fire
        // reaches no one.
        adInfo_[{format, event}].Fire(adUnit, info);
    }
    void FireLoaded(platform::AdFormat format, const std::string& adUnit,
                    const platform::AdInfo& info = {}) {
        FireAdInfoEvent(format, platform::AdInfoEvent::Loaded, adUnit, info);
    }
    void FireDisplayed(platform::AdFormat format, const std::string& adUnit,
                       const platform::AdInfo& info = {}) {
        FireAdInfoEvent(format, platform::AdInfoEvent::Displayed, adUnit, info);
    }
    void FireClicked(platform::AdFormat format, const std::string& adUnit,
                     const platform::AdInfo& info = {}) {
        FireAdInfoEvent(format, platform::AdInfoEvent::Clicked, adUnit, info);
    }
    void FireHidden(platform::AdFormat format, const std::string& adUnit,
                    const platform::AdInfo& info = {}) {
        FireAdInfoEvent(format, platform::AdInfoEvent::Hidden, adUnit, info);
    }
    // Unlike the other shortcuts this one has no default info, so a test has to say what was paid.
    void FireRevenuePaid(platform::AdFormat format, const std::string& adUnit,
                         const platform::AdInfo& info) {
        FireAdInfoEvent(format, platform::AdInfoEvent::RevenuePaid, adUnit, info);
    }
    // Load failures have their own lists because their handlers take an error in place of the ad
    // info.
    void FireLoadFailed(platform::AdFormat format, const std::string& adUnit,
                        const platform::MediationError& error) {
        loadFailed_[format].Fire(adUnit, error);
    }
    // Handlers of this notification receive both the error and the ad info, hence a third kind of
    // list.
    void FireDisplayFailed(platform::AdFormat format, const std::string& adUnit,
                           const platform::MediationError& error,
                           const platform::AdInfo& info = {}) {
        displayFailed_[format].Fire(adUnit, error, info);
    }
    // Takes no format: rewards have a single list, which TotalSubscriberCount assigns to the
    // Rewarded format.
    void FireRewardReceived(const std::string& adUnit, const platform::AdReward& reward = {},
                            const platform::AdInfo& info = {}) {
        rewardReceived_.Fire(adUnit, reward, info);
    }

    // --- Inspection ------------------------------------------------------------------------

    int SubscriberCount(platform::AdFormat format, platform::AdInfoEvent event) const {
        // Uses find because operator[] would insert an entry and cannot be called on a const map.
        // A pair never subscribed to or fired counts as 0.
        auto it = adInfo_.find({format, event});
        return it == adInfo_.end() ? 0 : it->second.Count();
    }
    int LoadFailedSubscriberCount(platform::AdFormat format) const {
        auto it = loadFailed_.find(format);
        return it == loadFailed_.end() ? 0 : it->second.Count();
    }
    int DisplayFailedSubscriberCount(platform::AdFormat format) const {
        auto it = displayFailed_.find(format);
        return it == displayFailed_.end() ? 0 : it->second.Count();
    }
    int RewardReceivedSubscriberCount() const { return rewardReceived_.Count(); }
    int SdkInitializedSubscriberCount() const { return sdkInitialized_.Count(); }

    /// Every subscription of `format`, all notifications together.
    int TotalSubscriberCount(platform::AdFormat format) const {
        // Example: an Interstitial with two Loaded, one Hidden and one load-failed subscription
        // gives 1 + 0 here, then 2 + 1 from the loop, 4 in total.
        int n = LoadFailedSubscriberCount(format) + DisplayFailedSubscriberCount(format);
        for (const auto& [key, subscribers] : adInfo_) {
            // The key is (format, event), so comparing its first part sums all events of the
            // format.
            n += key.first == format ? subscribers.Count() : 0;
        }
        // The reward list is not keyed by format, so it is added for Rewarded alone; otherwise
        // every format's total would include it. SDK-initialized subscriptions belong to no format
        // and are never counted here.
        if (format == platform::AdFormat::Rewarded) {
            n += RewardReceivedSubscriberCount();
        }
        return n;
    }

    // --- platform::MediationSdk ------------------------------------------------------------

    void SetHasUserConsent(bool hasConsent) override {
        calls.Record("SetHasUserConsent", hasConsent);
    }
    void SetDoNotSell(bool doNotSell) override { calls.Record("SetDoNotSell", doNotSell); }
    void SetSdkKey(const std::string& sdkKey) override { calls.Record("SetSdkKey", sdkKey); }
    // Only records the call. Subscribers hear nothing until the test calls FireSdkInitialized,
    // which lets it examine the state between the request and the answer.
    void InitializeSdk() override { calls.Record("InitializeSdk"); }

    // As in all the subscribe and unsubscribe operations, the call is recorded before the list
    // changes, so a call armed to throw leaves its line but no change in the list.
    void SubscribeSdkInitialized(const platform::SdkInitializedHandler& handler) override {
        calls.Record("SubscribeSdkInitialized");
        sdkInitialized_.Subscribe(handler);
    }
    void UnsubscribeSdkInitialized(const platform::SdkInitializedHandler& handler) override {
        calls.Record("UnsubscribeSdkInitialized");
        sdkInitialized_.Unsubscribe(handler);
    }
    // Format and event together choose the list, so a handler wanting Loaded for two formats must
    // be subscribed twice, and removed with the same pair each time.
    void SubscribeAdInfoEvent(platform::AdFormat format, platform::AdInfoEvent event,
                              const platform::AdInfoHandler& handler) override {
        calls.Record("SubscribeAdInfoEvent", format, event);
        adInfo_[{format, event}].Subscribe(handler);
    }
    void UnsubscribeAdInfoEvent(platform::AdFormat format, platform::AdInfoEvent event,
                                const platform::AdInfoHandler& handler) override {
        calls.Record("UnsubscribeAdInfoEvent", format, event);
        // The handler is found by equality, so a newly built delegate with the same target and
        // method removes the earlier one. One that is not subscribed leaves the list as it was.
        adInfo_[{format, event}].Unsubscribe(handler);
    }
    void SubscribeLoadFailed(platform::AdFormat format,
                             const platform::AdLoadFailedHandler& handler) override {
        calls.Record("SubscribeLoadFailed", format);
        loadFailed_[format].Subscribe(handler);
    }
    void UnsubscribeLoadFailed(platform::AdFormat format,
                               const platform::AdLoadFailedHandler& handler) override {
        calls.Record("UnsubscribeLoadFailed", format);
        loadFailed_[format].Unsubscribe(handler);
    }
    void SubscribeDisplayFailed(platform::AdFormat format,
                                const platform::AdDisplayFailedHandler& handler) override {
        calls.Record("SubscribeDisplayFailed", format);
        displayFailed_[format].Subscribe(handler);
    }
    void UnsubscribeDisplayFailed(platform::AdFormat format,
                                  const platform::AdDisplayFailedHandler& handler) override {
        calls.Record("UnsubscribeDisplayFailed", format);
        displayFailed_[format].Unsubscribe(handler);
    }
    void SubscribeRewardReceived(const platform::AdRewardHandler& handler) override {
        calls.Record("SubscribeRewardReceived");
        rewardReceived_.Subscribe(handler);
    }
    void UnsubscribeRewardReceived(const platform::AdRewardHandler& handler) override {
        calls.Record("UnsubscribeRewardReceived");
        rewardReceived_.Unsubscribe(handler);
    }

    void SetBannerWidth(const std::string& adUnit, float widthPixels) override {
        calls.Record("SetBannerWidth", adUnit, widthPixels);
    }
    // Banner operations change no state here: showing a banner that was never created or loaded is
    // accepted, and a test checks the order through calls.
    void CreateBanner(const std::string& adUnit, platform::BannerPosition position) override {
        calls.Record("CreateBanner", adUnit, position);
    }
    void SetBannerExtraParameter(const std::string& adUnit, const std::string& key,
                                 const std::string& value) override {
        calls.Record("SetBannerExtraParameter", adUnit, key, value);
    }
    void SetBannerBackgroundColor(const std::string& adUnit,
                                  const platform::AdColor& color) override {
        // The colour is recorded as four separate components in the order r, g, b, a, so the line
        // has five arguments with the ad unit.
        calls.Record("SetBannerBackgroundColor", adUnit, color.r, color.g, color.b, color.a);
    }
    void LoadBanner(const std::string& adUnit) override { calls.Record("LoadBanner", adUnit); }
    void ShowBanner(const std::string& adUnit) override { calls.Record("ShowBanner", adUnit); }
    void HideBanner(const std::string& adUnit) override { calls.Record("HideBanner", adUnit); }

    void CreateMRec(const std::string& adUnit, platform::BannerPosition position) override {
        calls.Record("CreateMRec", adUnit, position);
    }
    void ShowMRec(const std::string& adUnit) override { calls.Record("ShowMRec", adUnit); }
    void HideMRec(const std::string& adUnit) override { calls.Record("HideMRec", adUnit); }

    void LoadInterstitial(const std::string& adUnit) override {
        calls.Record("LoadInterstitial", adUnit);
    }
    // The ad unit is only recorded; the answer depends on the format, so two interstitial units
    // cannot differ in readiness.
    bool IsInterstitialReady(const std::string& adUnit) override {
        calls.Record("IsInterstitialReady", adUnit);
        return Ready(platform::AdFormat::Interstitial);
    }
    // Placement and custom data keep their places in the line even when absent: an empty optional
    // is recorded as "none". Readiness is not checked, and no Displayed or Hidden event follows
    // unless the test fires it.
    void ShowInterstitial(const std::string& adUnit, const std::optional<std::string>& placement,
                          const std::optional<std::string>& customData) override {
        calls.Record("ShowInterstitial", adUnit, placement, customData);
    }

    void LoadRewardedAd(const std::string& adUnit) override {
        calls.Record("LoadRewardedAd", adUnit);
    }
    bool IsRewardedAdReady(const std::string& adUnit) override {
        calls.Record("IsRewardedAdReady", adUnit);
        return Ready(platform::AdFormat::Rewarded);
    }
    void ShowRewardedAd(const std::string& adUnit, const std::optional<std::string>& placement,
                        const std::optional<std::string>& customData) override {
        calls.Record("ShowRewardedAd", adUnit, placement, customData);
    }

    void LoadAppOpenAd(const std::string& adUnit) override {
        calls.Record("LoadAppOpenAd", adUnit);
    }
    // Each query leaves a line, so code that polls for readiness shows every poll in the record.
    bool IsAppOpenAdReady(const std::string& adUnit) override {
        calls.Record("IsAppOpenAdReady", adUnit);
        return Ready(platform::AdFormat::AppOpen);
    }
    void ShowAppOpenAd(const std::string& adUnit, const std::optional<std::string>& placement,
                       const std::optional<std::string>& customData) override {
        calls.Record("ShowAppOpenAd", adUnit, placement, customData);
    }

  private:
    // A format that SetReady never named is not ready. The lookup uses find, so asking does not
    // add an entry.
    bool Ready(platform::AdFormat format) const {
        auto it = ready_.find(format);
        return it != ready_.end() && it->second;
    }

    std::map<platform::AdFormat, bool> ready_;
    FakeSubscribers<void(const platform::MediationSdkConfiguration&)> sdkInitialized_;
    // Keyed by format and event together, which keeps one map for all ad-info notifications
    // instead of one per event.
    std::map<std::pair<platform::AdFormat, platform::AdInfoEvent>,
             FakeSubscribers<void(const std::string&, const platform::AdInfo&)>>
        adInfo_;
    std::map<platform::AdFormat,
             FakeSubscribers<void(const std::string&, const platform::MediationError&)>>
        loadFailed_;
    std::map<platform::AdFormat,
             FakeSubscribers<void(const std::string&, const platform::MediationError&,
                                  const platform::AdInfo&)>>
        displayFailed_;
    FakeSubscribers<void(const std::string&, const platform::AdReward&, const platform::AdInfo&)>
        rewardReceived_;
};

}  // namespace fakes
