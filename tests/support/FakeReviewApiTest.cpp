/*
 * Drives the review fake through the clients it creates: a request or launch waits in the API's
 * queue until CompleteRequest or CompleteLaunch runs its callback synchronously. A launch needs
 * the info that a successful request delivers, so the first test completes the request before it
 * launches. A queued entry counts only while its client is held, which the second test shows by
 * releasing one of three clients.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/FakeReviewApi.h"

namespace {

using platform::ReviewErrorCode;
using ::testing::ElementsAre;

TEST(FakeReviewApi, RequestHandsInfoToTheLaunchOnlyOnNoError) {
    fakes::FakeReviewApi review;
    auto client = review.CreateClient();
    std::shared_ptr<platform::ReviewInfo> kept;
    std::vector<std::string> seen;
    client->RequestReviewFlow([&](ReviewErrorCode code, std::shared_ptr<platform::ReviewInfo> i) {
        seen.push_back(std::string("request:") + platform::ToString(code));
        kept = std::move(i);
    });
    EXPECT_TRUE(seen.empty());
    review.CompleteRequest(ReviewErrorCode::NoError);
    ASSERT_NE(kept, nullptr);
    client->LaunchReviewFlow(kept, [&](ReviewErrorCode code) {
        seen.push_back(std::string("launch:") + platform::ToString(code));
    });
    review.CompleteLaunch();

    // A failed request carries no information.
    client->RequestReviewFlow([&](ReviewErrorCode code, std::shared_ptr<platform::ReviewInfo> i) {
        seen.push_back(std::string("request:") + platform::ToString(code) +
                       (i ? ":info" : ":null"));
    });
    review.CompleteRequest(ReviewErrorCode::StoreNotFound);

    EXPECT_THAT(seen,
                ElementsAre("request:NoError", "launch:NoError", "request:StoreNotFound:null"));
    // Completions add no lines here; info#1 is the serial of the first info issued.
    EXPECT_THAT(review.calls.Lines(),
                ElementsAre("CreateClient()", "RequestReviewFlow()", "LaunchReviewFlow(info#1)",
                            "RequestReviewFlow()"));
}

TEST(FakeReviewApi, ReleasedClientLosesItsCompletionAndOthersCompleteInOrder) {
    fakes::FakeReviewApi review;
    std::vector<std::string> seen;
    auto record = [&](const std::string& tag) {
        // The tag is copied because the parameter is gone by the time the callback runs, while
        // seen outlives every callback.
        return [&seen, tag](ReviewErrorCode, std::shared_ptr<platform::ReviewInfo>) {
            seen.push_back(tag);
        };
    };
    auto dropped = review.CreateClient();
    auto first = review.CreateClient();
    auto second = review.CreateClient();
    dropped->RequestReviewFlow(record("dropped"));
    first->RequestReviewFlow(record("first"));
    second->RequestReviewFlow(record("second"));
    dropped.reset();  // its host went away while it waited

    // The queue still has three entries, but the one whose client expired is not counted; the next
    // CompleteRequest discards it on its way to first.
    EXPECT_EQ(review.PendingRequests(), 2);
    review.CompleteRequest();
    review.CompleteRequest();
    EXPECT_THAT(seen, ElementsAre("first", "second"));
    EXPECT_THROW(review.CompleteRequest(), std::logic_error);
}

}  // namespace
