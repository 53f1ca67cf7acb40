// The ad test scene as the game loads it (Scenes/AdsTest.json, made by tools/ads_test_scene.py):
// its buttons reach the panel's operations, its log view mirrors the log, its layout keeps the
// buttons on screen and clear of the ad views, and BACK leads to the menu.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"
#include "app/Game.h"
#include "backends/assets/FileResourceLoader.h"
#include "builtins/Ui.h"
#include "prompts/FindAdsPluginFolder.h"
#include "prompts/PluginCallbacksTest.h"
#include "prompts/ResourcesTextureOptimization.h"
#include "prompts/TestingAds.h"

namespace {

namespace fs = std::filesystem;

using ads::AdController;
using prompts::PluginCallbacksTest;
using prompts::TestingAds;

// The macro supplies the source tree's root, so the scene is read from the repository's own assets
// whatever the working directory is.
const fs::path kAssets = fs::path(WEBGRAB_SOURCE_DIR) / "assets";
const std::string kBannerUnit = "banner-unit";
const std::string kMRecUnit = "mrec-unit";

/// Reference pixels of the bottom of the screen that the MREC view (500 high) can cover.
constexpr float kAdViewsHeight = 500.0f;

// Each test starts with an engine that already has its scene source, resource loader, scene list
// and ad ids, because the constructor sets them before a test can load a scene. The banner and
// MREC ids differ, so a recorded mediation call shows which of the two views it addressed.
class AdsTestSceneTest : public testing_support::AdControllerTest {
  protected:
    AdsTestSceneTest() {
        engine().SetSceneSource(&scenes_);
        engine().services().Set<platform::ResourceLoader>(&loader_);
        // Uses the game's own list, so the names passed to LoadScene resolve as they do in the
        // game.
        engine().SetSceneList({std::begin(app::Game::kSceneList), std::end(app::Game::kSceneList)});
        ads::AdsIds::Values ids;
        ids.SDKKey = "key";
        ids.BannerAdUnitId = kBannerUnit;
        ids.MRECBannerAdUnitId = kMRecUnit;
        // The rewarded unit shares the MREC string, so an id in a recorded call tells the banner
        // apart but not these two.
        ids.RewardedAdUnitId = kMRecUnit;
        ads::AdsIds::Set(ids);
    }

    // Loads the scene, runs one frame and only then reads the active scene and looks up the panel.
    // A failed ASSERT returns from this helper alone, so panel_ is refreshed only when the checks
    // before it pass.
    void LoadPanel() {
        engine().LoadScene(app::Game::kAdsTestScene);
        Frame();
        ASSERT_EQ(engine().activeSceneName(), app::Game::kAdsTestScene);
        // The message after << is evaluated only on failure, so front() is not reached while the
        // error list is empty.
        ASSERT_TRUE(log_.Errors().empty()) << log_.Errors().front();
        panel_ = engine().FindObjectOfType<TestingAds>();
        ASSERT_TRUE(panel_);
    }

    // Callers must pass the name of a loaded object that carries a Button. The checks are EXPECTs
    // because ASSERT needs a function returning void, and the result is dereferenced after them.
    builtins::Button& ButtonNamed(const std::string& name) {
        engine::Ref<engine::GameObject> o = engine().Find(name);
        EXPECT_TRUE(o) << name;
        engine::Ref<builtins::Button> button = o->GetComponent<builtins::Button>();
        EXPECT_TRUE(button) << name;
        return *button;
    }

    // The pointers are borrowed from the live objects, so use them before the scene changes. The
    // cast also finds types derived from UiElement, which is how the layout test gets its buttons.
    std::vector<builtins::UiElement*> Elements() {
        std::vector<builtins::UiElement*> out;
        engine().ForEachObject([&](engine::GameObject& o) {
            for (const auto& c : o.components()) {
                if (auto* e = dynamic_cast<builtins::UiElement*>(c.get())) {
                    out.push_back(e);
                }
            }
        });
        return out;
    }

    // Must stay declared before scenes_, which is built from it: members are initialised in
    // declaration order.
    platform::FileResourceLoader loader_{engine(), kAssets};
    platform::FileSceneSource scenes_{loader_};
    engine::Ref<TestingAds> panel_;
};

/// The scene file's buttons: object name -> (target id, operation).
std::map<std::string, std::pair<std::string, std::string>> ButtonWiring() {
    // Parses the file directly instead of asking the engine, so the wiring is compared with the
    // registered operations independently of the scene loader.
    std::ifstream in(kAssets / "Scenes" / "AdsTest.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    std::map<std::string, std::pair<std::string, std::string>> out;
    // Walks the object tree with an explicit stack. The visiting order does not matter, since the
    // result is a map sorted by name.
    std::vector<nlohmann::json> pending(scene["objects"].begin(), scene["objects"].end());
    while (!pending.empty()) {
        // Copied rather than referenced: pop_back destroys the element, and the children pushed
        // below may move the vector's storage.
        const nlohmann::json o = pending.back();
        pending.pop_back();
        // An object without the key yields an empty array, so it passes through with no
        // components.
        for (const auto& c : o.value("components", nlohmann::json::array())) {
            if (c["type"] == "Button") {
                const auto& click = c["fields"]["onClick"];
                // Only entry 0 is read below, so a second click target would otherwise go
                // unnoticed.
                EXPECT_EQ(click.size(), 1u) << o["name"];
                out[o["name"]] = {click[0]["target"], click[0]["method"]};
            }
        }
        for (const auto& child : o.value("children", nlohmann::json::array())) {
            pending.push_back(child);
        }
    }
    return out;
}

// Compares the operations wired in the file with the methods registered for the type. Multisets
// keep duplicates, so two buttons on one operation fail just as a missing button does. Buttons
// aimed at another target are left out.
TEST_F(AdsTestSceneTest, EveryPanelOperationHasOneButtonOfItsOwn) {
    const engine::ComponentType* type = engine().types().Find("TestingAds");
    ASSERT_NE(type, nullptr);
    std::multiset<std::string> wired;
    for (const auto& [name, click] : ButtonWiring()) {
        if (click.first == "testingAds") {
            wired.insert(click.second);
            // Each button is named after the operation it calls.
            EXPECT_EQ(name, click.second);
        }
    }
    std::multiset<std::string> operations;
    for (const engine::MethodInfo& m : type->methods) {
        operations.insert(m.name);
    }
    EXPECT_EQ(wired, operations);
    // Goes together with the 22 buttons of the layout test: 21 operations and one button with
    // another target. A new operation changes both numbers.
    EXPECT_EQ(operations.size(), 21u);
}

// Follows a click through the panel and the controller down to the recorded mediation calls, and
// back up through the log into the panel's text. The controller is created and marked initialised
// before the scene loads.
TEST_F(AdsTestSceneTest, TheButtonsReachTheControllerAndTheViewShowsItsLines) {
    AdController& c = Create();
    c.isSdkInitialized = true;
    LoadPanel();
    ASSERT_TRUE(panel_->debugText);
    EXPECT_TRUE(panel_->debugText->wrap);
    EXPECT_TRUE(engine().FindObjectOfType<prompts::FindAdsPluginFolder>());
    EXPECT_TRUE(engine().FindObjectOfType<prompts::ResourcesTextureOptimization>());
    // Drops the calls made while the scene was loading, so the next comparison sees the click's
    // call alone.
    mediation.calls.Clear();

    ButtonNamed("ShowBanner").Click();
    EXPECT_EQ(mediation.calls.Lines(), std::vector<std::string>{"ShowBanner(" + kBannerUnit + ")"});
    EXPECT_EQ(panel_->debugText->text,
              std::string(TestingAds::kLogSeparator) + "-------- Showing Banner ad --------");

    mediation.calls.Clear();
    ButtonNamed("ShowRateUs").Click();
    // The rate-prompt hook hides the MREC view and reaches the scene's sample listener, whose
    // dialog takes the MREC view off the screen once more.
    EXPECT_EQ(mediation.calls.Lines(), std::vector<std::string>(2, "HideMRec(" + kMRecUnit + ")"));
    EXPECT_EQ(log_.Count("Rate event called"), 1);
}

TEST_F(AdsTestSceneTest, ButtonsStayOnScreenApartAndAboveTheAdViews) {
    LoadPanel();
    struct Box {
        std::string name;
        builtins::UiElement::Rect rect;
    };
    std::vector<Box> boxes;
    // Repeats the checks on the reference screen, a smaller one and a taller one, since both
    // position and scale depend on the screen.
    for (const glm::vec2 screen :
         {builtins::UiElement::kReferenceScreen, glm::vec2(540, 960), glm::vec2(1080, 2400)}) {
        boxes.clear();
        for (builtins::UiElement* e : Elements()) {
            if (dynamic_cast<builtins::Button*>(e)) {
                boxes.push_back({e->gameObject().name(), e->ScreenRect(screen)});
            }
        }
        // Fatal, because with no boxes the loops below would pass without checking anything.
        ASSERT_EQ(boxes.size(), 22u);
        // The ad area is given in reference pixels while the rectangles are in screen pixels. At a
        // scale of 0.5, for example, the 500 become 250.
        const float scale = builtins::UiElement::CanvasScale(screen);
        for (const Box& b : boxes) {
            SCOPED_TRACE(b.name);
            EXPECT_GE(b.rect.centre.x - b.rect.half.x, 0.0f);
            EXPECT_LE(b.rect.centre.x + b.rect.half.x, screen.x);
            EXPECT_LE(b.rect.centre.y + b.rect.half.y, screen.y);
            // Clear of the banner and the MREC view at the bottom.
            EXPECT_GE(b.rect.centre.y - b.rect.half.y, kAdViewsHeight * scale);
            for (const Box& other : boxes) {
                if (&other != &b) {
                    // On each axis, the distance between centres less both half sizes. Centres 100
                    // apart with halves of 40 and 50 leave a gap of 10. One positive axis is
                    // enough to keep two boxes apart, while boxes that merely touch give 0 and
                    // fail.
                    const glm::vec2 gap = glm::abs(b.rect.centre - other.rect.centre) -
                                          (b.rect.half + other.rect.half);
                    EXPECT_TRUE(gap.x > 0.0f || gap.y > 0.0f) << "overlaps " << other.name;
                }
            }
        }
    }
}

// Goes from the panel to the menu and back. The sample listener has to outlive its first scene,
// and the second load must not leave another one beside it.
TEST_F(AdsTestSceneTest, BackLeadsToTheMenuAndTheSampleListenerStaysOne) {
    LoadPanel();
    // Taken before leaving, so the same handle can show afterwards that the object survived and is
    // still the registered instance.
    const engine::Ref<PluginCallbacksTest> sample = PluginCallbacksTest::instance;
    ASSERT_TRUE(sample);
    ButtonNamed("BackButton").Click();
    Frame();
    EXPECT_EQ(engine().activeSceneName(), app::Game::kMenuScene);
    EXPECT_TRUE(sample);

    LoadPanel();
    EXPECT_EQ(PluginCallbacksTest::instance, sample);
    // Counts over the live objects, because comparing the instance alone would miss an extra copy.
    int samples = 0;
    engine().ForEachObject(
        [&](engine::GameObject& o) { samples += o.GetComponent<PluginCallbacksTest>() ? 1 : 0; });
    EXPECT_EQ(samples, 1);
    // The panel's own timer never runs: the scene stays.
    RunFor(5.0);
    EXPECT_EQ(engine().activeSceneName(), app::Game::kAdsTestScene);
}

}  // namespace
