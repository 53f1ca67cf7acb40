/*
 * Checks whether a pointer press goes to the web hand or to the UI that lies over the game.
 * PressSlideRelease plays a press, a slide and a release frame by frame and records in a Seen what
 * the hand, its line and the character's events did; ExpectUntouched then requires that record to
 * be blank. Cover places UI elements over a chosen screen point. The tests also take in a dialog
 * that opens in the middle of a drag, a tap on the restart button and the level complete panel.
 */
#include <gtest/gtest.h>

#include <string>

#include "builtins/DragJoint.h"
#include "builtins/Screen.h"
#include "builtins/Ui.h"
#include "builtins/UiEventSystem.h"
#include "engine/Delegate.h"
#include "gameplay/GameplaySceneFixture.h"
#include "prompts/NativeAndroidRateDialogListener.h"
#include "prompts/RateDialogOpener.h"

namespace {

using gameplay_test::GameplaySceneFixture;

/// The hand of the shipped gameplay scene with UI over the game: presses that begin over an
/// element that takes the pointer belong to the UI, the others to the hand.
class HandUnderUiTest : public GameplaySceneFixture {
  protected:
    /// What the hand did for the presses of a test.
    struct Seen {
        // Counted from the start of the press, so clips from earlier presses are left out.
        int webClips = 0;
        int clicks = 0;
        int releases = 0;
        // This flag and the two below latch: a web shown for a single frame is still on record at
        // the end.
        bool grabbed = false;
        bool webShown = false;
        bool lineMoved = false;
    };

    glm::vec2 Screen() { return builtins::ScreenPixelSize(engine()); }
    glm::vec2 TorsoOnScreen(gameplay::GrabableCharacter& c) {
        return ScreenOf(Torso(c).transform().position());
    }
    int WebClips() {
        int n = 0;
        for (const std::string& p : audio_->played()) {
            // Adds 1 for a path that begins with the prefix and 0 otherwise.
            n += p.rfind("Audio/Web", 0) == 0;
        }
        return n;
    }

    /// Presses at `from`, slides to `to` over `frames` frames and lets go, watching the hand
    /// and `c`'s events on every frame.
    Seen PressSlideRelease(gameplay::GrabableCharacter& c, glm::vec2 from, glm::vec2 to,
                           int frames = 12) {
        Seen seen;
        const int clipsBefore = WebClips();
        // Both ends of the line are kept from before the press, since a shot may move either of
        // them.
        const glm::vec3 lineStart = player_->lineRenderer->GetPosition(0);
        const glm::vec3 lineEnd = player_->lineRenderer->GetPosition(1);
        c.onClicked.AddListener(engine::Delegate<void()>::Lambda([&seen] { ++seen.clicks; }));
        c.onRelease.AddListener(engine::Delegate<void()>::Lambda([&seen] { ++seen.releases; }));
        // Run after the frames of the gesture; the "or" with the old value is what makes the flags
        // latch.
        auto look = [&] {
            seen.grabbed = seen.grabbed || player_->isDragging;
            seen.webShown = seen.webShown || player_->webPng->activeSelf();
            seen.lineMoved = seen.lineMoved || player_->lineRenderer->GetPosition(0) != lineStart ||
                             player_->lineRenderer->GetPosition(1) != lineEnd;
        };
        pointer().Press(from);
        Frame();
        look();
        for (int i = 1; i <= frames; ++i) {
            // The cast keeps the division from truncating to 0. With 12 frames the pointer goes
            // 1/12 of the way on the first and reaches `to` on the last.
            pointer().MoveTo(from + (to - from) * (static_cast<float>(i) / frames));
            Frame();
            look();
        }
        ReleasePointer();
        // A last look after the release, for a change that the letting go itself brings.
        look();
        seen.webClips = WebClips() - clipsBefore;
        return seen;
    }

    /// A UI element of type T centred on `at`, `size` screen pixels large, under `parent`.
    template <class T>
    T& Cover(glm::vec2 at, glm::vec2 size, engine::Transform* parent = nullptr) {
        auto& e = engine().CreateObject("Cover", parent).AddComponent<T>();
        // Offset and size are stored in canvas units, so screen pixels are divided by the scale:
        // at a scale of 2, a 160 pixel width is stored as 80. The zero anchor makes the offset
        // count from the screen's origin, as `at` does.
        const float scale = builtins::UiElement::CanvasScale(Screen());
        e.anchor = {0.0f, 0.0f};
        e.offset = at / scale;
        e.size = size / scale;
        return e;
    }

    // `characters` is the number that must still be in the level. The LevelComplete count covers
    // the log since it was last cleared, not just this press.
    void ExpectUntouched(const Seen& seen, std::size_t characters) {
        EXPECT_EQ(seen.webClips, 0) << "the web was shot";
        EXPECT_FALSE(seen.grabbed);
        EXPECT_FALSE(seen.webShown);
        EXPECT_FALSE(seen.lineMoved);
        EXPECT_EQ(seen.clicks, 0);
        EXPECT_EQ(seen.releases, 0);
        EXPECT_EQ(Characters().size(), characters);
        EXPECT_EQ(log_.Count("LevelComplete"), 0);
    }
};

TEST_F(HandUnderUiTest, APressOverAnElementThatTakesThePointerDoesNotShoot) {
    ASSERT_TRUE(Boot());
    enum class Over { Button, DimLayer, Text, DecorativeImage, HiddenPanel, Nothing };
    struct Case {
        const char* what;
        Over over;
        bool shoots;
    };
    const Case cases[] = {
        {"a button", Over::Button, false},
        {"a dialog's dim layer", Over::DimLayer, false},
        {"a plain text", Over::Text, true},
        {"a decorative image", Over::DecorativeImage, true},
        {"a hidden panel that takes the pointer", Over::HiddenPanel, true},
        {"outside any UI", Over::Nothing, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Fetched anew for each case, because the restart at the end of the loop replaces the
        // level and its character.
        const auto c = Characters()[0];
        const glm::vec2 at = TorsoOnScreen(*c);
        // Shows that the character can be caught at this point, so a press that does nothing must
        // have been stopped by the UI.
        ASSERT_TRUE(GrabbableAt(at));
        // A common parent lets one Destroy call remove whatever the case put up.
        engine::GameObject& root = engine().CreateObject("Ui");
        switch (k.over) {
            case Over::Button:
                Cover<builtins::Button>(at, {160, 80}, &root.transform());
                break;
            case Over::DimLayer:
                // The flag is what makes this image take the pointer; the decorative image below
                // leaves it alone and lets the press through.
                Cover<builtins::Image>(at, {6000, 6000}, &root.transform()).raycastTarget = true;
                break;
            case Over::Text:
                Cover<builtins::Text>(at, {400, 120}, &root.transform()).text = "LEVEL: 1";
                break;
            case Over::DecorativeImage:
                Cover<builtins::Image>(at, {200, 200}, &root.transform());
                break;
            case Over::HiddenPanel:
                Cover<builtins::Image>(at, {6000, 6000}, &root.transform()).raycastTarget = true;
                // Same panel as the dim layer, but under an inactive root, where it must not hold
                // back the press.
                root.SetActive(false);
                break;
            case Over::Nothing:
                break;
        }
        const Seen seen = PressSlideRelease(*c, at, at + glm::vec2(0.0f, 150.0f));
        // The cover goes before the checks and the restart, so it cannot lie over the next case.
        engine().Destroy(root);
        if (k.shoots) {
            EXPECT_EQ(seen.webClips, 1);
            EXPECT_TRUE(seen.grabbed);
            EXPECT_EQ(seen.clicks, 1);
            EXPECT_EQ(seen.releases, 1);
        } else {
            ExpectUntouched(seen, 1);
        }
        // The same character again for the next case.
        const auto played = CurrentLevel();
        // In the cases that shoot, the release has taken the character out of the level;
        // restarting brings one back.
        Manager().RestartLevel();
        // Drops a LevelComplete line left by a case that shot, which ExpectUntouched would count,
        // so the cases may stand in any order.
        log_.Clear();
        // Passing the old level keeps the wait from accepting it as the new one.
        ASSERT_TRUE(RunUntilLevelPlaced(played));
    }
}

TEST_F(HandUnderUiTest, APressBesideTheStarsOfThePausedRateDialogCatchesNoCharacter) {
    ASSERT_TRUE(Boot());
    const auto c = Characters()[0];
    const glm::vec2 torso = TorsoOnScreen(*c);
    ASSERT_TRUE(GrabbableAt(torso));
    const engine::Ref<engine::GameObject> dialog = prompts::RateDialogOpener::Open(engine());
    ASSERT_TRUE(dialog);
    const auto rate = dialog->GetComponent<prompts::NativeAndroidRateDialogListener>();
    ASSERT_TRUE(rate && rate->stars.size() >= 2);
    ASSERT_EQ(engine().time().timeScale(), 0.0f) << "the dialog pauses the game";
    Frame();

    // Between the first two stars: on the dialog, on no button.
    const glm::vec2 beside = 0.5f * (rate->stars[0]->ScreenRect(Screen()).centre +
                                     rate->stars[1]->ScreenRect(Screen()).centre);
    // If the midpoint lay on a star, the press would test a button and not the bare dialog.
    ASSERT_FALSE(builtins::UiEventSystem::ButtonAt(engine(), beside, Screen()));
    // A miss beside a star that slides over the character, and a press right on it.
    ExpectUntouched(PressSlideRelease(*c, beside, torso, 30), 1);
    ExpectUntouched(PressSlideRelease(*c, torso, torso + glm::vec2(0.0f, 200.0f)), 1);
    EXPECT_TRUE(dialog) << "the dialog stays up: the presses touched none of its buttons";
    for (const auto& star : rate->stars) {
        EXPECT_EQ(star->sprite, rate->passiveStar) << "no star was chosen";
    }
}

TEST_F(HandUnderUiTest, AGrabHeldWhenADialogOpensGoesOnToItsRelease) {
    ASSERT_TRUE(Boot());
    const auto c = Characters()[0];
    int releases = 0;
    c->onRelease.AddListener(engine::Delegate<void()>::Lambda([&releases] { ++releases; }));
    // The press begins before the dialog is there, so the hand already owns it and keeps it to the
    // release.
    ASSERT_TRUE(PressOn(*c));
    ASSERT_TRUE(prompts::RateDialogOpener::Open(engine()));
    // Read after the dialog opened, so the difference below comes from a move made while it was
    // up.
    const glm::vec3 anchor = player_->joint->transform().position();
    pointer().MoveTo(pointer().Primary().position + glm::vec2(0.0f, 120.0f));
    Frame();
    EXPECT_TRUE(player_->isDragging);
    EXPECT_NE(player_->joint->transform().position(), anchor) << "the drag goes on";
    ReleasePointer();
    EXPECT_FALSE(player_->isDragging);
    EXPECT_EQ(releases, 1);
    // The release took the level's one character out of its list.
    EXPECT_TRUE(Characters().empty());
}

TEST_F(HandUnderUiTest, ATapOnRestartRestartsTheLevelWithoutShootingTheWeb) {
    ASSERT_TRUE(Boot());
    const engine::Ref<builtins::Button> restart = engine().FindObjectOfType<builtins::Button>();
    // The search goes by type alone, so the label makes sure that the button found is the restart
    // button.
    ASSERT_TRUE(restart && restart->label == "RESTART");
    const glm::vec2 at = restart->ScreenRect(Screen()).centre;
    ASSERT_TRUE(builtins::UiEventSystem::ButtonAt(engine(), at, Screen()) == restart);
    const auto played = CurrentLevel();
    const auto c = Characters()[0];
    // Start and end are the same point, which makes the slide a held tap of five frames.
    ExpectUntouched(PressSlideRelease(*c, at, at, 5), 1);
    EXPECT_FALSE(CurrentLevel() == played) << "the tap restarted the level";
}

TEST_F(HandUnderUiTest, TheLevelCompletePanelTakesTheTapsWhileItShows) {
    ASSERT_TRUE(Boot());
    // Brings the panel up when the next level is cleared.
    Levels().showLevelCompleteAt = 1;
    ClearLevel();
    ASSERT_TRUE(Hud().LevelCompletePanel->activeSelf());
    // Counted after ClearLevel, so clips played while clearing the level do not matter.
    const int clips = WebClips();
    pointer().Press(0.5f * Screen());
    Frames(3);
    // Looked at while the pointer is still down, when a shot web would be showing.
    EXPECT_FALSE(player_->webPng->activeSelf());
    ReleasePointer();
    EXPECT_EQ(WebClips(), clips);
}

}  // namespace
