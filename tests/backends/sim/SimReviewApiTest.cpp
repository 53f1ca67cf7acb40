/*
 * Checks the simulated review store, in which a client asks for a review information and then
 * launches the flow with it. Both calls answer through a callback after their own delay, so the
 * tests step just short of each delay and then past it. The record must tell clients apart, show
 * failures and foreign information, and leave out the answers of a client that was released.
 */
#include "backends/sim/SimReviewApi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/SimFixture.h"

namespace {

using platform::ReviewErrorCode;

class SimReviewApiTest : public testing_support::SimFixture {};

TEST_F(SimReviewApiTest, RequestAndLaunchCompleteAfterTheirDelays) {
    // In order: the seconds until a request answers, the seconds until a launch answers, and
    // whether requests fail.
    platform::sim::SimReviewApi api(timers, file, {0.5, 1.0, false});
    std::shared_ptr<platform::ReviewClient> client = api.CreateClient();
    std::optional<ReviewErrorCode> requested;
    std::shared_ptr<platform::ReviewInfo> info;
    client->RequestReviewFlow([&](ReviewErrorCode code, std::shared_ptr<platform::ReviewInfo> i) {
        requested = code;
        info = std::move(i);
    });
    // 0.45 s is short of the request's 0.5 s, and 0.1 s more passes it. The launch below is
    // stepped the same way around its 1.0 s.
    RunFor(0.45);
    EXPECT_FALSE(requested);
    RunFor(0.1);
    ASSERT_EQ(requested, ReviewErrorCode::NoError);
    ASSERT_TRUE(info);

    std::optional<ReviewErrorCode> launched;
    // Hands back the information this store gave out, which is what makes "infoValid" true in the
    // record.
    client->LaunchReviewFlow(info, [&](ReviewErrorCode code) { launched = code; });
    RunFor(0.95);
    EXPECT_FALSE(launched);
    RunFor(0.1);
    EXPECT_EQ(launched, ReviewErrorCode::NoError);
    EXPECT_EQ(log_.Texts().size(), 4u);

    const auto records = Records();
    std::vector<std::string> calls;
    for (const auto& record : records) {
        calls.push_back(record["call"]);
        EXPECT_EQ(record["service"], "ReviewApi");
        EXPECT_EQ(record["client"], 1);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"CreateClient", "RequestReviewFlow",
                                               "RequestReviewFlowAnswer", "LaunchReviewFlow",
                                               "LaunchReviewFlowAnswer"}));
    // The comparison above does not stop the test when it fails, so this check guards the indexes
    // below.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[2]["result"], "NoError");
    EXPECT_EQ(records[3]["infoValid"], true);
    EXPECT_EQ(records[4]["result"], "NoError");
    // Each answer comes in a later frame than its question.
    EXPECT_GT(records[2]["frame"], records[1]["frame"]);
    EXPECT_GT(records[4]["frame"], records[3]["frame"]);
}

TEST_F(SimReviewApiTest, RecordTellsClientsApartAndShowsFailuresAndForeignInformation) {
    // Both delays are 0.5 s, so the two answers fall due together and are expected in the order of
    // the calls.
    platform::sim::SimReviewApi api(timers, file, {0.5, 0.5, true});
    auto first = api.CreateClient();
    auto second = api.CreateClient();
    second->RequestReviewFlow([](ReviewErrorCode, std::shared_ptr<platform::ReviewInfo>) {});
    // An information this store did not hand out ends the flow with InvalidReviewInfo.
    class ForeignInfo final : public platform::ReviewInfo {};
    std::optional<ReviewErrorCode> launched;
    // Launched through the first client, which never asked for an information. The setting that
    // fails requests does not decide this result; the foreign object does.
    first->LaunchReviewFlow(std::make_shared<ForeignInfo>(),
                            [&](ReviewErrorCode code) { launched = code; });
    RunFor(1.0);
    EXPECT_EQ(launched, ReviewErrorCode::InvalidReviewInfo);

    std::vector<std::string> seen;
    for (const auto& record : RecordsWithoutFrames()) {
        // Folds a record into one short text, such as "RequestReviewFlowAnswer 2
        // RequestFlowFailed", with the result and the validity added only where the record has
        // them.
        std::string line = record["call"].get<std::string>() + " " + record["client"].dump();
        if (record.contains("result")) {
            line += " " + record["result"].get<std::string>();
        }
        if (record.contains("infoValid")) {
            line += record["infoValid"] ? " valid" : " invalid";
        }
        seen.push_back(line);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "CreateClient 1",
                        "CreateClient 2",
                        "RequestReviewFlow 2",
                        "LaunchReviewFlow 1 invalid",
                        "RequestReviewFlowAnswer 2 RequestFlowFailed",
                        "LaunchReviewFlowAnswer 1 InvalidReviewInfo",
                    }));
}

TEST_F(SimReviewApiTest, SettingMakesTheRequestFailWithoutInformation) {
    platform::sim::SimReviewApi api(timers, file, {0.5, 1.0, true});
    auto client = api.CreateClient();
    std::optional<ReviewErrorCode> requested;
    // Starts as true so that false can only come from a callback that ran and received no
    // information.
    bool gotInfo = true;
    client->RequestReviewFlow([&](ReviewErrorCode code, std::shared_ptr<platform::ReviewInfo> i) {
        requested = code;
        gotInfo = i != nullptr;
    });
    RunFor(1.0);
    EXPECT_EQ(requested, ReviewErrorCode::RequestFlowFailed);
    EXPECT_FALSE(gotInfo);
}

TEST_F(SimReviewApiTest, ReleasedClientDropsItsCompletions) {
    platform::sim::SimReviewApi api(timers, file, {0.5, 1.0, false});
    auto client = api.CreateClient();
    bool called = false;
    client->RequestReviewFlow(
        [&](ReviewErrorCode, std::shared_ptr<platform::ReviewInfo>) { called = true; });
    // Released while its request is still waiting, so the callback must not run when the 0.5 s are
    // over.
    client.reset();
    RunFor(1.0);
    EXPECT_FALSE(called);
    // The dropped answer is not in the record either.
    const auto records = Records();
    // Only CreateClient and RequestReviewFlow are left.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.back()["call"], "RequestReviewFlow");
}

}  // namespace
