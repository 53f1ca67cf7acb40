/*
 * Checks how the bridge turns the state of the simulated ad network into what the screen layer
 * draws, and how a press on the close button travels back to the network. The fixture makes loads
 * and shows certain to succeed and records hidden notifications. One test follows a full-screen ad
 * of each such format from show to close, the other follows a banner and an MRec from creation to
 * hiding. Simulated time has to run between a load and its result, so the tests step frames before
 * they read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AdScreenBridge.h"
#include "backends/sim/MediationSettings.h"
#include "backends/sim/SimMediationSdk.h"
#include "support/SimFixture.h"

namespace {

using platform::AdFormat;
using platform::sim::SimMediationSdk;

class AdScreenBridgeTest : public testing_support::SimFixture {
  protected:
    AdScreenBridgeTest() {
        for (AdFormat format : {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial,
                                AdFormat::Rewarded, AdFormat::AppOpen}) {
            // Certain fills and no errors keep chance out of the outcome. The network name is
            // built from the format, so a check can tell whose ad the bridge reported.
            mediation.For(format).fillRate = 1.0;
            mediation.For(format).loadErrorRate = 0.0;
            mediation.For(format).displayErrorRate = 0.0;
            mediation.For(format).showSeconds = 6.0;
            mediation.For(format).networkName = std::string("Net") + ToString(format);
        }
        sdk = std::make_unique<SimMediationSdk>(timers, file, mediation, 5);
        for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
            // Keeps the unit of each full-screen ad that closes, which lets a test see that the
            // network itself announced the close.
            sdk->SubscribeAdInfoEvent(format, platform::AdInfoEvent::Hidden,
                                      platform::AdInfoHandler::Lambda(
                                          [this](const std::string& unit, const platform::AdInfo&) {
                                              hidden.push_back(unit);
                                          }));
        }
        sdk->InitializeSdk();
        // Runs just past the initialization time, so each test begins with the network's start-up
        // delay behind it.
        RunFor(mediation.initializationSeconds + 0.1);
    }

    // Waits out the longest load latency before showing, so the ad is there whatever latency was
    // drawn. Returns right after the show call, leaving the caller to run time on. Any format
    // other than Interstitial and Rewarded takes the app-open path, so a banner or MRec must not
    // be passed.
    void LoadAndShow(AdFormat format, const std::string& unit) {
        switch (format) {
            case AdFormat::Interstitial:
                sdk->LoadInterstitial(unit);
                RunFor(mediation.For(format).loadLatencyMaxSeconds + 0.1);
                sdk->ShowInterstitial(unit, std::nullopt, std::nullopt);
                break;
            case AdFormat::Rewarded:
                sdk->LoadRewardedAd(unit);
                RunFor(mediation.For(format).loadLatencyMaxSeconds + 0.1);
                sdk->ShowRewardedAd(unit, std::nullopt, std::nullopt);
                break;
            default:
                sdk->LoadAppOpenAd(unit);
                RunFor(mediation.For(format).loadLatencyMaxSeconds + 0.1);
                sdk->ShowAppOpenAd(unit, std::nullopt, std::nullopt);
                break;
        }
    }

    platform::sim::MediationSettings mediation;
    std::unique_ptr<SimMediationSdk> sdk;
    std::vector<std::string> hidden;
};

TEST_F(AdScreenBridgeTest, TheAdOnScreenIsDrawnAndThePressOnItsCloseButtonClosesIt) {
    for (AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::AppOpen}) {
        SCOPED_TRACE(ToString(format));
        // The fixture lives through all three rounds, so the closes of the round before are
        // dropped first.
        hidden.clear();
        app::AdScreenBridge bridge(*sdk);
        EXPECT_FALSE(bridge.Read().fullScreen);
        LoadAndShow(format, "fs");
        // One second of the 6-second show passes, which leaves the 5 seconds expected below, give
        // or take a frame.
        RunFor(1.0);
        ASSERT_TRUE(bridge.FullScreenUp());
        const platform::sdl::AdScreen screen = bridge.Read();
        ASSERT_TRUE(screen.fullScreen);
        EXPECT_EQ(screen.fullScreen->format, ToString(format));
        EXPECT_EQ(screen.fullScreen->network, std::string("Net") + ToString(format));
        EXPECT_NEAR(screen.fullScreen->secondsLeft, 5.0, 0.05);
        EXPECT_TRUE(screen.fullScreen->closable);

        bridge.ClosePressed();
        // A single frame is far shorter than the 5 seconds left, so an ad gone after it was closed
        // by the press.
        Frame();
        EXPECT_FALSE(bridge.FullScreenUp());
        EXPECT_FALSE(bridge.Read().fullScreen);
        EXPECT_EQ(hidden, std::vector<std::string>{"fs"}) << "closed by the press, not by time";
    }
}

TEST_F(AdScreenBridgeTest, ViewsOnScreenComeWithTheirAnchorsNetworksAndLooks) {
    app::AdScreenBridge bridge(*sdk);
    // The width is set before the banner exists and the colour after it; both must reach the view
    // that the bridge reads.
    sdk->SetBannerWidth("b", 480.0f);
    sdk->CreateBanner("b", platform::BannerPosition::BottomCenter);
    sdk->SetBannerBackgroundColor("b", platform::AdColor{0.0f, 0.0f, 1.0f, 1.0f});
    sdk->CreateMRec("m", platform::BannerPosition::Centered);
    EXPECT_TRUE(bridge.Read().views.empty()) << "views are created hidden";
    sdk->ShowBanner("b");
    sdk->ShowMRec("m");
    // By the end of this wait both views are expected to name their network, the banner as well as
    // the MRec whose latency sets its length.
    RunFor(mediation.For(AdFormat::MRec).loadLatencyMaxSeconds + 0.1);
    const platform::sdl::AdScreen screen = bridge.Read();
    EXPECT_FALSE(screen.fullScreen);
    ASSERT_EQ(screen.views.size(), 2u);
    EXPECT_EQ(screen.views[0].format, AdFormat::Banner);
    EXPECT_EQ(screen.views[0].position, platform::BannerPosition::BottomCenter);
    EXPECT_EQ(screen.views[0].network, "NetBanner");
    EXPECT_EQ(screen.views[0].widthPixels, std::optional<float>(480.0f));
    EXPECT_EQ(screen.views[0].background, (platform::AdColor{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(screen.views[1].format, AdFormat::MRec);
    EXPECT_EQ(screen.views[1].position, platform::BannerPosition::Centered);
    EXPECT_EQ(screen.views[1].network, "NetMRec");
    // Hiding takes the view out of the next read, so the MRec moves from index 1 to index 0.
    sdk->HideBanner("b");
    ASSERT_EQ(bridge.Read().views.size(), 1u);
    EXPECT_EQ(bridge.Read().views[0].format, AdFormat::MRec);
}

}  // namespace
