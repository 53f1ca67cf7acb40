/*
 * Opens the rate dialogs from the real asset files and plays them with a scripted pointer,
 * checking layout, pause, stars, the stored rating and the review request. Open() keeps the dialog
 * and its logic in the fixture, and Tap() and Lit() work on those, so Open() has to come first.
 * Ads, preferences, device and review come from the ad controller fixture, whose recorded calls
 * show what the dialog set off. The last test plays the iOS menu, which it instantiates itself.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "ads/AdControllerFixture.h"
#include "ads/AdsIds.h"
#include "backends/assets/FileResourceLoader.h"
#include "builtins/Screen.h"
#include "builtins/ScriptedPointer.h"
#include "builtins/Ui.h"
#include "builtins/UiEventSystem.h"
#include "prompts/IOSRateMenuSupportManager.h"
#include "prompts/InappReviewManager.h"
#include "prompts/NativeAndroidRateDialogListener.h"
#include "prompts/RateDialogOpener.h"

namespace {

using adpolicy::AdConstants;
using ads::AdController;
using ads::AdControllerProbe;
using prompts::NativeAndroidRateDialogListener;
using prompts::RateDialogOpener;

// Depth-first search that tests an object before its children and returns the first match, so with
// duplicate names the earlier one wins. Returns null when the name is nowhere in the tree.
engine::GameObject* FindInTree(engine::GameObject& root, const std::string& name) {
    if (root.name() == name) {
        return &root;
    }
    for (engine::Transform* child : root.transform().children()) {
        if (engine::GameObject* found = FindInTree(child->gameObject(), name)) {
            return found;
        }
    }
    return nullptr;
}

/// The packaged rate dialogs with a live ad controller (and its review component), played
/// with the pointer as a player would.
class RateDialogTest : public testing_support::AdControllerTest {
  protected:
    RateDialogTest() {
        // The dialogs are built from asset files, so the engine needs a loader before Open() is
        // called.
        engine().services().Set<platform::ResourceLoader>(&loader);
        engine().services().Set<platform::PointerInput>(&pointer);
        engine().AddFrameListener(&pointer);
        engine().AddFrameListener(&uiEvents);
    }
    ~RateDialogTest() override {
        // The engine holds plain pointers to these two members, which are destroyed before the
        // base fixture, so they must be taken off its listener list here.
        engine().RemoveFrameListener(&uiEvents);
        engine().RemoveFrameListener(&pointer);
    }

    /// A started controller with its review component, as ad start-up leaves it.
    AdController& Controller() {
        AdController& c = Started();
        // The review component sits on the controller's own object, so it lives on after a dialog
        // has closed.
        c.iapInstance = c.gameObject()
                            .AddComponent<prompts::InappReviewManager>()
                            .GetRef<prompts::InappReviewManager>();
        return c;
    }

    /// Opens the dialog and returns its logic; fails the test when none opened.
    NativeAndroidRateDialogListener& Open() {
        // Replaces the references left by an earlier Open(), so a test can open one dialog after
        // another.
        dialog = RateDialogOpener::Open(engine());
        EXPECT_TRUE(dialog) << (log_.Errors().empty() ? "" : log_.Errors().front());
        rate = dialog->GetComponent<NativeAndroidRateDialogListener>();
        EXPECT_TRUE(rate);
        return *rate;
    }

    /// Presses and releases the pointer on the object's button, over three frames.
    void Tap(engine::GameObject& object) {
        const engine::Ref<builtins::Button> button = object.GetComponent<builtins::Button>();
        ASSERT_TRUE(button) << object.name();
        // The position is worked out before the press, since the tap may destroy the object.
        const glm::vec2 at = button->ScreenRect(builtins::ScreenPixelSize(engine())).centre;
        pointer.Press(at);
        // The press and the release each get a frame of their own, so that the UI sees both.
        Frame();
        pointer.Release();
        Frame();
    }
    // Finds the object by name inside the open dialog and taps it.
    void Tap(const std::string& name) {
        ASSERT_TRUE(dialog);
        engine::GameObject* object = FindInTree(*dialog, name);
        ASSERT_NE(object, nullptr) << name;
        Tap(*object);
    }

    /// Which stars are lit, in display order.
    std::vector<bool> Lit() const {
        std::vector<bool> out;
        for (const auto& star : rate->stars) {
            // A star is lit when it shows the dialog's active sprite; there is no separate flag to
            // read.
            out.push_back(star->sprite == rate->activeStar);
        }
        return out;
    }

    platform::FileResourceLoader loader{engine(),
                                        std::filesystem::path(WEBGRAB_SOURCE_DIR) / "assets"};
    builtins::ScriptedPointer pointer;
    builtins::UiEventSystem uiEvents{pointer};
    // Turns empty when the dialog is destroyed, which is how the tests see that it has closed.
    engine::Ref<engine::GameObject> dialog;
    engine::Ref<NativeAndroidRateDialogListener> rate;
};

TEST_F(RateDialogTest, OpensTheOrientationsLayoutPausedWithTheTitleAndTakesTheMRecAway) {
    struct Case {
        platform::ScreenOrientation orientation;
        const char* asset;
    };
    // Portrait has a layout of its own; the other orientations, upside-down portrait and unknown
    // included, share the second one.
    const Case cases[] = {
        {platform::ScreenOrientation::Portrait, "PotraitNativeAndroidRateDialogMenu"},
        {platform::ScreenOrientation::PortraitUpsideDown, "NativeAndroidRateDialogMenu"},
        {platform::ScreenOrientation::LandscapeLeft, "NativeAndroidRateDialogMenu"},
        {platform::ScreenOrientation::LandscapeRight, "NativeAndroidRateDialogMenu"},
        {platform::ScreenOrientation::Unknown, "NativeAndroidRateDialogMenu"},
    };
    ads::AdsIds::Values ids;
    // A known unit id, so that the recorded HideMRec call can be compared as a whole line.
    ids.MRECBannerAdUnitId = "mrec-unit";
    ads::AdsIds::Set(ids);
    AdController& c = Controller();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.asset);
        device.orientation = k.orientation;
        device.productName = "Web Grab";
        // Neither 0 nor 1, so both the pause on opening and the return to 1 on closing show as
        // changes.
        engine().time().SetTimeScale(0.5f);
        // Cleared after the controller has started, as the log and the calls are compared in full
        // below.
        log_.Clear();
        mediation.calls.Clear();
        NativeAndroidRateDialogListener& d = Open();
        EXPECT_EQ(dialog->name(), k.asset);
        EXPECT_EQ(log_.Texts(), std::vector<std::string>{"Rate event called"});
        EXPECT_EQ(engine().time().timeScale(), 0.0f);
        EXPECT_EQ(d.title->text, "Enjoying Web Grab");
        EXPECT_FALSE(d.rateButton->interactable);
        EXPECT_FALSE(d.finalPanel->activeSelf());
        // The index starts at 1 although no star is lit yet, so it does not tell whether one was
        // chosen; the rate button's state does.
        EXPECT_EQ(d.index, 1);
        EXPECT_EQ(Lit(), std::vector<bool>(5, false));
        EXPECT_EQ(mediation.calls.Lines(), std::vector<std::string>{"HideMRec(mrec-unit)"});
        // Closing restores the normal pace, whatever the game had set before.
        Tap("ExitButton");
        EXPECT_FALSE(dialog);
        EXPECT_EQ(engine().time().timeScale(), 1.0f);
    }
    (void)c;
}

TEST_F(RateDialogTest, EachStarCountLightsThatManyAndOnlyFourOrMoreGoToTheReview) {
    struct Case {
        // Star names to tap, counted from zero, so star 3 is the fourth and lights four.
        std::vector<int> clicks;
        int lit;
        bool finalPanel;
        bool review;
    };
    // The review starts at index 3. With {3, 1} the first tap shows the final panel, the second
    // leaves two stars lit and index 1, and rating then asks for no review.
    const Case cases[] = {
        {{0}, 1, false, false},
        {{1}, 2, false, false},
        {{2}, 3, false, false},
        {{3}, 4, true, true},
        {{4}, 5, true, true},
        // Once shown, the final panel stays, but the last click decides.
        {{3, 1}, 2, true, false},
        {{1, 4}, 5, true, true},
    };
    for (const Case& k : cases) {
        for (auto orientation :
             {platform::ScreenOrientation::Portrait, platform::ScreenOrientation::LandscapeLeft}) {
            SCOPED_TRACE(std::to_string(k.lit) + " stars, " + platform::ToString(orientation));
            device.orientation = orientation;
            // A round that reaches the review stores 0 here, and the dialog does not open for an
            // app already rated, so every round starts again from 1.
            prefs.SeedInt("RATE_KEY", 1);
            // Static state that outlives a round and must not carry over into the next.
            AdConstants::IsAdWasShowing = false;
            review.calls.Clear();
            AdController& c = Controller();
            NativeAndroidRateDialogListener& d = Open();
            for (int star : k.clicks) {
                Tap(std::to_string(star));
            }
            std::vector<bool> expected(5, false);
            std::fill(expected.begin(), expected.begin() + k.lit, true);
            EXPECT_EQ(Lit(), expected);
            // The index follows the last star tapped, whatever was tapped before it.
            EXPECT_EQ(d.index, k.clicks.back());
            EXPECT_TRUE(d.rateButton->interactable);
            EXPECT_EQ(d.finalPanel->activeSelf(), k.finalPanel);
            EXPECT_EQ(engine().time().timeScale(), 0.0f);

            Tap("RateButton");
            EXPECT_FALSE(dialog);
            EXPECT_EQ(engine().time().timeScale(), 1.0f);
            // Four or more stars save a 0; with fewer the saved value stays at 1, and the dialog
            // may open again.
            EXPECT_EQ(prefs.SavedInt("RATE_KEY").value_or(1), k.review ? 0 : 1);
            EXPECT_EQ(AdConstants::IsAdWasShowing, k.review);
            // The review runs on the controller's object in real time, after the dialog has gone.
            RunFor(0.2);
            EXPECT_EQ(review.calls.Count("RequestReviewFlow"), k.review ? 1 : 0);
            // Each round starts its own controller, so this one goes before the next is made.
            Drop(c);
        }
    }
}

TEST_F(RateDialogTest, ARatedAppNeverOpensTheDialogAgainAndLogsNothing) {
    Controller();
    Open();
    // Star "3" is the fourth, just enough for the rating to be recorded and later openings to be
    // refused.
    Tap("3");
    Tap("RateButton");
    log_.Clear();
    mediation.calls.Clear();
    EXPECT_FALSE(RateDialogOpener::Open(engine()));
    EXPECT_TRUE(log_.Texts().empty());
    // A refused opening must also leave the ad on screen and the game's pace alone.
    EXPECT_EQ(mediation.calls.Count("HideMRec"), 0);
    EXPECT_EQ(engine().time().timeScale(), 1.0f);
}

TEST_F(RateDialogTest, RatingWithoutAControllerStillRecordsItAndCloses) {
    // The rate button takes no presses before a star is chosen.
    NativeAndroidRateDialogListener& d = Open();
    // The button is not interactable yet, so this tap leaves the dialog open and the index at its
    // starting value.
    Tap("RateButton");
    EXPECT_TRUE(dialog);
    EXPECT_EQ(d.index, 1);
    Tap("4");
    Tap("RateButton");
    EXPECT_FALSE(dialog);
    EXPECT_EQ(prefs.SavedInt("RATE_KEY"), 0);
    RunFor(0.5);
    // The rating is stored without a controller, but there is no review component to create a
    // client.
    EXPECT_EQ(review.calls.Count("CreateClient"), 0);
}

TEST_F(RateDialogTest, AStarNotNamedByItsPositionChangesNothing) {
    NativeAndroidRateDialogListener& d = Open();
    // Sets a known state, two stars lit and index 1, that the bad names below must leave
    // untouched.
    Tap("1");
    // Found once and kept, since the loop renames the star and a search for "2" would then fail.
    engine::GameObject* star = FindInTree(*dialog, "2");
    ASSERT_NE(star, nullptr);
    // These include a word, a digit with a letter after it, which must not be read as 2, and a
    // number too large for an integer.
    for (const char* name : {"two", "", "2x", "99999999999999999999"}) {
        star->SetName(name);
        log_.Clear();
        Tap(*star);
        EXPECT_EQ(log_.Errors().size(), 1u) << name;
        EXPECT_EQ(d.index, 1);
        EXPECT_EQ(Lit(), (std::vector<bool>{true, true, false, false, false}));
    }
}

TEST_F(RateDialogTest, IosRateMenuHoldsThePauseSwapsItsTextsAndClosesOnOk) {
    auto menuAsset = loader.LoadTemplate("IOSRateMenu");
    ASSERT_TRUE(menuAsset);
    engine::Ref<engine::GameObject> menu = engine().Instantiate(*menuAsset);
    ASSERT_TRUE(menu);
    auto manager = menu->GetComponent<prompts::IOSRateMenuSupportManager>();
    ASSERT_TRUE(manager);
    // The pause is in force as soon as the menu is instantiated, before any frame has run.
    EXPECT_EQ(engine().time().timeScale(), 0.0f);
    EXPECT_TRUE(manager->txt_Loading->gameObject().activeSelf());
    EXPECT_FALSE(manager->txt_Ok->gameObject().activeSelf());
    // Something else resumes the game: the menu pauses it again at its next frame.
    RunFor(0.5);
    // The countdown runs on while the game is paused: after 0.5 s it has used 0.5 * 1.2 = 0.6 of
    // its second, so the loading text is still up.
    engine().time().SetTimeScale(1.0f);
    Frame();
    EXPECT_EQ(engine().time().timeScale(), 0.0f);
    EXPECT_TRUE(manager->txt_Loading->gameObject().activeSelf());
    // One second at 1.2 times real time runs out after some 0.83 s.
    RunFor(0.4);
    // Some 0.9 s have passed in all, and 0.9 * 1.2 = 1.08 is more than the one second, so the
    // texts have changed places.
    EXPECT_FALSE(manager->txt_Loading->gameObject().activeSelf());
    EXPECT_TRUE(manager->txt_Ok->gameObject().activeSelf());
    Tap(*FindInTree(*menu, "OkButton"));
    EXPECT_FALSE(menu);
    // Closing has to destroy the menu as well as resume time, as a living menu would pause the
    // game again at its next frame.
    EXPECT_EQ(engine().time().timeScale(), 1.0f);
}

}  // namespace
