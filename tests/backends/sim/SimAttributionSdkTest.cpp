/*
 * Takes a simulated attribution SDK through one session and then reads back its records, raw file
 * text and log. The SDK hands out one instance per key, and a subscribed instance turns the fake
 * mediation SDK's RevenuePaid events into ImpressionReported records. Key, receipt and signature
 * are recorded by their presence or length, never by their text. The SDK lives in an inner block,
 * so that its unsubscribing on destruction can be checked afterwards.
 */
#include "backends/sim/SimAttributionSdk.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/FakeMediationSdk.h"
#include "support/SimFixture.h"

namespace {

using platform::AdFormat;
using platform::AdInfoEvent;

class SimAttributionSdkTest : public testing_support::SimFixture {
  protected:
    // Reads the file unparsed, so that a leaked key is found wherever it stands, not just in the
    // members the test knows of.
    std::string FileText() const {
        std::ifstream in(file.path());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Belongs to the fixture and so outlives the SDK, which holds a pointer to it and unsubscribes
    // from it when destroyed.
    fakes::FakeMediationSdk mediation;
};

TEST_F(SimAttributionSdkTest, EveryCallIsRecordedAndTheAccountKeyNowhere) {
    const std::string key = "a1e7e8t8n9i4JQBTLHGEQ1194638046";
    {
        platform::sim::SimAttributionSdk sdk(engine(), file, &mediation);
        auto instance = sdk.GetInstance(key);
        // The same key gives the same instance, yet the call is still recorded, with `newInstance`
        // false.
        EXPECT_EQ(sdk.GetInstance(key), instance);
        instance->SetAppStoreType(platform::AppStoreType::GooglePlay);
        instance->Connect();
        instance->SubscribeMediationImpressions();
        // The repeat is recorded as `alreadySubscribed` but adds no second handler: the one paid
        // event below gives one ImpressionReported, and the subscriber count stays 1.
        instance->SubscribeMediationImpressions();
        platform::AdInfo info;
        info.networkName = "SandboxNetwork";
        info.revenue = 0.002;
        mediation.FireAdInfoEvent(AdFormat::Interstitial, AdInfoEvent::RevenuePaid, "unit-1", info);
        // Only paid impressions are reported.
        mediation.FireAdInfoEvent(AdFormat::Interstitial, AdInfoEvent::Displayed, "unit-1", info);
        instance->Transaction("coins_100", "USD", 2, 0.99, std::nullopt, "receipt-data", "sig");
        instance->SetAppStoreType(platform::AppStoreType::AmazonStore);
        EXPECT_NE(sdk.GetInstance("other"), instance);
        EXPECT_EQ(mediation.SubscriberCount(AdFormat::Banner, AdInfoEvent::RevenuePaid), 1);
    }
    // The SDK unsubscribed when it went.
    EXPECT_EQ(mediation.SubscriberCount(AdFormat::Banner, AdInfoEvent::RevenuePaid), 0);

    const std::string text = FileText();
    // Searches for a piece from the middle of the key, so a shortened key that still holds this
    // piece is caught as well.
    EXPECT_EQ(text.find("SECRET"), std::string::npos);
    EXPECT_EQ(text.find("receipt-data"), std::string::npos);
    for (const std::string& line : log_.Texts()) {
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
    }

    std::vector<std::string> calls;
    for (const auto& record : RecordsWithoutFrames()) {
        EXPECT_EQ(record["service"], "AttributionSdk");
        // Instances are told apart by a number, 1 for the first key and 2 for "other", which keeps
        // the key itself out of the records.
        calls.push_back(record["call"].get<std::string>() + " " + record["instance"].dump());
    }
    EXPECT_EQ(calls,
              (std::vector<std::string>{"GetInstance 1", "GetInstance 1", "SetAppStoreType 1",
                                        "Connect 1", "SubscribeMediationImpressions 1",
                                        "SubscribeMediationImpressions 1", "ImpressionReported 1",
                                        "Transaction 1", "SetAppStoreType 1", "GetInstance 2"}));
    const auto records = RecordsWithoutFrames();
    EXPECT_EQ(records[0]["keyGiven"], true);
    EXPECT_EQ(records[0]["keyLength"], key.size());
    EXPECT_EQ(records[0]["newInstance"], true);
    EXPECT_EQ(records[1]["newInstance"], false);
    EXPECT_EQ(records[2]["storeType"], "GooglePlay");
    EXPECT_FALSE(records[2].contains("afterConnect"));
    EXPECT_EQ(records[5]["alreadySubscribed"], true);
    EXPECT_EQ(records[6]["format"], "Interstitial");
    EXPECT_EQ(records[6]["adUnit"], "unit-1");
    EXPECT_EQ(records[6]["revenue"], 0.002);
    EXPECT_EQ(records[7]["productId"], "coins_100");
    EXPECT_EQ(records[7]["quantity"], 2);
    // The missing transaction id is written as null rather than left out.
    EXPECT_EQ(records[7]["transactionId"], nullptr);
    EXPECT_EQ(records[7]["receiptGiven"], true);
    EXPECT_EQ(records[7]["receiptLength"], 12);
    EXPECT_EQ(records[7]["signatureLength"], 3);
    // The store type belongs before Connect: afterwards it is recorded so and warned about.
    EXPECT_EQ(records[8]["afterConnect"], true);
    int warnings = 0;
    for (const auto& line : log_.Lines()) {
        warnings += line.type == engine::LogType::Warning;
    }
    // Just the late SetAppStoreType warns; the repeated subscription does not.
    EXPECT_EQ(warnings, 1);
}

}  // namespace
