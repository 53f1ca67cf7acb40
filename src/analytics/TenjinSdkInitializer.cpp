/*
 * Switches install attribution on in two steps: Awake publishes the component and takes the key,
 * then Start connects with it through TenjinConnect. The connection leaves its SDK object in
 * `instance`, which both purchase reports test before use, so a report made before a successful
 * connection does nothing.
 */
#include "analytics/TenjinSdkInitializer.h"

#include <optional>

#include "ads/AdsIds.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/AttributionSdk.h"

namespace analytics {

void TenjinSdkInitializer::Describe(engine::TypeRegistry::Builder<TenjinSdkInitializer>& t) {
    t.Method<&TenjinSdkInitializer::TenjinConnect>("TenjinConnect");
}

void TenjinSdkInitializer::Awake() {
    initializer = GetRef<TenjinSdkInitializer>();
    tenjinKey = ads::AdsIds::TenjinKey();
}

void TenjinSdkInitializer::Start() {
    TenjinConnect();
}

void TenjinSdkInitializer::TenjinConnect() {
    // NOTE: no line here may hold the key.
    if (tenjinKey.empty()) {
        // The message tells where the key belongs but never prints a value. Returning here, or
        // below when the service is absent, leaves `instance` as it was.
        engine::Log::Info(
            "Install attribution is off: the build settings hold no attribution key. Put it in "
            "the ad settings file (TenjinKey of " +
            std::string(ads::AdsIds::kFileName) + ")");
        return;
    }
    platform::AttributionSdk* sdk = engine().services().Get<platform::AttributionSdk>();
    if (!sdk) {
        engine::Log::Info("Install attribution is off: this platform has no attribution SDK");
        return;
    }
    // Kept in the member because the purchase reports need the same object later. The store type
    // is set before Connect, so it is already in place when the session opens.
    instance = sdk->GetInstance(tenjinKey);
    instance->SetAppStoreType(platform::AppStoreType::GooglePlay);
    instance->Connect();
    instance->SubscribeMediationImpressions();
}

void TenjinSdkInitializer::CompletedIosPurchase(const std::string& ProductId,
                                                const std::string& CurrencyCode, int Quantity,
                                                double UnitPrice, const std::string& TransactionId,
                                                const std::string& Receipt) {
    if (instance) {
        // The empty last argument is the signature. The Google Play report leaves the transaction
        // identifier empty instead, so position alone tells the two kinds apart.
        instance->Transaction(ProductId, CurrencyCode, Quantity, UnitPrice, TransactionId, Receipt,
                              std::nullopt);
    }
}

void TenjinSdkInitializer::CompletedAndroidPurchase(const std::string& ProductId,
                                                    const std::string& CurrencyCode, int Quantity,
                                                    double UnitPrice, const std::string& Receipt,
                                                    const std::string& Signature) {
    if (instance) {
        instance->Transaction(ProductId, CurrencyCode, Quantity, UnitPrice, std::nullopt, Receipt,
                              Signature);
    }
}

}  // namespace analytics
