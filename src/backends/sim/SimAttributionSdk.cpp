/*
 * Turns attribution calls into JSON records for the record file and the debug log. GetInstance
 * maps an account key to one Instance, whose methods build a record with Record, add their own
 * fields and pass it to Write. A subscribed instance also hears the mediation SDK's RevenuePaid
 * events through handlers that hold a raw pointer to it, so Unsubscribe has to run before the
 * instance or the mediation SDK goes away.
 */
#include "backends/sim/SimAttributionSdk.h"

#include <utility>
#include <vector>

#include "backends/sim/JsonLinesFile.h"
#include "backends/sim/SimRecord.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/serialization/JsonRecord.h"
#include "platform/MediationSdk.h"

namespace platform::sim {
namespace {

// A subscription registers one handler for each format listed here; a format left out would have
// its paid impressions go unrecorded.
constexpr AdFormat kFormats[] = {AdFormat::Banner, AdFormat::MRec, AdFormat::Interstitial,
                                 AdFormat::Rewarded, AdFormat::AppOpen};

/// Adds "<name>Given" and "<name>Length" for a text that is not written itself.
void Presence(engine::serial::Json& record, const std::string& name,
              const std::optional<std::string>& text) {
    // A missing text and an empty one both get length 0, so the Given flag is what tells them
    // apart.
    record[name + "Given"] = text.has_value();
    record[name + "Length"] = text ? text->size() : 0;
}

}  // namespace

class SimAttributionSdk::Instance final : public AttributionInstance {
  public:
    Instance(const engine::Engine& engine, JsonLinesFile& file, MediationSdk* mediation, int number)
        : engine_(engine), file_(file), mediation_(mediation), number_(number) {}

    ~Instance() override { Unsubscribe(); }
    // A copy would share handlers whose lambdas still point at the original, and its destructor
    // would unsubscribe them.
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    void SetAppStoreType(AppStoreType type) override {
        engine::serial::Json record = Record("SetAppStoreType");
        record["storeType"] = ToString(type);
        if (connections_ > 0) {
            record["afterConnect"] = true;
            engine::Log::Warning(
                "SimAttributionSdk: the app store type is set after Connect; the attribution "
                "service reads it when connecting, so set it before Connect");
        }
        Write(record);
    }

    void Connect() override {
        engine::serial::Json record = Record("Connect");
        // Repeated calls are counted, not refused: a second Connect is recorded with connections
        // 2.
        record["connections"] = ++connections_;
        Write(record);
    }

    void SubscribeMediationImpressions() override {
        engine::serial::Json record = Record("SubscribeMediationImpressions");
        // Read before the handlers are added, so the first subscription says false. Without a
        // mediation SDK handlers_ stays empty, and repeats say false too.
        record["alreadySubscribed"] = !handlers_.empty();
        Write(record);
        if (!handlers_.empty() || !mediation_) {
            return;
        }
        for (const AdFormat format : kFormats) {
            AdInfoHandler handler = AdInfoHandler::Lambda(
                [this, format](const std::string& adUnit, const AdInfo& info) {
                    engine::serial::Json impression = Record("ImpressionReported");
                    impression["format"] = ToString(format);
                    impression["adUnit"] = adUnit;
                    impression["network"] = info.networkName;
                    impression["revenue"] = info.revenue;
                    Write(impression);
                });
            // The handler is kept after subscribing because Unsubscribe must pass it back to the
            // mediation SDK to have it removed.
            mediation_->SubscribeAdInfoEvent(format, AdInfoEvent::RevenuePaid, handler);
            handlers_.emplace_back(format, std::move(handler));
        }
    }

    void Transaction(const std::string& productId, const std::string& currencyCode, int quantity,
                     double unitPrice, const std::optional<std::string>& transactionId,
                     const std::optional<std::string>& receipt,
                     const std::optional<std::string>& signature) override {
        engine::serial::Json record = Record("Transaction");
        record["productId"] = productId;
        record["currencyCode"] = currencyCode;
        record["quantity"] = quantity;
        // JSON has no infinities or NaN; such a price is written as null.
        record["unitPrice"] = unitPrice;
        // Unlike the receipt, the transaction id is written in full; null keeps a missing id apart
        // from an empty one.
        record["transactionId"] =
            transactionId ? engine::serial::Json(*transactionId) : engine::serial::Json(nullptr);
        Presence(record, "receipt", receipt);
        Presence(record, "signature", signature);
        Write(record);
    }

    engine::serial::Json Record(const char* call) const {
        engine::serial::Json record = SimRecord::Call(engine_, "AttributionSdk", call);
        record["instance"] = number_;
        return record;
    }
    void Write(const engine::serial::Json& record) {
        file_.Append(record);
        engine::Log::Debug("SimAttributionSdk: " + engine::serial::DumpJson(record));
    }

    /// Stops hearing the mediation SDK's impressions.
    void Unsubscribe() {
        if (mediation_) {
            for (const auto& [format, handler] : handlers_) {
                mediation_->UnsubscribeAdInfoEvent(format, AdInfoEvent::RevenuePaid, handler);
            }
        }
        // Emptying the list and dropping the pointer makes a second call harmless, as when the
        // SDK's destructor runs first and the instance's own follows. A later subscription is then
        // recorded but adds no handler.
        handlers_.clear();
        mediation_ = nullptr;
    }

  private:
    const engine::Engine& engine_;
    JsonLinesFile& file_;
    MediationSdk* mediation_;
    int number_;
    int connections_ = 0;
    std::vector<std::pair<AdFormat, AdInfoHandler>> handlers_;
};

SimAttributionSdk::SimAttributionSdk(const engine::Engine& engine, JsonLinesFile& file,
                                     MediationSdk* mediation)
    : engine_(engine), file_(file), mediation_(mediation) {}

SimAttributionSdk::~SimAttributionSdk() {
    // An instance the game still holds goes deaf rather than calling into a gone SDK.
    for (const auto& [key, instance] : instances_) {
        instance->Unsubscribe();
    }
}

std::shared_ptr<AttributionInstance> SimAttributionSdk::GetInstance(const std::string& accountKey) {
    // try_emplace leaves a known key's instance alone; a new key gets a null pointer, which must
    // be filled before it is used below.
    auto [it, added] = instances_.try_emplace(accountKey);
    if (added) {
        // The map already contains the new entry here, so size() is 1 for the first key and 2 for
        // the second.
        it->second = std::make_shared<Instance>(engine_, file_, mediation_,
                                                static_cast<int>(instances_.size()));
    }
    engine::serial::Json record = it->second->Record("GetInstance");
    record["newInstance"] = added;
    record["keyGiven"] = !accountKey.empty();
    record["keyLength"] = accountKey.size();
    it->second->Write(record);
    return it->second;
}

}  // namespace platform::sim
