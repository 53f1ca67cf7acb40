#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/AttributionSdk.h"

namespace engine {
class Engine;
}  // namespace engine

namespace platform {
class MediationSdk;
}  // namespace platform

namespace platform::sim {

class JsonLinesFile;

/// The install-attribution SDK of the desktop and the headless runner: it reports nothing to
/// any service and records every call in the record file (SimRecord) and the log instead, with
/// the number of the instance (1 for the first account key of the run). The account key is
/// never written: its record says only that one was given and how long it is. Receipts and
/// signatures of purchases are left out the same way (their presence and length only):
///
///   {"frame":3,"service":"AttributionSdk","call":"GetInstance","instance":1,"newInstance":true,"keyGiven":true,"keyLength":32}
///   {"frame":3,"service":"AttributionSdk","call":"SetAppStoreType","instance":1,"storeType":"GooglePlay"}
///   {"frame":3,"service":"AttributionSdk","call":"Connect","instance":1,"connections":1}
///   {"frame":3,"service":"AttributionSdk","call":"SubscribeMediationImpressions","instance":1,"alreadySubscribed":false}
///   {"frame":90,"service":"AttributionSdk","call":"ImpressionReported","instance":1,"format":"Interstitial","adUnit":"...","network":"SandboxNetwork","revenue":0.002}
///   {"frame":95,"service":"AttributionSdk","call":"Transaction","instance":1,"productId":"coins_100","currencyCode":"USD","quantity":1,"unitPrice":0.99,"transactionId":null,"receiptGiven":true,"receiptLength":812,"signatureGiven":false,"signatureLength":0}
///
/// A store type set after Connect is recorded with "afterConnect":true and a warning, since the
/// service reads it at connection. Once subscribed, an instance hears every paid impression of
/// `mediation` (when given) and records it as ImpressionReported; a second subscription of the
/// same instance adds nothing. Main thread only; the engine, the file and the mediation SDK
/// outlive it and every instance it hands out (which stop hearing impressions when it goes).
class SimAttributionSdk final : public AttributionSdk {
  public:
    SimAttributionSdk(const engine::Engine& engine, JsonLinesFile& file, MediationSdk* mediation);
    ~SimAttributionSdk() override;
    SimAttributionSdk(const SimAttributionSdk&) = delete;
    SimAttributionSdk& operator=(const SimAttributionSdk&) = delete;

    std::shared_ptr<AttributionInstance> GetInstance(const std::string& accountKey) override;

    class Instance;

  private:
    const engine::Engine& engine_;
    JsonLinesFile& file_;
    MediationSdk* mediation_;
    // NOTE: the keys stay in memory only, to hand the same instance to the same key.
    std::map<std::string, std::shared_ptr<Instance>> instances_;
};

}  // namespace platform::sim
