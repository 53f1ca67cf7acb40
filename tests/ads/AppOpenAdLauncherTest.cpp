#include "ads/AppOpenAdLauncher.h"

#include <gtest/gtest.h>

#include "ads/AdControllerFixture.h"

namespace {

using QZAdmobOpenAds::AppOpenAdLauncher;
using testing_support::AdControllerTest;

TEST_F(AdControllerTest, AppOpenAdLauncherIsOneObjectNamedWithoutItsNamespace) {
    engine::Ref<AppOpenAdLauncher> first = AppOpenAdLauncher::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject().name(), "AppOpenAdLauncher");

    // A copy that a scene brings along removes its object; the first one outlives scene loads.
    engine::GameObject& other = engine().CreateObject("Launcher copy");
    other.AddComponent<AppOpenAdLauncher>();
    engine().LoadScene("Gameplay");
    Frame();
    EXPECT_FALSE(engine().Find("Launcher copy"));
    ASSERT_TRUE(first);
    EXPECT_EQ(AppOpenAdLauncher::Instance(), first);
    first->LoadAd();
    EXPECT_TRUE(log_.Errors().empty());
}

}  // namespace
