#include <gtest/gtest.h>

#include "analytics/AnalyticsTypes.h"
#include "analytics/FbRemoteValues.h"

namespace {

using analytics::FbRemoteValues;

TEST(FbRemoteValuesTest, ValuesStartAtTheirDefaultsAndTheResetBringsEveryOneBack) {
    // Before any test has touched them: the values of a fresh launch.
    EXPECT_EQ(FbRemoteValues::interstitialLevelGap, 5);
    EXPECT_TRUE(FbRemoteValues::bannerAdEnabled);
    EXPECT_TRUE(FbRemoteValues::openAdEnabled);
    EXPECT_EQ(FbRemoteValues::interGap10Onward, 2);

    FbRemoteValues::interstitialLevelGap = -3;
    FbRemoteValues::bannerAdEnabled = false;
    FbRemoteValues::openAdEnabled = false;
    FbRemoteValues::interGap10Onward = 0;
    // Each name is its own value: writing one leaves the others alone.
    EXPECT_EQ(FbRemoteValues::state_.interstitialLevelGap, -3);
    EXPECT_FALSE(FbRemoteValues::state_.bannerAdEnabled);
    EXPECT_FALSE(FbRemoteValues::state_.openAdEnabled);
    EXPECT_EQ(FbRemoteValues::state_.interGap10Onward, 0);

    // The subsystem's reset, which the test fixtures use, covers them.
    analytics::ResetStatics();
    EXPECT_EQ(FbRemoteValues::interstitialLevelGap, 5);
    EXPECT_TRUE(FbRemoteValues::bannerAdEnabled);
    EXPECT_TRUE(FbRemoteValues::openAdEnabled);
    EXPECT_EQ(FbRemoteValues::interGap10Onward, 2);
}

}  // namespace
