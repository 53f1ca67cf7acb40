#pragma once

#include <memory>
#include <optional>
#include <string>

// The install-attribution SDK: one instance per account key, connected at start, fed with the
// mediation SDK's ad impressions and with purchase transactions.
//
// Threads: called on the main thread; it has no callbacks to the game.
//
// What it does not do: it reports no result to the caller (each call is fire-and-forget), it
// does not retry, and it does not read the mediation SDK until told to subscribe. NOTE: the
// account key is a build setting: backends never log it.

namespace platform {

/// The store the app was installed from.
enum class AppStoreType { Unspecified, GooglePlay, AmazonStore, Other };

const char* ToString(AppStoreType type);

/// The SDK instance of one account.
class AttributionInstance {
  public:
    virtual ~AttributionInstance() = default;

    /// Set before Connect.
    virtual void SetAppStoreType(AppStoreType type) = 0;
    /// Starts the session with the attribution service (install and open reporting).
    virtual void Connect() = 0;
    /// From now on, every paid ad impression of the mediation SDK is reported to the service.
    virtual void SubscribeMediationImpressions() = 0;
    /// Reports a purchase. `unitPrice` is in `currencyCode` (ISO 4217, e.g. "USD"); an
    /// identifier, receipt or signature of none is left out of the report.
    virtual void Transaction(const std::string& productId, const std::string& currencyCode,
                             int quantity, double unitPrice,
                             const std::optional<std::string>& transactionId,
                             const std::optional<std::string>& receipt,
                             const std::optional<std::string>& signature) = 0;
};

class AttributionSdk {
  public:
    virtual ~AttributionSdk() = default;

    /// The instance for `accountKey`, created on first use; the same key gives the same
    /// instance. Never null. The SDK keeps the instance alive as well; the caller may hold it
    /// for as long as it likes.
    virtual std::shared_ptr<AttributionInstance> GetInstance(const std::string& accountKey) = 0;
};

}  // namespace platform
