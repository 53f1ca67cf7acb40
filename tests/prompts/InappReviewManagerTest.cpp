/*
 * Follows the in-app review sequence that showRateMenu starts: a short wait, a client and a review
 * request, then a launch if the request succeeds. The tests play the platform's part by completing
 * the pending request or launch on the fake, then run a frame so the sequence can resume. The
 * scheduler's running count for the manager shows whether a sequence is still waiting or has
 * ended.
 */
#include "prompts/InappReviewManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/SystemFixture.h"

namespace {

using platform::ReviewErrorCode;
using prompts::InappReviewManager;

class InappReviewManagerTest : public testing_support::SystemFixture {
  protected:
    InappReviewManagerTest()
        : manager(engine().CreateObject("AdController").AddComponent<InappReviewManager>()) {}

    InappReviewManager& manager;
};

TEST_F(InappReviewManagerTest, WaitsBrieflyThenRequestsAndLaunchesTheFlow) {
    manager.showRateMenu();
    // The first step is a short real-time wait.
    Frames(3);
    EXPECT_TRUE(review.calls.Calls().empty());
    RunFor(0.1);
    EXPECT_EQ(review.calls.Lines(),
              (std::vector<std::string>{"CreateClient()", "RequestReviewFlow()"}));

    review.CompleteRequest();
    Frame();
    EXPECT_EQ(review.calls.Lines(),
              (std::vector<std::string>{"CreateClient()", "RequestReviewFlow()",
                                        "LaunchReviewFlow(info#1)"}));
    // A failed launch ends the sequence just as quietly: nothing is left running and nothing is
    // logged.
    review.CompleteLaunch(ReviewErrorCode::LaunchFlowFailed);
    Frame();
    EXPECT_EQ(engine().scheduler().RunningCount(&manager), 0u);
    EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(InappReviewManagerTest, RequestErrorEndsTheSequenceSilently) {
    for (ReviewErrorCode code : {ReviewErrorCode::StoreNotFound, ReviewErrorCode::RequestFlowFailed,
                                 ReviewErrorCode::Unknown}) {
        // Each error has to end its sequence completely, because the next pass starts another on
        // the same manager.
        review.calls.Clear();
        manager.showRateMenu();
        RunFor(0.2);
        review.CompleteRequest(code);
        RunFor(1.0);
        EXPECT_EQ(review.calls.Count("LaunchReviewFlow"), 0) << platform::ToString(code);
        EXPECT_EQ(engine().scheduler().RunningCount(&manager), 0u);
    }
    EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(InappReviewManagerTest, RunsWhileTheGameIsPaused) {
    // With a time scale of 0 game time stays at 0.0, so a wait measured in game time would never
    // finish and no launch would follow.
    engine().time().SetTimeScale(0.0f);
    manager.showRateMenu();
    RunFor(0.2);
    review.CompleteRequest();
    Frame();
    EXPECT_EQ(review.calls.Count("LaunchReviewFlow"), 1);
    EXPECT_EQ(engine().time().time(), 0.0);
}

TEST_F(InappReviewManagerTest, TwoStartsRunTwoIndependentSequences) {
    manager.showRateMenu();
    manager.showRateMenu();
    RunFor(0.2);
    EXPECT_EQ(review.calls.Count("CreateClient"), 2);
    // One request fails and the other succeeds, so one launch is made. The sequence count stays at
    // 1 because the successful one is still waiting for its launch to complete.
    review.CompleteRequest(ReviewErrorCode::RequestFlowFailed);
    review.CompleteRequest();
    Frame();
    EXPECT_EQ(review.calls.LinesOf("LaunchReviewFlow"),
              std::vector<std::string>{"LaunchReviewFlow(info#1)"});
    EXPECT_EQ(engine().scheduler().RunningCount(&manager), 1u);
}

TEST_F(InappReviewManagerTest, DestroyingTheHostEndsTheSequenceAndReleasesItsClient) {
    manager.showRateMenu();
    RunFor(0.2);
    ASSERT_EQ(review.PendingRequests(), 1);
    engine().Destroy(manager.gameObject());
    Frame();
    // Nobody completed the request; it disappears because ending the sequence lets go of the
    // client that made it.
    EXPECT_EQ(review.PendingRequests(), 0);
}

TEST_F(InappReviewManagerTest, SceneControlsCanStartTheFlowByName) {
    const engine::ComponentType* type = engine().types().Find("InappReviewManager");
    ASSERT_NE(type, nullptr);
    // The lookup goes by these exact strings, so renaming the class or method also means updating
    // whatever refers to it by name.
    EXPECT_NE(engine().types().FindMethod(*type, "showRateMenu"), nullptr);
}

}  // namespace
