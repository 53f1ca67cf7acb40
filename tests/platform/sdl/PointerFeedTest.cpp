/*
 * Feeds window mouse and touch events to PointerFeed and checks what the game then sees through a
 * ScriptedPointer. Frame() plays one game frame: the pointer is sampled, then the feed is told
 * that the frame is over, which lets it pass on a release it had held back. Expected positions are
 * mostly written as window points and converted with the feed's own ToScreen(), which has a test
 * of its own.
 */
#include <gtest/gtest.h>

#include "builtins/ScriptedPointer.h"
#include "platform/sdl/PointerFeed.h"

namespace {

using builtins::ScriptedPointer;
using platform::PointerState;
using platform::sdl::PointerFeed;

class PointerFeedTest : public ::testing::Test {
  protected:
    // Window and drawable have equal sizes, so one window unit is one pixel unless a test sets
    // other sizes.
    PointerFeedTest() { feed_.SetSizes({540.0f, 960.0f}, {540.0f, 960.0f}); }

    /// One frame: the game samples the pointer, then the feed hears the frame is done.
    PointerState Frame() {
        // The sample must come before FrameDone(), or a held-back release could reach the pointer
        // before the game has seen the press.
        pointer_.Latch();
        feed_.FrameDone();
        return pointer_.Primary();
    }

    builtins::ScriptedPointer pointer_;
    PointerFeed feed_{pointer_};
};

TEST_F(PointerFeedTest, WindowPointsBecomePixelsFromTheBottomLeft) {
    struct Case {
        glm::vec2 window;
        glm::vec2 drawable;
        glm::vec2 point;
        glm::vec2 expected;
    };
    // A point maps to the centre of its pixel with y turned upwards. For the high-density case the
    // scale is 2, so x is 100 * 2 + 0.5 = 200.5 and y is 1920 - 100 * 2 - 0.5 = 1719.5.
    const Case cases[] = {
        {{540, 960}, {540, 960}, {0, 0}, {0.5f, 959.5f}},
        {{540, 960}, {540, 960}, {539, 959}, {539.5f, 0.5f}},
        {{540, 960}, {540, 960}, {270, 480}, {270.5f, 479.5f}},
        // A high-density screen: two pixels per window unit.
        {{540, 960}, {1080, 1920}, {100, 100}, {200.5f, 1719.5f}},
        // Points outside the window stay on its edge.
        {{540, 960}, {540, 960}, {-50, 2000}, {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        feed_.SetSizes(c.window, c.drawable);
        const glm::vec2 screen = feed_.ToScreen(c.point);
        EXPECT_NEAR(screen.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(screen.y, c.expected.y, 1e-4f);
    }
}

TEST_F(PointerFeedTest, AClickWithinOneFrameStillGivesAFrameOfPress) {
    // Press, move and release all arrive before the game samples once; the release has to wait for
    // the second frame.
    feed_.MouseButton(true, {100, 200});
    feed_.MouseMove({120, 220});
    feed_.MouseButton(false, {140, 240});

    PointerState s = Frame();
    EXPECT_TRUE(s.pressedThisFrame);
    EXPECT_EQ(s.position, feed_.ToScreen({120, 220}))
        << "the press frame is not at the release point";
    s = Frame();
    EXPECT_TRUE(s.releasedThisFrame);
    EXPECT_EQ(s.position, feed_.ToScreen({140, 240}));
    s = Frame();
    EXPECT_FALSE(s.held);
    EXPECT_FALSE(s.releasedThisFrame);
}

TEST_F(PointerFeedTest, AHeldPointerFollowsTheMouseAndReleasesAtOnceAfterItsPressFrame) {
    feed_.MouseButton(true, {10, 10});
    EXPECT_TRUE(Frame().pressedThisFrame);
    feed_.MouseMove({50, 60});
    PointerState s = Frame();
    EXPECT_TRUE(s.held);
    EXPECT_EQ(s.position, feed_.ToScreen({50, 60}));
    // The press frame has already passed, so this release is not held back and shows in the very
    // next frame.
    feed_.MouseButton(false, {55, 65});
    s = Frame();
    EXPECT_TRUE(s.releasedThisFrame);
    EXPECT_EQ(s.position, feed_.ToScreen({55, 65}));
}

TEST_F(PointerFeedTest, TheFirstPointerDownOwnsThePrimaryUntilItLifts) {
    // The first finger holds it: the mouse and a second finger do nothing.
    feed_.FingerDown(4, {0.5f, 0.25f});
    // Finger positions are fractions of the window: 0.5 * 540 = 270 and 0.25 * 960 = 240.
    EXPECT_EQ(Frame().position, feed_.ToScreen({270, 240}));
    feed_.MouseButton(true, {0, 0});
    feed_.MouseMove({5, 5});
    feed_.FingerDown(9, {0.9f, 0.9f});
    feed_.FingerMove(9, {0.8f, 0.8f});
    feed_.FingerUp(9, {0.8f, 0.8f});
    // Lifting the mouse button must not end the hold, which belongs to finger 4.
    feed_.MouseButton(false, {5, 5});
    PointerState s = Frame();
    EXPECT_TRUE(s.held);
    EXPECT_EQ(s.position, feed_.ToScreen({270, 240}));
    feed_.FingerMove(4, {0.25f, 0.5f});
    EXPECT_EQ(Frame().position, feed_.ToScreen({135, 480}));
    feed_.FingerUp(4, {0.25f, 0.5f});
    EXPECT_TRUE(Frame().releasedThisFrame);

    // Then the mouse holds it, and fingers do nothing.
    feed_.MouseButton(true, {300, 300});
    EXPECT_TRUE(Frame().pressedThisFrame);
    feed_.FingerDown(1, {0.1f, 0.1f});
    feed_.FingerUp(1, {0.1f, 0.1f});
    s = Frame();
    EXPECT_TRUE(s.held);
    // Finger 1 going up must not release the press that the mouse owns.
    EXPECT_FALSE(s.releasedThisFrame);
    EXPECT_EQ(s.position, feed_.ToScreen({300, 300}));
}

}  // namespace
