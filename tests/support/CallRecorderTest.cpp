/*
 * Fixes the text CallRecorder gives each kind of argument and how an armed throw counts down.
 * Other tests compare against these exact strings, so a change in formatting shows up here first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/AndroidBridge.h"
#include "platform/MediationSdk.h"
#include "support/CallRecorder.h"

namespace {

using fakes::CallRecorder;
using ::testing::ElementsAre;

TEST(CallRecorder, RecordsCallsInOrderWithReadableArguments) {
    CallRecorder calls;
    calls.Record("SetBannerWidth", std::string("unit"), 320.0f);
    calls.Record("SetBannerWidth", std::string("unit"), 0.5);
    // The literal takes the const char* overload, not the bool one, and the enumerator prints by
    // name because a ToString exists for it.
    calls.Record("CreateBanner", "unit", platform::BannerPosition::BottomCenter);
    calls.Record("ShowAppOpenAd", "unit", std::optional<std::string>(),
                 std::optional<std::string>("data"));
    calls.Record("SetDoNotSell", false);
    calls.Record("FetchAsync", 0LL);
    calls.Record("InitializeSdk");

    EXPECT_THAT(calls.Lines(),
                ElementsAre("SetBannerWidth(unit, 320)", "SetBannerWidth(unit, 0.5)",
                            "CreateBanner(unit, BottomCenter)", "ShowAppOpenAd(unit, none, data)",
                            "SetDoNotSell(false)", "FetchAsync(0)", "InitializeSdk()"));
    EXPECT_EQ(calls.Count("SetBannerWidth"), 2);
    EXPECT_THAT(calls.LinesOf("CreateBanner"), ElementsAre("CreateBanner(unit, BottomCenter)"));
}

TEST(CallRecorder, ArmedOperationThrowsAfterRecordingForTheGivenNumberOfCalls) {
    CallRecorder calls;
    // The count goes from 2 to 1 on the first throw; the second brings it to 0 and disarms the
    // operation, so the third call passes.
    calls.ThrowOn("LogEvent", "backend down", 2);
    EXPECT_THROW(calls.Record("LogEvent", "a"), std::runtime_error);
    calls.Record("Other");  // other operations are not affected
    EXPECT_THROW(calls.Record("LogEvent", "b"), std::runtime_error);
    EXPECT_NO_THROW(calls.Record("LogEvent", "c"));
    EXPECT_THAT(calls.Lines(), ElementsAre("LogEvent(a)", "Other()", "LogEvent(b)", "LogEvent(c)"));

    // Until told otherwise, and with the exception type the test chose.
    calls.ThrowOn("get", std::make_exception_ptr(platform::JavaException("no such method")));
    // With no count given, the default kAlways is never decremented, so only StopThrowing ends it.
    for (int i = 0; i < 3; ++i) {
        EXPECT_THROW(calls.Record("get", i), platform::JavaException);
    }
    calls.StopThrowing("get");
    EXPECT_NO_THROW(calls.Record("get", 3));
}

}  // namespace
