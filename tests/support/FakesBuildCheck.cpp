// Every fake implements its whole interface: a fake that misses an operation added to a
// platform header fails to build here, even before a test uses it.

#include <type_traits>

#include "support/FakeAnalyticsService.h"
#include "support/FakeAndroidBridge.h"
#include "support/FakeAttributionSdk.h"
#include "support/FakeDeviceInfo.h"
#include "support/FakeEngineAnalytics.h"
#include "support/FakeGarbageCollector.h"
#include "support/FakeMediationSdk.h"
#include "support/FakeNativeAlert.h"
#include "support/FakeRemoteConfigService.h"
#include "support/FakeReviewApi.h"

static_assert(!std::is_abstract_v<fakes::FakeAnalyticsService>);
static_assert(!std::is_abstract_v<fakes::FakeAndroidBridge>);
static_assert(!std::is_abstract_v<fakes::FakeJavaObject>);
static_assert(!std::is_abstract_v<fakes::FakeAttributionSdk>);
static_assert(!std::is_abstract_v<fakes::FakeAttributionInstance>);
static_assert(!std::is_abstract_v<fakes::FakeDeviceInfo>);
static_assert(!std::is_abstract_v<fakes::FakeEngineAnalytics>);
static_assert(!std::is_abstract_v<fakes::FakeGarbageCollector>);
static_assert(!std::is_abstract_v<fakes::FakeMediationSdk>);
static_assert(!std::is_abstract_v<fakes::FakeNativeAlert>);
static_assert(!std::is_abstract_v<fakes::FakeAlertPopup>);
static_assert(!std::is_abstract_v<fakes::FakeRemoteConfigService>);
static_assert(!std::is_abstract_v<fakes::FakeFetchTask>);
static_assert(!std::is_abstract_v<fakes::FakeReviewApi>);
static_assert(!std::is_abstract_v<fakes::FakeReviewClient>);
