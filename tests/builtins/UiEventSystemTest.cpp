/*
 * Drives a scripted pointer over UI elements, frame by frame, and checks which button is clicked
 * and whether a press belongs to the UI. A press, a move and a release are set on the pointer, and
 * the event system acts on them when the next Frame runs. Clicks are counted by listeners that add
 * to an int owned by the test. At the default 720x1280 viewport one reference pixel is one screen
 * pixel, so the positions in most tests can be read directly as both.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "builtins/ScriptedPointer.h"
#include "builtins/Ui.h"
#include "builtins/UiEventSystem.h"
#include "engine/Delegate.h"
#include "platform/RenderBackend.h"
#include "support/EngineFixture.h"

namespace {

/// A render backend that only reports a viewport; the UI's reference size unless told.
class FixedViewport final : public platform::RenderBackend {
  public:
    void Render(const platform::DrawFrame&) override {}
    int ViewportWidth() const override { return width; }
    int ViewportHeight() const override { return height; }
    // Built from the fields at each call, so a test can resize the screen or add bands between
    // taps without making a new backend.
    platform::UiCanvas UiLayoutCanvas() const override {
        return platform::UiCanvas(glm::vec2(static_cast<float>(width), static_cast<float>(height)),
                                  top, bottom);
    }
    int width = 720;
    int height = 1280;
    /// Bands an ad view takes at the top and bottom, pixels.
    float top = 0.0f;
    float bottom = 0.0f;
};

class UiEventSystemTest : public testing_support::EngineFixture {
  protected:
    UiEventSystemTest() {
        engine().services().Set<platform::RenderBackend>(&viewport_);
        engine().AddFrameListener(&pointer_);
        engine().AddFrameListener(&events_);
    }

    /// A button of 100x50 pixels centred at `centre` that counts its clicks in `clicks`.
    builtins::Button& MakeButton(const char* name, glm::vec2 centre, int& clicks,
                                 engine::Transform* parent = nullptr) {
        engine::GameObject& o = engine().CreateObject(name, parent);
        auto& b = o.AddComponent<builtins::Button>();
        b.anchor = {0.0f, 0.0f};
        b.offset = centre;
        b.size = {100.0f, 50.0f};
        // The counter is captured by reference, so it has to outlive the last tap that can reach
        // this button.
        b.onClick.AddListener(engine::Delegate<void()>::Lambda([&clicks] { ++clicks; }));
        return b;
    }

    /// A UI element of 100x50 pixels centred at `centre`, with its type's defaults.
    template <class T>
    T& MakeElement(const char* name, glm::vec2 centre, engine::Transform* parent = nullptr) {
        // The caller sets raycastTarget itself where it wants one; otherwise the type's default
        // decides whether the element takes the pointer.
        auto& e = engine().CreateObject(name, parent).AddComponent<T>();
        e.anchor = {0.0f, 0.0f};
        e.offset = centre;
        e.size = {100.0f, 50.0f};
        return e;
    }

    // Press, move and release each get a frame of their own, so the event system meets them as
    // separate steps. With equal points the move changes nothing.
    void Tap(glm::vec2 down, glm::vec2 up) {
        pointer_.Press(down);
        Frame();
        pointer_.MoveTo(up);
        Frame();
        pointer_.Release();
        Frame();
    }

    FixedViewport viewport_;
    builtins::ScriptedPointer pointer_;
    // Has to stay below pointer_, whose reference it takes while the members are being built.
    builtins::UiEventSystem events_{pointer_};
};

TEST_F(UiEventSystemTest, AReleaseOverThePressedButtonClicksItOnce) {
    int clicks = 0;
    MakeButton("Restart", {200.0f, 100.0f}, clicks);
    struct Case {
        const char* what;
        glm::vec2 down;
        glm::vec2 up;
        int clicks;
    };
    // The button spans x 150 to 250 and y 75 to 125. The last case presses its top right corner
    // and releases on its bottom left one, so the borders count as inside.
    const Case cases[] = {
        {"tap inside", {200, 100}, {210, 110}, 1},
        {"pressed inside, released outside", {200, 100}, {200, 300}, 0},
        {"pressed outside, released inside", {200, 300}, {200, 100}, 0},
        {"on the edge", {250, 125}, {150, 75}, 1},
    };
    for (const Case& c : cases) {
        // The same button serves all cases, so its count starts again for each.
        clicks = 0;
        Tap(c.down, c.up);
        EXPECT_EQ(clicks, c.clicks) << c.what;
    }
}

TEST_F(UiEventSystemTest, OnAnotherScreenButtonsAreWhereTheyAreDrawn) {
    int clicks = 0;
    // Centred 200 and 100 reference pixels from the bottom left, 100x50 large.
    MakeButton("Restart", {200.0f, 100.0f}, clicks);
    struct Case {
        int width;
        int height;
        float top;
        float bottom;
        glm::vec2 inside;
        glm::vec2 outside;
    };
    // The scale is the smaller of width / 720 and height / 1280. At 1000x640 that is 0.5, so the
    // button reaches from x 75 to 125 and 130 misses it. With a 280 pixel band it is 1000 / 1280 =
    // 0.78125: the centre is at x 156.25 and y 78.125, raised by 280 when the band is at the
    // bottom. The button then ends at about x 195, so 200 misses.
    const Case cases[] = {
        {360, 640, 0, 0, {100, 50}, {200, 100}},     // half the size
        {1440, 2560, 0, 0, {400, 200}, {200, 100}},  // twice
        {1000, 640, 0, 0, {100, 50}, {130, 50}},     // wider: the smaller ratio holds
        // A view takes 280 pixels at the bottom: the UI is laid out on the 720x1000 above it.
        {720, 1280, 0, 280, {156, 358}, {200, 100}},
        // ... or at the top: the same size from the screen's bottom.
        {720, 1280, 280, 0, {156, 78}, {200, 100}},
    };
    for (const Case& c : cases) {
        viewport_.width = c.width;
        viewport_.height = c.height;
        viewport_.top = c.top;
        viewport_.bottom = c.bottom;
        clicks = 0;
        Tap(c.inside, c.inside);
        Tap(c.outside, c.outside);
        // The count covers both taps, so one click means that exactly one of the two points hit
        // the button.
        EXPECT_EQ(clicks, 1) << c.width << "x" << c.height << " less " << c.top << " and "
                             << c.bottom;
    }
}

TEST_F(UiEventSystemTest, HiddenOrDisabledButtonsTakeNoClickAndTheTopOneWins) {
    int panelClicks = 0;
    int topClicks = 0;
    int underClicks = 0;
    engine::GameObject& panel = engine().CreateObject("Panel");
    builtins::Button& inPanel = MakeButton("InPanel", {100, 100}, panelClicks, &panel.transform());
    MakeButton("Under", {300, 100}, underClicks);
    MakeButton("Over", {300, 100}, topClicks);

    // The button itself stays active; it is hidden through its parent.
    panel.SetActive(false);
    Tap({100, 100}, {100, 100});
    EXPECT_EQ(panelClicks, 0) << "a hidden panel's button";
    panel.SetActive(true);
    inPanel.interactable = false;
    Tap({100, 100}, {100, 100});
    EXPECT_EQ(panelClicks, 0) << "a button that is not interactable";
    // Shows that the two refusals above came from the switches and not from a wrong position,
    // since the same tap now clicks.
    inPanel.interactable = true;
    Tap({100, 100}, {100, 100});
    EXPECT_EQ(panelClicks, 1);

    // Both buttons cover the same rectangle, and Over was created later.
    Tap({300, 100}, {300, 100});
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(underClicks, 0) << "the button drawn last is on top";
}

TEST_F(UiEventSystemTest, APressIsTheUisOverElementsThatTakeThePointerUntilItsRelease) {
    int clicks = 0;
    MakeButton("Button", {100, 100}, clicks);
    MakeElement<builtins::Image>("Dim", {300, 100}).raycastTarget = true;
    MakeElement<builtins::Text>("Label", {500, 100});
    MakeElement<builtins::Image>("Picture", {500, 300});
    engine::GameObject& hidden = engine().CreateObject("Hidden");
    // Takes the pointer by its own setting, so only the inactive parent can keep the press from
    // counting as the UI's.
    MakeElement<builtins::Image>("HiddenPanel", {300, 300}, &hidden.transform()).raycastTarget =
        true;
    hidden.SetActive(false);

    struct Case {
        const char* what;
        glm::vec2 at;
        bool overUi;
    };
    const Case cases[] = {
        {"a button", {100, 100}, true},
        {"an image that takes the pointer", {300, 100}, true},
        {"a text", {500, 100}, false},
        {"a decorative image", {500, 300}, false},
        {"a hidden panel", {300, 300}, false},
        {"outside any element", {100, 600}, false},
    };
    // Each case checks four frames: press, move, release and the one after. The answer is fixed by
    // the press, still holds in the release frame and is cleared in the next, so whoever reacts to
    // the release can still ask where it began.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pointer_.Press(c.at);
        Frame();
        EXPECT_EQ(events_.PressBeganOverUi(), c.overUi);
        // Moving off the element or onto one changes nothing: the press decides.
        pointer_.MoveTo(c.overUi ? glm::vec2(100, 600) : glm::vec2(300, 100));
        Frame();
        EXPECT_EQ(events_.PressBeganOverUi(), c.overUi);
        pointer_.Release();
        Frame();
        EXPECT_EQ(events_.PressBeganOverUi(), c.overUi) << "the release frame";
        Frame();
        EXPECT_FALSE(events_.PressBeganOverUi()) << "after the release";
    }
}

TEST_F(UiEventSystemTest, AnElementThatTakesThePointerShieldsTheButtonsUnderIt) {
    int underClicks = 0;
    int dialogClicks = 0;
    MakeButton("Restart", {200, 100}, underClicks);
    engine::GameObject& dialog = engine().CreateObject("Dialog");
    auto& dim = dialog.AddComponent<builtins::Image>();
    // Far larger than the 720x1280 viewport, so it lies over both buttons.
    dim.size = {6000.0f, 6000.0f};
    dim.raycastTarget = true;
    // As a child of the dialog it lies above the dim layer, which is why it can be clicked while
    // Restart cannot.
    builtins::Button& ok = MakeButton("Ok", {400, 100}, dialogClicks, &dialog.transform());

    Tap({200, 100}, {200, 100});
    EXPECT_EQ(underClicks, 0) << "the dim layer lies over the button";
    Tap({400, 100}, {400, 100});
    EXPECT_EQ(dialogClicks, 1);
    // A button that is not interactable still takes the press, so nothing under it clicks.
    ok.interactable = false;
    // The count stays at 1 from the tap before, so this tap added nothing.
    Tap({400, 100}, {400, 100});
    EXPECT_EQ(dialogClicks, 1);
    // Without the pointer the dim layer lets the press through.
    dim.raycastTarget = false;
    // Restart is clicked for the first time: the same tap at the start of the test was stopped by
    // the dim layer.
    Tap({200, 100}, {200, 100});
    EXPECT_EQ(underClicks, 1);
}

TEST_F(UiEventSystemTest, AThrowingListenerEndsOnlyItsClick) {
    int clicks = 0;
    builtins::Button& b = MakeButton("Restart", {200, 100}, clicks);
    // Added after the counting listener, so the count shows that the listener before the throwing
    // one has run.
    b.onClick.AddListener(
        engine::Delegate<void()>::Lambda([] { throw std::runtime_error("broken"); }));
    // Done step by step instead of with Tap, so that the pressed button can be checked between
    // press and release.
    pointer_.Press({200, 100});
    Frame();
    EXPECT_EQ(events_.pressedButton(), &b);
    pointer_.Release();
    // The exception must not leave the frame. Its message is found in the log instead, and the
    // pressed button is cleared as after an ordinary click.
    EXPECT_NO_THROW(Frame());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(log_.Contains("broken"));
    EXPECT_EQ(events_.pressedButton(), nullptr);
}

}  // namespace
