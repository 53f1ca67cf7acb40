#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

namespace platform {
class AttributionInstance;
}  // namespace platform

namespace analytics {

/// Connects install attribution (platform::AttributionSdk) when it starts: the SDK instance of
/// the account, the Google Play store, the session, and the mediation SDK's ad impressions.
/// The account key is a build setting (ads::AdsIds::TenjinKey, from the data folder's ad
/// settings file), taken when the component is created; it is never logged. With no key, or
/// on a platform without an attribution SDK, attribution stays off with one information line.
///
/// Main thread only. No result is checked and nothing is retried; nothing ends the connection.
class TenjinSdkInitializer : public engine::Component {
  public:
    /// The component last created; a later one replaces an earlier one, nothing is destroyed.
    static inline engine::Ref<TenjinSdkInitializer> initializer;

  private:
    /// The attribution account key.
    std::string tenjinKey;
    /// The SDK instance of the account, obtained by TenjinConnect; none before.
    std::shared_ptr<platform::AttributionInstance> instance;

  public:
    /// Obtains the SDK instance of the account key, sets the store to Google Play, connects and
    /// subscribes the SDK to the mediation SDK's ad impressions. Runs at start; may run again.
    void TenjinConnect();

    /// Forgets `initializer`; for tests.
    static void ResetInstance() { initializer.Reset(); }

    static void Describe(engine::TypeRegistry::Builder<TenjinSdkInitializer>& t);

  protected:
    /// Registers this component as `initializer` and takes the account key of the build.
    void Awake() override;
    /// Connects.
    void Start() override;

  private:
    friend struct TenjinSdkInitializerProbe;

    // Purchase reports through the instance TenjinConnect keeps; nothing in the game calls them
    // yet. Without a connected instance they report nothing.

    /// Reports an App Store purchase: its six values in order, no signature.
    void CompletedIosPurchase(const std::string& ProductId, const std::string& CurrencyCode,
                              int Quantity, double UnitPrice, const std::string& TransactionId,
                              const std::string& Receipt);
    /// Reports a Google Play purchase: no transaction identifier, then receipt and signature.
    void CompletedAndroidPurchase(const std::string& ProductId, const std::string& CurrencyCode,
                                  int Quantity, double UnitPrice, const std::string& Receipt,
                                  const std::string& Signature);
};

}  // namespace analytics
