/*
 * Builds a simulated mediation SDK for a test and writes down the notifications it raises. A test
 * adjusts `mediation` through Unit, builds a simulator with Make or MakeInitialized, drives it
 * with Load, Ready and Show, and moves simulated time with the base fixture's RunFor. Handlers
 * subscribed in Make put what they receive into `heard`, which the test then reads directly or as
 * plain names through Said. The settings and `heard` belong to the fixture, not to a simulator, so
 * both carry over when one test builds several simulators in a loop.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backends/sim/SimMediationSdk.h"
#include "support/SimFixture.h"

namespace testing_support::sim_mediation {

using platform::AdFormat;
using platform::AdInfo;
using platform::AdInfoEvent;
using platform::MediationErrorCode;
using platform::sim::MediationSettings;
using platform::sim::SimMediationSdk;

// The events that share the AdInfoHandler type, so Make can subscribe to them in one loop. Load
// failures, display failures and rewards have handler types of their own and are subscribed
// separately.
inline constexpr AdInfoEvent kEvents[] = {AdInfoEvent::Loaded, AdInfoEvent::Displayed,
                                          AdInfoEvent::Clicked, AdInfoEvent::Hidden,
                                          AdInfoEvent::RevenuePaid};
inline constexpr AdFormat kFormats[] = {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial,
                                        AdFormat::Rewarded, AdFormat::AppOpen};
// The formats that Ready and Show can serve. Banner and MRec are views, which are shown and hidden
// by calls of their own.
inline constexpr AdFormat kFullScreen[] = {AdFormat::Interstitial, AdFormat::Rewarded,
                                           AdFormat::AppOpen};

/// One notification as a handler saw it, on its thread.
struct Heard {
    std::string what;
    AdInfo info;
    // Stays Unspecified for a notification that carries no error, so a test can compare the code
    // for successes too.
    MediationErrorCode code = MediationErrorCode::Unspecified;
    std::thread::id thread;
};

/// A sandbox ad network with certain outcomes (every load fills, no show fails) unless a test
/// says otherwise, and a record of what its subscribers heard.
class SimMediationSdkFixture : public SimFixture {
  protected:
    SimMediationSdkFixture() {
        // Certain outcomes unless a case asks for chance.
        for (AdFormat format : kFormats) {
            Unit(format).fillRate = 1.0;
            Unit(format).loadErrorRate = 0.0;
            Unit(format).displayErrorRate = 0.0;
        }
    }

    // Returns a reference into `mediation`, so an assignment changes the stored settings. The
    // tests make their changes before they build the simulator.
    platform::sim::AdUnitSettings& Unit(AdFormat format) { return mediation.For(format); }

    /// A simulator with `faults` whose every notification is appended to `heard`.
    std::unique_ptr<SimMediationSdk> Make(std::uint64_t seed = 11,
                                          const platform::DeviceInfo* network = nullptr) {
        // The handlers below capture `this`, so the fixture must outlive the simulator. A
        // simulator held in a local variable of the test body meets that.
        auto sdk =
            std::make_unique<SimMediationSdk>(timers, file, mediation, seed, network, faults);
        for (AdFormat format : kFormats) {
            for (AdInfoEvent event : kEvents) {
                sdk->SubscribeAdInfoEvent(
                    format, event,
                    platform::AdInfoHandler::Lambda(
                        [this, format, event](const std::string&, const AdInfo& info) {
                            // Names are the event, a space and the format, for example
                            // "RevenuePaid Banner". The tests compare these strings exactly.
                            Hear(std::string(ToString(event)) + " " + ToString(format), info);
                        }));
            }
            sdk->SubscribeLoadFailed(
                format, platform::AdLoadFailedHandler::Lambda(
                            [this, format](const std::string&, const platform::MediationError& e) {
                                // A load failure comes without ad info, so an empty AdInfo is
                                // stored beside the error code.
                                Hear(std::string("LoadFailed ") + ToString(format), {}, e.code);
                            }));
            sdk->SubscribeDisplayFailed(
                format, platform::AdDisplayFailedHandler::Lambda(
                            [this, format](const std::string&, const platform::MediationError& e,
                                           const AdInfo& info) {
                                Hear(std::string("DisplayFailed ") + ToString(format), info,
                                     e.code);
                            }));
        }
        sdk->SubscribeRewardReceived(platform::AdRewardHandler::Lambda(
            [this](const std::string&, const platform::AdReward&, const AdInfo& info) {
                Hear("Reward", info);
            }));
        return sdk;
    }

    void Hear(std::string what, const AdInfo& info,
              MediationErrorCode code = MediationErrorCode::Unspecified) {
        // The thread id is taken here, inside the handler's call, so it tells where the
        // notification was delivered and not where it was raised.
        heard.push_back({std::move(what), info, code, std::this_thread::get_id()});
    }

    std::vector<std::string> Said() const {
        std::vector<std::string> said;
        for (const Heard& h : heard) {
            said.push_back(h.what);
        }
        return said;
    }

    std::unique_ptr<SimMediationSdk> MakeInitialized(
        std::uint64_t seed = 11, const platform::DeviceInfo* network = nullptr) {
        auto sdk = Make(seed, network);
        sdk->InitializeSdk();
        // The extra 0.1 s carries the clock past the configured delay, so initialisation has
        // finished when the caller gets the simulator.
        RunFor(mediation.initializationSeconds + 0.1);
        return sdk;
    }

    static void Load(SimMediationSdk& sdk, AdFormat format, const std::string& unit) {
        switch (format) {
            case AdFormat::Interstitial:
                sdk.LoadInterstitial(unit);
                break;
            case AdFormat::Rewarded:
                sdk.LoadRewardedAd(unit);
                break;
            case AdFormat::AppOpen:
                sdk.LoadAppOpenAd(unit);
                break;
            default:
                // Banner lands here, and so would MRec, which has no case of its own. Callers that
                // need an MRec ad show the view instead.
                sdk.LoadBanner(unit);
                break;
        }
    }
    static bool Ready(SimMediationSdk& sdk, AdFormat format, const std::string& unit) {
        switch (format) {
            case AdFormat::Interstitial:
                return sdk.IsInterstitialReady(unit);
            case AdFormat::Rewarded:
                return sdk.IsRewardedAdReady(unit);
            default:
                // Stands for AppOpen. Call this with a full-screen format, since a view would be
                // asked about as an app-open ad.
                return sdk.IsAppOpenAdReady(unit);
        }
    }
    static void Show(SimMediationSdk& sdk, AdFormat format, const std::string& unit,
                     const std::optional<std::string>& placement = std::nullopt) {
        switch (format) {
            case AdFormat::Interstitial:
                sdk.ShowInterstitial(unit, placement, std::nullopt);
                break;
            case AdFormat::Rewarded:
                sdk.ShowRewardedAd(unit, placement, std::nullopt);
                break;
            default:
                sdk.ShowAppOpenAd(unit, placement, std::nullopt);
                break;
        }
    }

    /// Loads a full-screen ad and waits for its answer.
    void LoadAndWait(SimMediationSdk& sdk, AdFormat format, const std::string& unit) {
        Load(sdk, format, unit);
        // Waits for the longest latency the settings allow, so the answer is in whatever latency
        // was drawn. With a maximum of 2 s it runs 2.1 s.
        RunFor(Unit(format).loadLatencyMaxSeconds + 0.1);
    }

    MediationSettings mediation;
    std::vector<platform::sim::Fault> faults;
    // In order of arrival. It is not emptied when a new simulator is built, so tests clear it
    // before the part they want to check.
    std::vector<Heard> heard;
};

}  // namespace testing_support::sim_mediation
