/*
 * Checks two menu components: when MainMenu passes a banner request on to the ad controller, and
 * how much of the scene InAppLoadingMenu removes with itself. The fixture puts a counting store in
 * front of the normal preferences, so a request that reaches the controller shows as a read of its
 * switch. Both tests run a table of cases in one engine, which is why each round ends by
 * destroying what it made and running a frame.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ads/AdController.h"
#include "analytics/FbRemoteValues.h"
#include "engine/GameObject.h"
#include "gameplay/InAppLoadingMenu.h"
#include "gameplay/MainMenu.h"
#include "support/SystemFixture.h"

namespace {

using analytics::FbRemoteValues;

/// Passes every call on to the store beneath and counts the reads of each int key: the ad
/// controller reads the user's ads switch ("ADS_KEY") before it shows any banner, so the count
/// shows whether a banner request reached it.
class ReadCountingPrefs final : public platform::PrefsStore {
  public:
    explicit ReadCountingPrefs(platform::PrefsStore& inner) : inner_(inner) {}
    int GetInt(const std::string& key, int defaultValue) override {
        // The first read of a key creates its entry at zero before adding one, so a key without an
        // entry was not read since the last clear.
        ++intReads[key];
        return inner_.GetInt(key, defaultValue);
    }
    void SetInt(const std::string& key, int value) override { inner_.SetInt(key, value); }
    std::string GetString(const std::string& key, const std::string& defaultValue) override {
        return inner_.GetString(key, defaultValue);
    }
    void SetString(const std::string& key, const std::string& value) override {
        inner_.SetString(key, value);
    }
    bool HasKey(const std::string& key) override { return inner_.HasKey(key); }
    void DeleteKey(const std::string& key) override { inner_.DeleteKey(key); }
    void Save() override { inner_.Save(); }

    std::map<std::string, int> intReads;

  private:
    platform::PrefsStore& inner_;
};

class MenuComponentsTest : public testing_support::SystemFixture {
  protected:
    // Runs in the constructor's body, when counting_ already exists, so the service points at a
    // finished object.
    MenuComponentsTest() { engine().services().Set<platform::PrefsStore>(&counting_); }

    gameplay::MainMenu& MakeMenu() {
        return engine().CreateObject("Menu").AddComponent<gameplay::MainMenu>();
    }
    void MakeController() {
        engine::GameObject& o = engine().CreateObject("AdController");
        o.AddComponent<ads::AdController>();
        ASSERT_TRUE(ads::AdController::instance);
    }

    ReadCountingPrefs counting_{prefs};
};

TEST_F(MenuComponentsTest, ShowBannerAsksTheControllerOnlyWhenAllowedAndWhenThereIsOne) {
    struct Case {
        const char* what;
        bool bannerAdEnabled;
        bool controller;
        int requests;  // banner requests that reached the controller, of three calls
    };
    const Case cases[] = {
        {"allowed, controller present", true, true, 3},
        {"not allowed", false, true, 0},
        {"allowed, no controller", true, false, 0},
        {"not allowed, no controller", false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Comes before the flag is set, so that the reset cannot undo the value this case needs.
        ResetAllStatics();
        FbRemoteValues::bannerAdEnabled = c.bannerAdEnabled;
        if (c.controller) {
            MakeController();
        }
        gameplay::MainMenu& menu = MakeMenu();
        Frame();
        const std::vector<std::string> sdkCalls = mediation.calls.Lines();
        const std::size_t objects = engine().ObjectCount();
        // Creating the components and running their first frame may read preferences too. Clearing
        // here leaves just the reads made from the calls below.
        counting_.intReads.clear();

        for (int i = 0; i < 3; ++i) {
            menu.ShowBanner();
        }
        Frame();
        const auto ads = counting_.intReads.find("ADS_KEY");
        // Uses find because operator[] would insert the missing key, and the check below that the
        // map is empty would then fail.
        EXPECT_EQ(ads == counting_.intReads.end() ? 0 : ads->second, c.requests);
        if (c.requests == 0) {
            EXPECT_TRUE(counting_.intReads.empty()) << "nothing else is looked at either";
            EXPECT_EQ(mediation.calls.Lines(), sdkCalls);
            EXPECT_EQ(engine().ObjectCount(), objects);
        }
        EXPECT_TRUE(log_.Errors().empty());
        EXPECT_TRUE(FbRemoteValues::bannerAdEnabled == c.bannerAdEnabled) << "read, not written";

        // Removes this case's controller and menu as well, since the next case may have to run
        // without a controller.
        engine().ForEachObject([this](engine::GameObject& o) { engine().Destroy(o); });
        Frame();
    }
}

TEST_F(MenuComponentsTest, DestroyMeTakesTheWholeTreeFromTheTopMostAncestorAndNothingElse) {
    struct Case {
        const char* what;
        int depth;  // ancestors above the overlay's object
    };
    const Case cases[] = {
        {"overlay at the root", 0}, {"overlay in a canvas", 1}, {"overlay deep in a canvas", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject& root = engine().CreateObject("Canvas");
        engine::GameObject* parent = &root;
        std::vector<engine::Ref<engine::GameObject>> tree = {root.GetRef()};
        // Starts at 1 because the canvas is already the first ancestor: depth 3 gives Canvas,
        // Panel1, Panel2 and then the overlay. At depth 0 the overlay sits on the root itself.
        for (int i = 1; i < c.depth; ++i) {
            parent = &engine().CreateObject("Panel" + std::to_string(i), &parent->transform());
            tree.push_back(parent->GetRef());
        }
        engine::GameObject& holder =
            c.depth == 0 ? root : engine().CreateObject("Overlay", &parent->transform());
        if (c.depth > 0) {
            tree.push_back(holder.GetRef());
        }
        // A sibling of the overlay inside the canvas, and an object outside it.
        if (c.depth > 0) {
            tree.push_back(engine().CreateObject("Title", &root.transform()).GetRef());
        }
        engine::Ref<engine::GameObject> outside = engine().CreateObject("Camera").GetRef();
        auto& overlay = holder.AddComponent<gameplay::InAppLoadingMenu>();

        Frames(3);
        for (const auto& o : tree) {
            EXPECT_TRUE(o) << "the overlay's first frames leave it in place";
        }
        // The handles are tested before another frame runs, so they must read as empty as soon as
        // the call returns. The plain references to the overlay and its ancestors must not be used
        // from here on.
        overlay.destroyMe();
        for (const auto& o : tree) {
            EXPECT_FALSE(o) << "everything under the top-most ancestor goes";
        }
        EXPECT_TRUE(outside);
        // A frame later the outside object is checked again, in case part of the removal is done
        // at the end of the frame.
        Frame();
        EXPECT_TRUE(outside);
        engine().Destroy(outside);
        Frame();
    }
    EXPECT_TRUE(log_.Errors().empty());
}

}  // namespace
