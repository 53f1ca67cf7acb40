/*
 * Exercises the two ways the remote-config fake runs a continuation: inside CompleteFetch if it
 * was attached while the fetch was running, or from RunPosted if the fetch had already ended.
 * Activations wait in a queue of their own. The tests start work through the platform calls and
 * end it by hand, so the order of results is fixed without any waiting.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/FakeRemoteConfigService.h"

namespace {

using platform::RemoteTaskStatus;
using ::testing::ElementsAre;

TEST(FakeRemoteConfigService, CompleteFetchRunsTheContinuationWithTheEndState) {
    for (RemoteTaskStatus end :
         {RemoteTaskStatus::Completed, RemoteTaskStatus::Faulted, RemoteTaskStatus::Canceled}) {
        SCOPED_TRACE(platform::ToString(end));
        // A fresh fake for each end state keeps calls down to the single FetchAsync line expected
        // below.
        fakes::FakeRemoteConfigService remote;
        std::vector<std::string> seen;
        auto task = remote.FetchAsync(std::chrono::seconds(0));
        task->ContinueOnMainThread([&](const platform::FetchTask& t) {
            seen.push_back(std::string("first:") + platform::ToString(t.Status()));
        });
        task->ContinueOnMainThread([&](const platform::FetchTask& t) {
            seen.push_back(std::string("second:") + platform::ToString(t.Status()));
        });
        EXPECT_TRUE(seen.empty()) << "a continuation ran before the fetch ended";

        remote.CompleteFetch(end);

        const std::string name = platform::ToString(end);
        // The task stores its end status before it runs the continuations, so both of them read
        // the final state and not Running.
        EXPECT_THAT(seen, ElementsAre("first:" + name, "second:" + name));
        EXPECT_EQ(remote.RunningFetches(), 0);
        EXPECT_THAT(remote.calls.Lines(), ElementsAre("FetchAsync(0)"));
    }
}

TEST(FakeRemoteConfigService, ContinuationAttachedAfterTheEndWaitsForThePostedRun) {
    fakes::FakeRemoteConfigService remote;
    auto task = remote.FetchAsync(std::chrono::seconds(0));
    remote.CompleteFetch(RemoteTaskStatus::Completed);
    int runs = 0;
    task.reset();  // the posted continuation keeps the task alive on its own
    // The fake still holds the last task, so it can be reached after the reset; as it is no longer
    // running, the continuation is queued instead of called here.
    remote.LastFetch()->ContinueOnMainThread([&](const platform::FetchTask&) { ++runs; });
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(remote.PostedCount(), 1);
    remote.RunPosted();
    // The second run finds an empty queue, because each entry is popped before it is called, so
    // runs stays at 1.
    remote.RunPosted();
    EXPECT_EQ(runs, 1);
}

TEST(FakeRemoteConfigService, ValuesKeepTheGivenOrderAndActivationsCompleteOldestFirst) {
    fakes::FakeRemoteConfigService remote;
    // The keys are deliberately unsorted: a container ordered by key would answer Device_Settings,
    // alpha, zeta.
    remote.SetValues({{"zeta", "1"}, {"Device_Settings", "{}"}, {"alpha", "2.5"}});
    std::vector<std::string> keys;
    for (const auto& [key, value] : remote.AllValues()) {
        keys.push_back(key + "=" + value.StringValue());
    }
    EXPECT_THAT(keys, ElementsAre("zeta=1", "Device_Settings={}", "alpha=2.5"));

    std::vector<std::string> results;
    remote.ActivateAsync([&](bool a) { results.push_back(a ? "first:true" : "first:false"); });
    remote.ActivateAsync([&](bool a) { results.push_back(a ? "second:true" : "second:false"); });
    // The two flags differ so that a wrong order shows: newest first would give second:false,
    // first:true.
    remote.CompleteActivation(false);
    remote.CompleteActivation(true);
    EXPECT_THAT(results, ElementsAre("first:false", "second:true"));
    EXPECT_THROW(remote.CompleteActivation(), std::logic_error);
    EXPECT_THROW(remote.CompleteFetch(), std::logic_error);
}

TEST(FakeRemoteConfigService, ArmedFetchThrowsAndStartsNoTask) {
    fakes::FakeRemoteConfigService remote;
    remote.calls.ThrowOn("FetchAsync", "no network stack");
    EXPECT_THROW(remote.FetchAsync(std::chrono::seconds(0)), std::runtime_error);
    // The call is recorded before the task is created, so a throw from the recorder leaves the
    // queue and the last fetch untouched.
    EXPECT_EQ(remote.RunningFetches(), 0);
    EXPECT_EQ(remote.LastFetch(), nullptr);
}

}  // namespace
