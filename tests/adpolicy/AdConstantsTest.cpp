/*
 * Pins down the ad policy's process-wide switches and the queries built on them: their values at
 * process start and after a reset, the answers read from stored keys, the session count, text
 * markup, reachability and the package lookup. The switches are statics, so one test's writes are
 * visible to the code that runs after it. The start values are therefore copied at start-up and
 * compared later, while other tests write the statics directly. The queries work through the
 * fixture's fakes: a test seeds a preference, a device fact or a package list, asks, then checks
 * the answer and, where it matters, the recorded calls or saves.
 */
#include "adpolicy/AdConstants.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "support/SystemFixture.h"

namespace {

using adpolicy::AdConstants;
using testing_support::SystemFixture;

// Adds nothing to the shared fixture, whose `prefs`, `device`, `android` and `engine()` the tests
// below use; the separate name gives these tests a suite of their own.
class AdConstantsTest : public SystemFixture {};

// The switches as the process starts, taken before any test (or reset) can touch them: the
// state record is an inline variable defined in the header, so it is initialised before this.
struct StartValues {
    AdConstants::States currentState = AdConstants::currentState;
    // The vectors hold copies of the values, not references to the switches, so a test that flips
    // a switch later cannot alter the snapshot.
    std::vector<bool> offAtStart = {AdConstants::shouldShowRateMenu,
                                    AdConstants::isfirstTime,
                                    AdConstants::isAdmobSDKInitilized,
                                    AdConstants::isLowEndDevice,
                                    AdConstants::limitAds,
                                    AdConstants::sawRewarded,
                                    AdConstants::resumeFromAds,
                                    AdConstants::IsAdWasShowing,
                                    AdConstants::isUiOverNgui,
                                    AdConstants::showAppOpenAfterAd};
    std::vector<bool> onAtStart = {AdConstants::showBannerAd,
                                   AdConstants::showAdaptiveBannerAd,
                                   AdConstants::showNativeBannerAd,
                                   AdConstants::showStaticAd,
                                   AdConstants::showInterstitialAd,
                                   AdConstants::showRewardedAd,
                                   AdConstants::showRewardedInterstitialAd,
                                   AdConstants::showApplovinAppOpen,
                                   AdConstants::showAdmobAppOpen};
    int adDelay = AdConstants::adDelay;
    int adDelayReward = AdConstants::AdDelayReward;
    int firstAppOpenSession = AdConstants::firstAppOpenSession;
};
const StartValues kAtStart;

// Reads only the snapshot. Comparing the live statics here would also pass if a wrong initial
// value had been put right by a reset in between.
TEST_F(AdConstantsTest, StaticsStartWithTheirInitialValues) {
    EXPECT_EQ(kAtStart.currentState, AdConstants::States::OnGameOver);
    for (bool off : kAtStart.offAtStart) {
        EXPECT_FALSE(off);
    }
    for (bool on : kAtStart.onAtStart) {
        EXPECT_TRUE(on);
    }
    EXPECT_EQ(kAtStart.adDelay, 1);
    EXPECT_EQ(kAtStart.adDelayReward, 2);
    EXPECT_EQ(kAtStart.firstAppOpenSession, 2);
}

// Moves a default-on switch, a default-off switch, a number and the state away from their initial
// values, so that a reset which skips one of these four is noticed. The other switches are checked
// as well, because the reset must leave the whole record at its start values.
TEST_F(AdConstantsTest, ResetRestoresTheInitialValues) {
    AdConstants::showBannerAd = false;
    AdConstants::adDelay = 30;
    AdConstants::sawRewarded = true;
    AdConstants::currentState = AdConstants::States::OnPause;
    AdConstants::ResetToInitialValues();

    EXPECT_EQ(AdConstants::currentState, AdConstants::States::OnGameOver);
    EXPECT_EQ(AdConstants::packageName, "org.webgrab.game");
    for (bool off :
         {AdConstants::shouldShowRateMenu, AdConstants::isfirstTime,
          AdConstants::isAdmobSDKInitilized, AdConstants::isLowEndDevice, AdConstants::limitAds,
          AdConstants::sawRewarded, AdConstants::resumeFromAds, AdConstants::IsAdWasShowing,
          AdConstants::isUiOverNgui, AdConstants::showAppOpenAfterAd}) {
        EXPECT_FALSE(off);
    }
    for (bool on : {AdConstants::showBannerAd, AdConstants::showAdaptiveBannerAd,
                    AdConstants::showNativeBannerAd, AdConstants::showStaticAd,
                    AdConstants::showInterstitialAd, AdConstants::showRewardedAd,
                    AdConstants::showRewardedInterstitialAd, AdConstants::showApplovinAppOpen,
                    AdConstants::showAdmobAppOpen}) {
        EXPECT_TRUE(on);
    }
    EXPECT_EQ(AdConstants::adDelay, 1);
    EXPECT_EQ(AdConstants::AdDelayReward, 2);
    EXPECT_EQ(AdConstants::firstAppOpenSession, 2);
}

// The numbers are pinned at the first enumerator and at later ones, so inserting or reordering an
// enumerator in a way that shifts one of them fails here.
TEST_F(AdConstantsTest, EnumerationsHaveTheirFixedValues) {
    EXPECT_EQ(static_cast<int>(AdConstants::States::OnGameOver), 0);
    EXPECT_EQ(static_cast<int>(AdConstants::States::Default), 7);
    EXPECT_EQ(static_cast<int>(AdConstants::States::OnRewardedInterstitial), 9);
    EXPECT_EQ(static_cast<int>(AdConstants::RewardedAdsShowState::RewardedInterstitial), 2);
}

// With no key stored, the three switches answer on and the session count is 0. A count of 0 also
// allows the first app-open ad, since 0 leaves no remainder for the start modulus of 2.
TEST_F(AdConstantsTest, FreshInstallAnswersOfTheKeyQueries) {
    EXPECT_TRUE(AdConstants::shouldDisplayAds());
    EXPECT_TRUE(AdConstants::shouldDisplayRateMenu());
    EXPECT_TRUE(AdConstants::shouldDisplayCPMenu());
    EXPECT_EQ(AdConstants::getGameSession(), 0);
    EXPECT_TRUE(AdConstants::CanShowFirstAppOpen());
    // Asking writes nothing.
    EXPECT_FALSE(prefs.HasKey("ADS_KEY"));
    EXPECT_FALSE(prefs.HasKey("GameSession"));
}

// Pairs a stored key with the query that reads it, so that one loop can hold all three queries to
// the same rule.
struct SwitchKey {
    const char* key;
    std::function<bool()> query;
};

// The stored number is compared with 1 and not treated as true when non-zero: 2, -1 and INT_MAX
// all read as off, just like 0.
TEST_F(AdConstantsTest, OnlyAStoredOneKeepsASwitchOn) {
    const SwitchKey keys[] = {
        {"ADS_KEY", &AdConstants::shouldDisplayAds},
        {"RATE_KEY", &AdConstants::shouldDisplayRateMenu},
        {"CP_Menu", &AdConstants::shouldDisplayCPMenu},
    };
    for (const SwitchKey& k : keys) {
        for (int stored : {2, 0, -1, INT_MAX}) {
            prefs.SeedInt(k.key, stored);
            EXPECT_FALSE(k.query()) << k.key << " = " << stored;
        }
        prefs.SeedInt(k.key, 1);
        EXPECT_TRUE(k.query()) << k.key << " = 1";
    }
}

// The count goes 0, 1, 2, 3 in the live preferences, while the saved copy has no entry because
// counting does not save. With modulus 2, a count of 3 leaves remainder 1, so the first app-open
// ad is refused.
TEST_F(AdConstantsTest, ThreeSessionCountsFromAFreshInstallLeaveThreeWithoutASave) {
    for (int i = 0; i < 3; ++i) {
        AdConstants::CountGameSession();
    }
    EXPECT_EQ(prefs.GetInt("GameSession"), 3);
    EXPECT_EQ(AdConstants::getGameSession(), 3);
    EXPECT_FALSE(AdConstants::CanShowFirstAppOpen());
    EXPECT_EQ(prefs.SaveCount(), 0);
    EXPECT_FALSE(prefs.SavedInt("GameSession").has_value());
}

// Adding one to INT_MAX would overflow a signed int, which is undefined behaviour, so the count
// must stay where it is.
TEST_F(AdConstantsTest, SessionCountStopsAtTheLargestInt) {
    prefs.SeedInt("GameSession", INT_MAX);
    AdConstants::CountGameSession();
    EXPECT_EQ(prefs.GetInt("GameSession"), INT_MAX);
}

struct FirstAppOpenCase {
    int modulus;
    int count;
    bool answer;
};

// The answer is yes when the count is a multiple of the modulus: with 3, a count of 6 passes and 7
// does not. The sign of the modulus makes no difference, so -2 accepts 4 and refuses 3. Modulus 0
// accepts only count 0, where a plain remainder would divide by zero. INT_MIN with modulus -1 must
// answer yes although that remainder overflows in C++.
TEST_F(AdConstantsTest, FirstAppOpenFollowsTheSessionModulus) {
    const FirstAppOpenCase cases[] = {
        {2, 0, true},  {2, 1, false}, {2, 2, true},        {2, 3, false},      {3, 6, true},
        {3, 7, false}, {1, 5, true},  {-2, 4, true},       {-2, 3, false},     {0, 0, true},
        {0, 1, false}, {0, 2, false}, {-1, INT_MIN, true}, {INT_MIN, 0, true}, {INT_MIN, 1, false},
    };
    for (const FirstAppOpenCase& c : cases) {
        // Both inputs are set for each row, since the modulus is a static and the count a stored
        // key, and both keep the previous row's value otherwise.
        AdConstants::firstAppOpenSession = c.modulus;
        prefs.SeedInt("GameSession", c.count);
        EXPECT_EQ(AdConstants::CanShowFirstAppOpen(), c.answer)
            << "modulus " << c.modulus << ", count " << c.count;
    }
}

struct ColorizeCase {
    const char* text;
    const char* color;
    bool bold;
    const char* result;
};

// An empty colour still produces the tag, an empty text still gets its wrapping, and markup inside
// the text is passed on without escaping, as "a<b>c" shows.
TEST_F(AdConstantsTest, ColorizeWrapsTheTextUnchanged) {
    const ColorizeCase cases[] = {
        {"Fetched", "Green", true, "<color=Green><b>Fetched</b></color>"},
        {"Fetched", "Green", false, "<color=Green>Fetched</color>"},
        {"Failed", "", true, "<color=><b>Failed</b></color>"},
        {"Failed", "", false, "<color=>Failed</color>"},
        {"", "Red", true, "<color=Red><b></b></color>"},
        {"a<b>c", "#ff0000", false, "<color=#ff0000>a<b>c</color>"},
    };
    for (const ColorizeCase& c : cases) {
        EXPECT_EQ(AdConstants::Colorize(c.text, c.color, c.bold), c.result);
    }
}

struct ReachabilityCase {
    platform::NetworkReachability reachability;
    bool reachable;
};

TEST_F(AdConstantsTest, ReachableThroughCarrierOrLocalNetworkAskedAfreshEachTime) {
    const ReachabilityCase cases[] = {
        {platform::NetworkReachability::NotReachable, false},
        {platform::NetworkReachability::ReachableViaCarrierDataNetwork, true},
        {platform::NetworkReachability::ReachableViaLocalAreaNetwork, true},
    };
    for (const ReachabilityCase& c : cases) {
        device.reachability = c.reachability;
        EXPECT_EQ(AdConstants::isInternetReachable(), c.reachable);
        EXPECT_EQ(AdConstants::GetInternetStatus(), c.reachable);
    }
    // Three rows with two queries each make six questions to the device; a cached answer would
    // leave fewer.
    EXPECT_EQ(device.calls.Count("InternetReachability"), 6);
}

// The wanted package is the last of three, so the walk has to visit every index. The list is
// fetched and its size read once, then each step gets one entry and its name.
TEST_F(AdConstantsTest, PackageQueryWalksTheJavaBridgeAndComparesExactly) {
    android.InstallPackages({"com.android.vending", "org.webgrab.Game", "com.example.chat"});

    EXPECT_TRUE(AdConstants::checkPackageAppIsPresent("com.example.chat"));
    // The recorded lines are compared before the next query, because further lookups would add
    // their own calls to the list.
    EXPECT_EQ(android.calls.Lines(),
              (std::vector<std::string>{
                  "GetStaticObject(org.webgrab.engine.PlayerActivity, currentActivity)",
                  "activity.getPackageManager()", "packageManager.getInstalledPackages(0)",
                  "packages.size()", "packages.get(0)", "package0.packageName()", "packages.get(1)",
                  "package1.packageName()", "packages.get(2)", "package2.packageName()"}));

    // A name that differs only in letter case is another package.
    EXPECT_FALSE(AdConstants::checkPackageAppIsPresent("org.webgrab.game"));
    EXPECT_FALSE(AdConstants::IsCurrentPackageAvailable("COM.EXAMPLE.CHAT"));
    EXPECT_TRUE(AdConstants::IsCurrentPackageAvailable("org.webgrab.Game"));
    EXPECT_FALSE(AdConstants::checkPackageAppIsPresent(""));
}

// The match is at index 0, so exactly one entry is fetched and "b" and "c" are left alone.
TEST_F(AdConstantsTest, PackageQueryStopsAtTheFirstMatch) {
    android.InstallPackages({"a", "b", "c"});
    EXPECT_TRUE(AdConstants::checkPackageAppIsPresent("a"));
    EXPECT_EQ(android.calls.Count("packages.get"), 1);
}

// The name "z" matches nothing, which forces the walk on to the second package, where the
// exception is raised. Asking for "a" would end before reaching it.
TEST_F(AdConstantsTest, PackageQueryLetsJavaErrorsThrough) {
    android.InstallPackages({"a", "b"});
    android.ThrowJavaExceptionOn("package1.packageName", "java.lang.SecurityException");
    EXPECT_THROW(AdConstants::checkPackageAppIsPresent("z"), platform::JavaException);

    // A Java null on the way raises too, instead of being dereferenced.
    fakes::FakeAndroidBridge nulls;
    nulls.SetStaticObject(platform::AndroidBridge::kPlayerClassName,
                          platform::AndroidBridge::kCurrentActivityField, nullptr);
    // Replaces the fixture's bridge for the rest of the test, so the walk already meets a null at
    // its first step, the current activity.
    engine().services().Set<platform::AndroidBridge>(&nulls);
    EXPECT_THROW(AdConstants::checkPackageAppIsPresent("a"), platform::JavaException);
}

}  // namespace
