/*
 * Stands in for the attribution SDK by writing calls down instead of sending anything. GetInstance
 * creates one instance per account key and hands the same one back afterwards, while InstanceOf
 * lets a test look it up without creating or recording anything. The instances write into the
 * SDK's own recorder, which keeps the order of calls across accounts; each also keeps its
 * transactions as typed values.
 */
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/AttributionSdk.h"
#include "support/CallRecorder.h"

namespace fakes {

/// An attribution instance that records its calls in the SDK's shared record.
class FakeAttributionInstance final : public platform::AttributionInstance {
  public:
    // The arguments of one Transaction call, kept with their types so that a test need not parse
    // the recorded text. The optional fields preserve the difference between an absent value and
    // an empty string.
    struct ReportedTransaction {
        std::string productId;
        std::string currencyCode;
        int quantity = 0;
        double unitPrice = 0.0;
        std::optional<std::string> transactionId;
        std::optional<std::string> receipt;
        std::optional<std::string> signature;
        // Compares member by member, so unitPrice must match exactly, with no tolerance.
        friend bool operator==(const ReportedTransaction&, const ReportedTransaction&) = default;
    };

    FakeAttributionInstance(std::string accountKey, CallRecorder& calls)
        : accountKey_(std::move(accountKey)), calls_(calls) {}

    const std::string& AccountKey() const { return accountKey_; }
    const std::vector<ReportedTransaction>& Transactions() const { return transactions_; }

    void SetAppStoreType(platform::AppStoreType type) override {
        calls_.Record("SetAppStoreType", type);
    }
    void Connect() override { calls_.Record("Connect"); }
    void SubscribeMediationImpressions() override {
        calls_.Record("SubscribeMediationImpressions");
    }
    void Transaction(const std::string& productId, const std::string& currencyCode, int quantity,
                     double unitPrice, const std::optional<std::string>& transactionId,
                     const std::optional<std::string>& receipt,
                     const std::optional<std::string>& signature) override {
        // Recording comes first: if the recorder is armed to throw on this call, the line is
        // recorded but no transaction is stored.
        calls_.Record("Transaction", productId, currencyCode, quantity, unitPrice, transactionId,
                      receipt, signature);
        transactions_.push_back(ReportedTransaction{productId, currencyCode, quantity, unitPrice,
                                                    transactionId, receipt, signature});
    }

  private:
    std::string accountKey_;
    // A reference to the SDK's recorder, not a copy, so a shared_ptr to this instance must not be
    // used after the SDK is gone.
    CallRecorder& calls_;
    std::vector<ReportedTransaction> transactions_;
};

/// An attribution SDK whose instances record every call, the SDK's and theirs, in one
/// ordered `calls` ("GetInstance(key)", "SetAppStoreType(GooglePlay)", "Connect()", ...).
/// NOTE: the instances refer to `calls`: the SDK outlives them in a test.
class FakeAttributionSdk final : public platform::AttributionSdk {
  public:
    CallRecorder calls;

    /// The instance of `accountKey`, or null when none was obtained.
    std::shared_ptr<FakeAttributionInstance> InstanceOf(const std::string& accountKey) const {
        auto it = instances_.find(accountKey);
        return it == instances_.end() ? nullptr : it->second;
    }

    std::shared_ptr<platform::AttributionInstance> GetInstance(
        const std::string& accountKey) override {
        calls.Record("GetInstance", accountKey);
        // For a new key, operator[] inserts a null pointer that the next lines fill. A second
        // GetInstance with that key records another line but returns the existing instance, with
        // its transactions intact.
        auto& instance = instances_[accountKey];
        if (!instance) {
            instance = std::make_shared<FakeAttributionInstance>(accountKey, calls);
        }
        return instance;
    }

  private:
    std::map<std::string, std::shared_ptr<FakeAttributionInstance>> instances_;
};

}  // namespace fakes
