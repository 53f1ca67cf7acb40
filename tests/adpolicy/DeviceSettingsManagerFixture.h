#pragma once

#include <string>

#include "adpolicy/AdConstants.h"
#include "adpolicy/DeviceSettingsDocument.h"
#include "adpolicy/DeviceSettingsManager.h"
#include "adpolicy/PolicyBuilders.h"
#include "engine/Engine.h"
#include "engine/serialization/JsonRecord.h"
#include "support/FakeResourceLoader.h"
#include "support/SystemFixture.h"

namespace adpolicy_test {

/// The ad switches that a policy set writes, with the two flags, as one comparable value.
struct Switches {
    bool isLowEndDevice, limitAds, banner, adaptiveBanner, native, staticAd, interstitial, rewarded,
        rewardedInterstitial, applovinAppOpen, admobAppOpen;
    int adDelay;
    bool operator==(const Switches&) const = default;
};

/// A persistent object with a DeviceSettingsManager whose template carries a given policy, on
/// the fake device of SystemFixture.
class DeviceSettingsManagerFixture : public testing_support::SystemFixture {
  protected:
    static constexpr const char* kTemplatePath = "AdsSettings";

    /// The text of a template whose root carries an AdsSettings with `policy` (written in the
    /// in-memory shape, as the packaged template is).
    static std::string TemplateText(const DeviceSettings& policy) {
        return R"({"kind": "template", "root": {"name": "AdsSettings", "components": [)"
               R"({"type": "AdsSettings", "fields": {"deviceSettings": )" +
               adpolicy::WriteDeviceSettings(policy) + "}}]}}";
    }

    /// The JSON-shape document of `policy`, which keeps each entry's battery threshold.
    static std::string Document(const DeviceSettings& policy) {
        return engine::serial::ToJson(adpolicy::ToDocument(policy, true));
    }

    /// A manager whose template carries `templatePolicy` and whose document is `document`
    /// (empty: the template's policy is written out and read back).
    adpolicy::DeviceSettingsManager& MakeManager(const DeviceSettings& templatePolicy,
                                                 const std::string& document) {
        loader.AddTemplate(kTemplatePath, TemplateText(templatePolicy));
        engine::GameObject& object = engine().CreateObject("AdController");
        auto& manager = object.AddComponent<adpolicy::DeviceSettingsManager>();
        manager._adsSettingsTemplate = loader.LoadTemplate(kTemplatePath);
        manager.deviceSettingsJson = document;
        return manager;
    }

    /// A manager whose document is the JSON shape of `policy`, applied.
    adpolicy::DeviceSettingsManager& Applied(const DeviceSettings& policy) {
        adpolicy::DeviceSettingsManager& manager = MakeManager(policy, Document(policy));
        manager.ApplyDeviceSettings();
        return manager;
    }

    /// The switches now.
    static Switches Now() {
        using adpolicy::AdConstants;
        return {AdConstants::isLowEndDevice,
                AdConstants::limitAds,
                AdConstants::showBannerAd,
                AdConstants::showAdaptiveBannerAd,
                AdConstants::showNativeBannerAd,
                AdConstants::showStaticAd,
                AdConstants::showInterstitialAd,
                AdConstants::showRewardedAd,
                AdConstants::showRewardedInterstitialAd,
                AdConstants::showApplovinAppOpen,
                AdConstants::showAdmobAppOpen,
                AdConstants::adDelay};
    }

    test::FakeResourceLoader loader{engine()};
};

}  // namespace adpolicy_test
