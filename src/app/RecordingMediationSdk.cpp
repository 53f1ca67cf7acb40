/*
 * Stands in front of a mediation backend and writes each call, and each notification subscribed
 * through it, to a timeline and to an optional watch. Calls go through Pass, or through Ask when
 * they return an answer. A subscription gives the backend a wrapper made by Wrap in place of the
 * caller's handler, and unsubscribing finds that wrapper again with Unwrap. The wrappers of one
 * notification share a Relay, whose countdown makes the first of them call Heard and the last call
 * Done. One mutex guards the relays, and it is released before the timeline, the watch or a
 * handler runs.
 */
#include "app/RecordingMediationSdk.h"

#include <cstdio>
#include <utility>

namespace app {
namespace {

using platform::AdFormat;
using platform::AdInfo;
using platform::AdInfoEvent;
using platform::MediationError;
using Kind = AdTimelineEntry::Kind;

// The result indexes arrays of kFormats entries without a bounds check, so a format with a value
// of 5 or more needs a larger kFormats first.
std::size_t Index(AdFormat format) {
    return static_cast<std::size_t>(format);
}

SdkEvent EventOf(AdInfoEvent event) {
    switch (event) {
        case AdInfoEvent::Loaded:
            return SdkEvent::Loaded;
        case AdInfoEvent::Displayed:
            return SdkEvent::Displayed;
        case AdInfoEvent::Clicked:
            return SdkEvent::Clicked;
        case AdInfoEvent::Hidden:
            return SdkEvent::Hidden;
        case AdInfoEvent::RevenuePaid:
            return SdkEvent::RevenuePaid;
    }
    // Reached only by a value outside the cases above. A new AdInfoEvent needs its own case, or it
    // is reported as Loaded.
    return SdkEvent::Loaded;
}

/// " show 3", " revenue $0.002000": what an ad-info record says that matters here.
std::string InfoText(const AdInfo& info, bool revenue) {
    // Each part brings its own leading space, so the result can be appended straight to an event
    // name and is empty when there is nothing to say. Show 3 with placement "menu" gives " show 3
    // placement menu".
    std::string text;
    if (info.showId != 0) {
        text += " show " + std::to_string(info.showId);
    }
    if (!info.placement.empty()) {
        text += " placement " + info.placement;
    }
    if (revenue) {
        char amount[48];
        // Six decimals keep the tiny amounts paid for one show visible: 0.002 becomes $0.002000.
        // An amount too long for the buffer is cut, not written past its end.
        std::snprintf(amount, sizeof amount, " revenue $%.6f", info.revenue);
        text += amount;
    }
    return text;
}

// Tells an absent placement from an empty one: no value adds nothing, while an empty string still
// adds the word "placement". InfoText, by contrast, skips an empty placement.
std::string PlacementText(const std::optional<std::string>& placement) {
    return placement ? " placement " + *placement : std::string();
}

SdkCall Call(SdkAction action, std::optional<AdFormat> format, std::string text) {
    return SdkCall{action, format, std::move(text)};
}

}  // namespace

RecordingMediationSdk::RecordingMediationSdk(platform::MediationSdk& backend, AdTimeline& timeline,
                                             MediationWatch* watch)
    : backend_(backend), timeline_(timeline), watch_(watch) {}

// Only the flag changes here; nothing is unsubscribed. The wrappers share ownership of the flag,
// so those still held by the backend can read it after this object is gone.
RecordingMediationSdk::~RecordingMediationSdk() {
    *alive_ = false;
}

// Builds the wrapper for one subscription and registers it in the relay. With two registrations,
// the first wrapper to run sets remaining from 0 to 2 and calls Heard, its handler takes the count
// to 1, and the second handler takes it to 0, which calls Done. This relies on the backend running
// every registered wrapper once for each notification.
template <class Signature, class Describe>
typename RecordingMediationSdk::Relay<Signature>::Handler RecordingMediationSdk::Wrap(
    Relay<Signature>& relay, const typename Relay<Signature>::Handler& handler, Describe describe) {
    using Handler = typename Relay<Signature>::Handler;
    Handler wrapper =
        Handler::Lambda([this, alive = alive_, &relay, handler, describe](const auto&... args) {
            // This test has to come before anything else, because the relay and the mutex are
            // members of the recorder and may be used only while it exists.
            if (!*alive) {
                handler(args...);
                return;
            }
            bool first = false;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                // Zero means that no notification is under way in this relay, so this wrapper is
                // the first to hear a new one.
                if (relay.remaining == 0) {
                    // The count is taken once, at the start. A handler that subscribes another one
                    // during the delivery does not change it.
                    relay.remaining = relay.registrations.size();
                    // The description is made once for each notification, from the first wrapper's
                    // arguments, and is kept for Done.
                    relay.current = describe(args...);
                    first = true;
                }
            }
            // The lock is released by now. A handler or a watch may subscribe or unsubscribe,
            // which locks the same non-recursive mutex in Wrap or Unwrap and would otherwise
            // deadlock.
            if (first) {
                Heard(relay.current);
            }
            bool last = false;
            try {
                handler(args...);
            } catch (...) {
                // A handler that throws still counts as having heard the notification, so the
                // countdown goes on. The exception passes to the backend, and this wrapper does
                // not call Done even if it was the last.
                const std::lock_guard<std::mutex> lock(mutex_);
                relay.remaining = relay.remaining > 0 ? relay.remaining - 1 : 0;
                throw;
            }
            SdkNotification done;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                // The count is unsigned, so taking one from zero would wrap to a huge number, and
                // the next notification would not be seen as new.
                relay.remaining = relay.remaining > 0 ? relay.remaining - 1 : 0;
                last = relay.remaining == 0;
                if (last) {
                    // Copied under the lock, because Done runs after its release, when a new
                    // notification may already be replacing relay.current.
                    done = relay.current;
                }
            }
            if (last) {
                Done(done);
            }
        });
    const std::lock_guard<std::mutex> lock(mutex_);
    // Both are kept: the caller later unsubscribes with its own handler, but the backend knows
    // only the wrapper.
    relay.registrations.push_back({handler, wrapper});
    return wrapper;
}

// Searches from the oldest registration and removes one match. A handler subscribed twice
// therefore needs two calls, each giving back a different wrapper.
template <class Signature>
typename RecordingMediationSdk::Relay<Signature>::Handler RecordingMediationSdk::Unwrap(
    Relay<Signature>& relay, const typename Relay<Signature>::Handler& handler) {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = relay.registrations.begin(); it != relay.registrations.end(); ++it) {
        if (it->handler == handler) {
            // Copied before the erase, which destroys the entry that holds it.
            auto wrapper = it->wrapper;
            relay.registrations.erase(it);
            return wrapper;
        }
    }
    return handler;
}

// The timeline entry comes before the backend call, so notifications that the backend delivers
// during the call appear after it. If the backend throws, the entry stays but AfterCall is not
// reached.
template <class Forward>
void RecordingMediationSdk::Pass(const SdkCall& call, Forward&& forward) {
    timeline_.Add(Kind::Call, call.format, call.text);
    if (watch_) {
        watch_->BeforeCall(call);
    }
    forward();
    if (watch_) {
        watch_->AfterCall(call);
    }
}

// Unlike Pass, the entry is written after the backend has returned, since it contains the answer,
// as in "IsInterstitialReady: yes". Whatever gets recorded during the query therefore stands
// before it. The watch receives the call text without the answer.
template <class Forward>
bool RecordingMediationSdk::Ask(const SdkCall& call, Forward&& forward) {
    if (watch_) {
        watch_->BeforeCall(call);
    }
    const bool answer = forward();
    timeline_.Add(Kind::Call, call.format, call.text + (answer ? ": yes" : ": no"));
    if (watch_) {
        watch_->AfterCall(call);
    }
    return answer;
}

// The timeline has the entry before the watch is told, so anything the watch adds to the timeline
// comes after the notification it reacts to.
void RecordingMediationSdk::Heard(const SdkNotification& notification) {
    timeline_.Add(Kind::Notification, notification.format, notification.text);
    if (watch_) {
        watch_->Notified(notification);
    }
}

// Adds nothing to the timeline: the end of the handling is told to the watch alone.
void RecordingMediationSdk::Done(const SdkNotification& notification) {
    if (watch_) {
        watch_->Handled(notification);
    }
}

// --- Consent and start-up --------------------------------------------------------------------

void RecordingMediationSdk::SetHasUserConsent(bool hasConsent) {
    // Set-up calls that concern no single ad format carry an empty format.
    Pass(Call(SdkAction::Setup, std::nullopt,
              std::string("SetHasUserConsent ") + (hasConsent ? "true" : "false")),
         [&] { backend_.SetHasUserConsent(hasConsent); });
}

void RecordingMediationSdk::SetDoNotSell(bool doNotSell) {
    Pass(Call(SdkAction::Setup, std::nullopt,
              std::string("SetDoNotSell ") + (doNotSell ? "true" : "false")),
         [&] { backend_.SetDoNotSell(doNotSell); });
}

void RecordingMediationSdk::SetSdkKey(const std::string& sdkKey) {
    // NOTE: a build setting: only whether one was given.
    Pass(Call(SdkAction::Setup, std::nullopt,
              std::string("SetSdkKey ") + (sdkKey.empty() ? "(empty)" : "(given)")),
         [&] { backend_.SetSdkKey(sdkKey); });
}

void RecordingMediationSdk::InitializeSdk() {
    Pass(Call(SdkAction::Setup, std::nullopt, "InitializeSdk"), [&] { backend_.InitializeSdk(); });
}

// --- Subscriptions ---------------------------------------------------------------------------

void RecordingMediationSdk::SubscribeSdkInitialized(
    const platform::SdkInitializedHandler& handler) {
    Pass(Call(SdkAction::Subscribe, std::nullopt, "SubscribeSdkInitialized"), [&] {
        // Wrap runs while the arguments are evaluated, so the registration exists before the
        // backend sees the wrapper. A backend that notifies during the subscription then finds a
        // count of at least one.
        backend_.SubscribeSdkInitialized(
            Wrap(initialized_, handler, [](const platform::MediationSdkConfiguration&) {
                return SdkNotification{SdkEvent::SdkInitialized, std::nullopt, 0, "SdkInitialized"};
            }));
    });
}

void RecordingMediationSdk::UnsubscribeSdkInitialized(
    const platform::SdkInitializedHandler& handler) {
    // Unwrap takes the registration out before the backend drops the wrapper, so a notification
    // that starts afterwards no longer counts it.
    Pass(Call(SdkAction::Subscribe, std::nullopt, "UnsubscribeSdkInitialized"),
         [&] { backend_.UnsubscribeSdkInitialized(Unwrap(initialized_, handler)); });
}

// Every pair of format and event has a relay of its own, so a Loaded of one format never counts
// down the subscribers of another.
void RecordingMediationSdk::SubscribeAdInfoEvent(AdFormat format, AdInfoEvent event,
                                                 const platform::AdInfoHandler& handler) {
    Pass(Call(SdkAction::Subscribe, format, std::string("Subscribe ") + platform::ToString(event)),
         [&] {
             // Worked out here and captured by value, because the wrapper runs long after this
             // call has returned.
             const SdkEvent sdkEvent = EventOf(event);
             // The amount is written for RevenuePaid only; the other events leave it out even
             // though they carry an AdInfo too.
             const bool revenue = event == AdInfoEvent::RevenuePaid;
             backend_.SubscribeAdInfoEvent(
                 format, event,
                 Wrap(adInfo_[Index(format)][static_cast<std::size_t>(event)], handler,
                      [format, event, sdkEvent, revenue](const std::string&, const AdInfo& info) {
                          // The first argument is left unnamed and stays out of the text.
                          return SdkNotification{
                              sdkEvent, format, info.showId,
                              platform::ToString(event) + InfoText(info, revenue)};
                      }));
         });
}

void RecordingMediationSdk::UnsubscribeAdInfoEvent(AdFormat format, AdInfoEvent event,
                                                   const platform::AdInfoHandler& handler) {
    Pass(
        Call(SdkAction::Subscribe, format, std::string("Unsubscribe ") + platform::ToString(event)),
        [&] {
            backend_.UnsubscribeAdInfoEvent(
                format, event,
                Unwrap(adInfo_[Index(format)][static_cast<std::size_t>(event)], handler));
        });
}

void RecordingMediationSdk::SubscribeLoadFailed(AdFormat format,
                                                const platform::AdLoadFailedHandler& handler) {
    Pass(Call(SdkAction::Subscribe, format, "Subscribe LoadFailed"), [&] {
        backend_.SubscribeLoadFailed(
            format, Wrap(loadFailed_[Index(format)], handler,
                         [format](const std::string&, const MediationError& error) {
                             // This notification carries no AdInfo, so the show is 0 and the text
                             // holds just the error code.
                             return SdkNotification{
                                 SdkEvent::LoadFailed, format, 0,
                                 std::string("LoadFailed ") + platform::ToString(error.code)};
                         }));
    });
}

void RecordingMediationSdk::UnsubscribeLoadFailed(AdFormat format,
                                                  const platform::AdLoadFailedHandler& handler) {
    Pass(Call(SdkAction::Subscribe, format, "Unsubscribe LoadFailed"), [&] {
        backend_.UnsubscribeLoadFailed(format, Unwrap(loadFailed_[Index(format)], handler));
    });
}

void RecordingMediationSdk::SubscribeDisplayFailed(
    AdFormat format, const platform::AdDisplayFailedHandler& handler) {
    Pass(Call(SdkAction::Subscribe, format, "Subscribe DisplayFailed"), [&] {
        backend_.SubscribeDisplayFailed(
            format,
            Wrap(displayFailed_[Index(format)], handler,
                 [format](const std::string&, const MediationError& error, const AdInfo& info) {
                     // A failed display does carry an AdInfo, so the show and the placement follow
                     // the error code, without a revenue.
                     return SdkNotification{SdkEvent::DisplayFailed, format, info.showId,
                                            std::string("DisplayFailed ") +
                                                platform::ToString(error.code) +
                                                InfoText(info, false)};
                 }));
    });
}

void RecordingMediationSdk::UnsubscribeDisplayFailed(
    AdFormat format, const platform::AdDisplayFailedHandler& handler) {
    Pass(Call(SdkAction::Subscribe, format, "Unsubscribe DisplayFailed"), [&] {
        backend_.UnsubscribeDisplayFailed(format, Unwrap(displayFailed_[Index(format)], handler));
    });
}

// The backend call takes no format, so the records name Rewarded themselves and one relay serves
// every reward subscription.
void RecordingMediationSdk::SubscribeRewardReceived(const platform::AdRewardHandler& handler) {
    Pass(Call(SdkAction::Subscribe, AdFormat::Rewarded, "Subscribe RewardReceived"), [&] {
        backend_.SubscribeRewardReceived(Wrap(
            reward_, handler,
            [](const std::string&, const platform::AdReward& reward, const AdInfo& info) {
                // The amount and the label come first, then the show and the placement, if there
                // are any.
                return SdkNotification{SdkEvent::RewardReceived, AdFormat::Rewarded, info.showId,
                                       "RewardReceived " + std::to_string(reward.amount) + " " +
                                           reward.label + InfoText(info, false)};
            }));
    });
}

void RecordingMediationSdk::UnsubscribeRewardReceived(const platform::AdRewardHandler& handler) {
    Pass(Call(SdkAction::Subscribe, AdFormat::Rewarded, "Unsubscribe RewardReceived"),
         [&] { backend_.UnsubscribeRewardReceived(Unwrap(reward_, handler)); });
}

// --- Banner and MREC -------------------------------------------------------------------------

void RecordingMediationSdk::SetBannerWidth(const std::string& adUnit, float widthPixels) {
    char text[64];
    // Only the text is rounded, so 320.4 reads as 320 while the backend gets the exact width. Even
    // the largest finite float, with 39 digits, fits in the buffer.
    std::snprintf(text, sizeof text, "SetBannerWidth %.0f", widthPixels);
    Pass(Call(SdkAction::Setup, AdFormat::Banner, text),
         [&] { backend_.SetBannerWidth(adUnit, widthPixels); });
}

void RecordingMediationSdk::CreateBanner(const std::string& adUnit,
                                         platform::BannerPosition position) {
    Pass(Call(SdkAction::Create, AdFormat::Banner,
              std::string("CreateBanner at ") + platform::ToString(position)),
         [&] { backend_.CreateBanner(adUnit, position); });
}

void RecordingMediationSdk::SetBannerExtraParameter(const std::string& adUnit,
                                                    const std::string& key,
                                                    const std::string& value) {
    // The key and the value are written out as given, unlike the SDK key, of which only the
    // presence is recorded.
    Pass(Call(SdkAction::Setup, AdFormat::Banner, "SetBannerExtraParameter " + key + "=" + value),
         [&] { backend_.SetBannerExtraParameter(adUnit, key, value); });
}

void RecordingMediationSdk::SetBannerBackgroundColor(const std::string& adUnit,
                                                     const platform::AdColor& color) {
    char text[96];
    // Two decimals are for reading only: 0.333 is written as 0.33, and the backend receives the
    // full colour.
    std::snprintf(text, sizeof text, "SetBannerBackgroundColor %.2f %.2f %.2f %.2f", color.r,
                  color.g, color.b, color.a);
    Pass(Call(SdkAction::Setup, AdFormat::Banner, text),
         [&] { backend_.SetBannerBackgroundColor(adUnit, color); });
}

void RecordingMediationSdk::LoadBanner(const std::string& adUnit) {
    // The text does not tell two banners apart: loads of different ad units leave the same entry.
    Pass(Call(SdkAction::Load, AdFormat::Banner, "LoadBanner"),
         [&] { backend_.LoadBanner(adUnit); });
}

void RecordingMediationSdk::ShowBanner(const std::string& adUnit) {
    Pass(Call(SdkAction::Show, AdFormat::Banner, "ShowBanner"),
         [&] { backend_.ShowBanner(adUnit); });
}

void RecordingMediationSdk::HideBanner(const std::string& adUnit) {
    Pass(Call(SdkAction::Hide, AdFormat::Banner, "HideBanner"),
         [&] { backend_.HideBanner(adUnit); });
}

void RecordingMediationSdk::CreateMRec(const std::string& adUnit,
                                       platform::BannerPosition position) {
    // MREC calls have their own format, so a watch can tell them from banner calls although both
    // use a BannerPosition.
    Pass(Call(SdkAction::Create, AdFormat::MRec,
              std::string("CreateMRec at ") + platform::ToString(position)),
         [&] { backend_.CreateMRec(adUnit, position); });
}

void RecordingMediationSdk::ShowMRec(const std::string& adUnit) {
    Pass(Call(SdkAction::Show, AdFormat::MRec, "ShowMRec"), [&] { backend_.ShowMRec(adUnit); });
}

void RecordingMediationSdk::HideMRec(const std::string& adUnit) {
    Pass(Call(SdkAction::Hide, AdFormat::MRec, "HideMRec"), [&] { backend_.HideMRec(adUnit); });
}

// --- Full-screen formats ---------------------------------------------------------------------

void RecordingMediationSdk::LoadInterstitial(const std::string& adUnit) {
    Pass(Call(SdkAction::Load, AdFormat::Interstitial, "LoadInterstitial"),
         [&] { backend_.LoadInterstitial(adUnit); });
}

bool RecordingMediationSdk::IsInterstitialReady(const std::string& adUnit) {
    // A query changes what is recorded, not what is answered: the backend's reply is returned as
    // it is.
    return Ask(Call(SdkAction::Query, AdFormat::Interstitial, "IsInterstitialReady"),
               [&] { return backend_.IsInterstitialReady(adUnit); });
}

void RecordingMediationSdk::ShowInterstitial(const std::string& adUnit,
                                             const std::optional<std::string>& placement,
                                             const std::optional<std::string>& customData) {
    // The placement is part of the text, but customData goes to the backend without being
    // recorded.
    Pass(Call(SdkAction::Show, AdFormat::Interstitial,
              "ShowInterstitial" + PlacementText(placement)),
         [&] { backend_.ShowInterstitial(adUnit, placement, customData); });
}

void RecordingMediationSdk::LoadRewardedAd(const std::string& adUnit) {
    Pass(Call(SdkAction::Load, AdFormat::Rewarded, "LoadRewardedAd"),
         [&] { backend_.LoadRewardedAd(adUnit); });
}

bool RecordingMediationSdk::IsRewardedAdReady(const std::string& adUnit) {
    return Ask(Call(SdkAction::Query, AdFormat::Rewarded, "IsRewardedAdReady"),
               [&] { return backend_.IsRewardedAdReady(adUnit); });
}

void RecordingMediationSdk::ShowRewardedAd(const std::string& adUnit,
                                           const std::optional<std::string>& placement,
                                           const std::optional<std::string>& customData) {
    // As for the interstitial, customData is passed on without appearing in the text.
    Pass(Call(SdkAction::Show, AdFormat::Rewarded, "ShowRewardedAd" + PlacementText(placement)),
         [&] { backend_.ShowRewardedAd(adUnit, placement, customData); });
}

void RecordingMediationSdk::LoadAppOpenAd(const std::string& adUnit) {
    Pass(Call(SdkAction::Load, AdFormat::AppOpen, "LoadAppOpenAd"),
         [&] { backend_.LoadAppOpenAd(adUnit); });
}

bool RecordingMediationSdk::IsAppOpenAdReady(const std::string& adUnit) {
    // Each query adds an entry, so a caller that polls for readiness fills the timeline with one
    // line per poll.
    return Ask(Call(SdkAction::Query, AdFormat::AppOpen, "IsAppOpenAdReady"),
               [&] { return backend_.IsAppOpenAdReady(adUnit); });
}

void RecordingMediationSdk::ShowAppOpenAd(const std::string& adUnit,
                                          const std::optional<std::string>& placement,
                                          const std::optional<std::string>& customData) {
    // The entry is written before the backend is asked to show, so it records the request and not
    // whether an ad appeared. The outcome comes as a Displayed or DisplayFailed notification, if
    // someone subscribed to it through the recorder.
    Pass(Call(SdkAction::Show, AdFormat::AppOpen, "ShowAppOpenAd" + PlacementText(placement)),
         [&] { backend_.ShowAppOpenAd(adUnit, placement, customData); });
}

}  // namespace app
