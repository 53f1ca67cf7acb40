#pragma once

#include "adpolicy/AdConstants.h"
#include "ads/AdsTypes.h"
#include "analytics/AnalyticsTypes.h"
#include "app/ComponentTypes.h"
#include "support/EngineFixture.h"
#include "support/FakeAnalyticsService.h"
#include "support/FakeAndroidBridge.h"
#include "support/FakeAttributionSdk.h"
#include "support/FakeDeviceInfo.h"
#include "support/FakeEngineAnalytics.h"
#include "support/FakeMediationSdk.h"
#include "support/FakeNativeAlert.h"
#include "support/FakePrefsStore.h"
#include "support/FakeRemoteConfigService.h"
#include "support/FakeReviewApi.h"

namespace testing_support {

/// An engine on the virtual clock with every component type of the app registered and a fake
/// of every platform kind the ad, analytics and prompt subsystems use. The process-wide statics
/// of those subsystems are reset before and after each test, so tests stay independent.
class SystemFixture : public EngineFixture {
  protected:
    SystemFixture() {
        ResetAllStatics();
        app::RegisterComponentTypes(engine().types());
        engine::Services& services = engine().services();
        services.Set<platform::PrefsStore>(&prefs);
        services.Set<platform::MediationSdk>(&mediation);
        services.Set<platform::AnalyticsService>(&analytics);
        services.Set<platform::EngineAnalytics>(&engineAnalytics);
        services.Set<platform::DeviceInfo>(&device);
        services.Set<platform::NativeAlert>(&alerts);
        services.Set<platform::ReviewApi>(&review);
        services.Set<platform::AndroidBridge>(&android);
        services.Set<platform::RemoteConfigService>(&remoteConfig);
        services.Set<platform::AttributionSdk>(&attribution);
    }

    void TearDown() override {
        EngineFixture::TearDown();
        ResetAllStatics();
    }

    static void ResetAllStatics() {
        adpolicy::AdConstants::ResetToInitialValues();
        ads::ResetStatics();
        analytics::ResetStatics();
    }

    test::FakePrefsStore prefs;
    fakes::FakeMediationSdk mediation;
    fakes::FakeAnalyticsService analytics;
    fakes::FakeEngineAnalytics engineAnalytics;
    fakes::FakeDeviceInfo device;
    fakes::FakeNativeAlert alerts;
    fakes::FakeReviewApi review;
    fakes::FakeAndroidBridge android;
    fakes::FakeRemoteConfigService remoteConfig;
    fakes::FakeAttributionSdk attribution;
};

}  // namespace testing_support
