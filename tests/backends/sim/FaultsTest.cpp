/*
 * Tests the notation for faults of simulated services and the dice that decide when they act.
 * ParseFault reads a fault from TARGET:KIND[=VALUE][@WHEN], and FaultEntry::ToFault makes one from
 * JSON, with the target supplied by the caller. Both return an empty string on success and
 * otherwise a message saying what is wrong. ToString writes a fault back in the first form, which
 * is how the two readers are held to the same meaning. FaultDice takes a list of faults and a
 * seed, and Roll is called once per occasion with a target and a kind.
 */
#include "backends/sim/Faults.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/serialization/JsonRecord.h"

namespace {

using platform::sim::Fault;
using platform::sim::FaultDice;
using platform::sim::FaultEntry;
using platform::sim::FaultKind;
using platform::sim::FaultTarget;
using platform::sim::FaultWhen;

TEST(FaultsTest, EachWrittenFaultReadsAsItsKindAndWritesBackTheSame) {
    struct Case {
        const char* text;
        FaultTarget target;
        FaultKind kind;
        /// How it is written back, with the defaults filled in; null: as given.
        const char* written;
    };
    // Values left out are written back explicitly: late becomes late=10, stray becomes stray=1,
    // failure becomes failure=error and dependency-fails becomes dependency-fails=other. A changed
    // default therefore shows up here.
    const Case cases[] = {
        {"interstitial:no-fill", FaultTarget::Interstitial, FaultKind::NoFill, nullptr},
        {"banner:late=2.5", FaultTarget::Banner, FaultKind::Late, nullptr},
        {"mrec:late", FaultTarget::MRec, FaultKind::Late, "mrec:late=10"},
        {"app-open:no-answer@2", FaultTarget::AppOpen, FaultKind::NoAnswer, nullptr},
        {"interstitial:duplicate@3+", FaultTarget::Interstitial, FaultKind::Duplicate, nullptr},
        {"rewarded:reward-after-close@50%", FaultTarget::Rewarded, FaultKind::RewardAfterClose,
         nullptr},
        {"rewarded:reward-without-close", FaultTarget::Rewarded, FaultKind::RewardWithoutClose,
         nullptr},
        {"rewarded:end-card=20", FaultTarget::Rewarded, FaultKind::EndCard, nullptr},
        {"app-open:display-failed", FaultTarget::AppOpen, FaultKind::DisplayFailed, nullptr},
        {"interstitial:stray", FaultTarget::Interstitial, FaultKind::Stray, "interstitial:stray=1"},
        {"banner:worker-thread@12.5%", FaultTarget::Banner, FaultKind::WorkerThread, nullptr},
        {"remote:failure", FaultTarget::Remote, FaultKind::FetchFailure, "remote:failure=error"},
        {"remote:failure=invalid", FaultTarget::Remote, FaultKind::FetchFailure, nullptr},
        {"remote:throttle=600", FaultTarget::Remote, FaultKind::Throttle, nullptr},
        {"remote:pending@2+", FaultTarget::Remote, FaultKind::Pending, nullptr},
        {"remote:unreadable", FaultTarget::Remote, FaultKind::Unreadable, nullptr},
        {"analytics:dependency-fails=update-required", FaultTarget::Analytics,
         FaultKind::DependencyFails, nullptr},
        {"analytics:dependency-fails", FaultTarget::Analytics, FaultKind::DependencyFails,
         "analytics:dependency-fails=other"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Fault fault;
        // An empty string means success; ASSERT stops the test before the fields of an unread
        // fault are compared.
        ASSERT_EQ(platform::sim::ParseFault(c.text, fault), "");
        EXPECT_EQ(fault.target, c.target);
        EXPECT_EQ(fault.kind, c.kind);
        EXPECT_EQ(ToString(fault), c.written ? c.written : c.text);
    }
    Fault fault;
    // The value stands before the @ and the timing after it: 5 goes to seconds, and 25% is stored
    // as the fraction 0.25.
    ASSERT_EQ(platform::sim::ParseFault("rewarded:late=5@25%", fault), "");
    EXPECT_EQ(fault.seconds, 5.0);
    EXPECT_EQ(fault.when.mode, FaultWhen::Mode::Chance);
    EXPECT_DOUBLE_EQ(fault.when.chance, 0.25);
    // The same object is read into again, so the new timing must replace the chance left by the
    // parse before. A plain @1 is mode Nth with n = 1, the first occasion only.
    ASSERT_EQ(platform::sim::ParseFault("analytics:dependency-fails=missing@1", fault), "");
    EXPECT_EQ(fault.status, platform::DependencyStatus::UnavailableMissing);
    EXPECT_EQ(fault.when.mode, FaultWhen::Mode::Nth);
    EXPECT_EQ(fault.when.n, 1u);
}

TEST(FaultsTest, AFaultThatDoesNotReadSaysWhichPartIsWrongAndWhatItTakes) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The rows go through the parts from left to right: overall shape, target, kind, value, then
    // timing. A known kind under the wrong target is answered with the targets that have it, an
    // unknown kind with the list its target takes. Seconds are plain decimals, so 5s, 1e3 and -1
    // are refused, and target names are case-sensitive.
    const Case cases[] = {
        {"", "is not TARGET:KIND[=VALUE][@WHEN]"},
        {"no-fill", "is not TARGET:KIND[=VALUE][@WHEN]"},
        {"video:no-fill",
         "\"video\" is not a target: it takes banner, mrec, interstitial, rewarded, app-open, "
         "remote or analytics"},
        {"Interstitial:no-fill", "\"Interstitial\" is not a target"},
        {"interstitial:", "\"\" is not a fault of interstitial: it takes no-fill"},
        {"interstitial:nofill",
         "\"nofill\" is not a fault of interstitial: it takes no-fill, "
         "late[=SECONDS], no-answer, duplicate, display-failed"},
        {"interstitial:reward-after-close",
         "reward-after-close is a fault of rewarded, not of interstitial"},
        {"banner:duplicate", "duplicate is a fault of interstitial, rewarded, app-open"},
        {"remote:no-fill", "no-fill is a fault of banner, mrec, interstitial, rewarded, app-open"},
        {"analytics:pending", "pending is a fault of remote, not of analytics"},
        {"interstitial:no-fill=3", "no-fill takes no value"},
        {"rewarded:late=", "late=\"\" is not a number of seconds"},
        {"rewarded:late=-1", "late=\"-1\" is not a number of seconds"},
        {"rewarded:late=5s", "late=\"5s\" is not a number of seconds"},
        {"rewarded:late=1e3", "late=\"1e3\" is not a number of seconds"},
        {"rewarded:end-card=90000", "end-card takes a number of seconds from 0 to 86400"},
        {"remote:failure=timeout",
         "failure=\"timeout\" is not a failure reason: it takes invalid, throttled or error"},
        {"analytics:dependency-fails=Available", "is not a dependency status"},
        {"interstitial:no-fill@", "@ is not N, N+ or P%"},
        {"interstitial:no-fill@0", "@0 is not N, N+ or P%"},
        {"interstitial:no-fill@-2", "@-2 is not N, N+ or P%"},
        {"interstitial:no-fill@two", "@two is not N, N+ or P%"},
        {"interstitial:no-fill@101%", "@101% is not N, N+ or P%"},
        {"interstitial:no-fill@2++", "@2++ is not N, N+ or P%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Fault fault;
        // Pending serves as a marker. In "interstitial:no-fill@0" the kind is good and only the
        // timing is wrong, so a parser that stored NoFill before it checked @0 would be caught.
        fault.kind = FaultKind::Pending;
        const std::string problem = platform::sim::ParseFault(c.text, fault);
        EXPECT_NE(problem.find(c.message), std::string::npos) << problem;
        EXPECT_EQ(fault.kind, FaultKind::Pending) << "left as it was";
    }
}

TEST(FaultsTest, TheSettingsFileSpellsTheSameFaultsAsJson) {
    struct Case {
        const char* json;
        FaultTarget target;
        /// The fault as --fault writes it; empty: it does not read.
        const char* fault;
        const char* problem;
    };
    // The members nth, from and chance are the JSON spelling of @N, @N+ and @P%: nth 2 gives @2,
    // from 3 gives @3+ and chance 0.5 gives @50%. Giving both nth and chance is refused. An
    // end-card without seconds gets 10.
    const Case cases[] = {
        {R"({"kind":"no-fill"})", FaultTarget::Interstitial, "interstitial:no-fill", ""},
        {R"({"kind":"late","seconds":5,"chance":0.5})", FaultTarget::Rewarded,
         "rewarded:late=5@50%", ""},
        {R"({"kind":"end-card","nth":2})", FaultTarget::Rewarded, "rewarded:end-card=10@2", ""},
        {R"({"kind":"no-answer","from":3})", FaultTarget::Banner, "banner:no-answer@3+", ""},
        {R"({"kind":"no-fil"})", FaultTarget::Banner, "", "\"no-fil\" is not a fault of banner"},
        {R"({"kind":"end-card"})", FaultTarget::AppOpen, "", "end-card is a fault of rewarded"},
        {R"({"kind":"no-fill","seconds":3})", FaultTarget::MRec, "", "no-fill takes no"},
        {R"({"kind":"late","seconds":-3})", FaultTarget::MRec, "", "from 0 to 86400"},
        {R"({"kind":"late","chance":1.5})", FaultTarget::MRec, "", "a chance is from 0 to 1"},
        {R"({"kind":"late","nth":0})", FaultTarget::MRec, "", "counted from 1"},
        {R"({"kind":"late","nth":2,"chance":0.5})", FaultTarget::MRec, "", "not several"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<FaultEntry> entry = engine::serial::FromJson<FaultEntry>(c.json);
        // Rows with bad values must still become an entry, since their members have the right
        // types. What the values mean is checked in ToFault, which is told the target.
        ASSERT_TRUE(entry);
        Fault fault;
        const std::string problem = entry->ToFault(c.target, fault);
        // An empty expected fault begins with its terminating zero, so the condition is false for
        // the rows that must fail.
        if (*c.fault) {
            EXPECT_EQ(problem, "");
            EXPECT_EQ(ToString(fault), c.fault);
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
        }
    }
}

/// Which of `count` occasions `fault` acts on under `seed`: "x" acts, "." does not.
std::string Acts(const char* text, int count, std::uint64_t seed = 7) {
    Fault fault;
    // EXPECT is used because ASSERT returns without a value, which does not compile in a function
    // that returns a string.
    EXPECT_EQ(platform::sim::ParseFault(text, fault), "");
    // New dice on each call start the occasion count and the random draws afresh, which makes the
    // patterns of two calls comparable.
    FaultDice dice({fault}, seed);
    std::string acts;
    for (int i = 0; i < count; ++i) {
        // Roll returns a pointer, null when no fault acts. Each call for the fault's target and
        // kind uses up one occasion.
        acts += dice.Roll(fault.target, fault.kind) ? 'x' : '.';
    }
    return acts;
}

TEST(FaultsTest, OccasionsAreCountedPerFaultAndChancesFollowTheSeed) {
    EXPECT_EQ(Acts("interstitial:no-fill", 4), "xxxx");
    // Occasions are counted from 1: @2 acts on the second alone, @3+ on the third and those after
    // it.
    EXPECT_EQ(Acts("interstitial:no-fill@2", 4), ".x..");
    EXPECT_EQ(Acts("interstitial:no-fill@3+", 5), "..xxx");
    EXPECT_EQ(Acts("interstitial:no-fill@0%", 50), std::string(50, '.'));
    EXPECT_EQ(Acts("interstitial:no-fill@100%", 50), std::string(50, 'x'));
    // Seed 7 must repeat its own pattern and seed 8 must give another. The two find checks then
    // rule out a 50% that in effect acts on every occasion or on none.
    const std::string half = Acts("interstitial:no-fill@50%", 60, 7);
    EXPECT_EQ(Acts("interstitial:no-fill@50%", 60, 7), half);
    EXPECT_NE(Acts("interstitial:no-fill@50%", 60, 8), half);
    EXPECT_NE(half.find('x'), std::string::npos) << half;
    EXPECT_NE(half.find('.'), std::string::npos) << half;

    // Another kind's or target's occasions count for their own faults only, and do not shift
    // the draws of a fault with a chance.
    Fault chance;
    Fault other;
    ASSERT_EQ(platform::sim::ParseFault("interstitial:no-fill@50%", chance), "");
    ASSERT_EQ(platform::sim::ParseFault("rewarded:no-fill@2", other), "");
    // The seed is the 7 that produced `half`, so the two patterns of 60 rolls can be compared
    // directly.
    FaultDice dice({chance, other}, 7);
    std::string acts;
    for (int i = 0; i < 60; ++i) {
        // No fault of kind Late is loaded, so the roll is null. It must not take a random number
        // either, or the no-fill pattern would drift away from `half`.
        EXPECT_EQ(dice.Roll(FaultTarget::Interstitial, FaultKind::Late), nullptr);
        acts += dice.Roll(FaultTarget::Interstitial, FaultKind::NoFill) ? 'x' : '.';
        // The rewarded fault is @2 and i starts at 0, so its second occasion is i == 1, however
        // many interstitial rolls came between.
        EXPECT_EQ(dice.Roll(FaultTarget::Rewarded, FaultKind::NoFill) != nullptr, i == 1);
    }
    EXPECT_EQ(acts, half);
}

}  // namespace
