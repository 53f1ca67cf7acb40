/*
 * Drives PointerFeed with mouse and finger events and reads the outcome from the ScriptedPointer
 * it feeds. Events go in between frames; a frame latches the pointer, tells the feed it is done,
 * and then reads the primary pointer's state. The tests cover the conversion to screen pixels,
 * presses and releases that fall within one frame, which pointer owns the primary, and cancelling.
 * Expected positions are mostly computed with ToScreen itself, whose own results are pinned by the
 * first test's table.
 */
#include <gtest/gtest.h>

#include "backends/sdl/PointerFeed.h"
#include "builtins/ScriptedPointer.h"

namespace {

using builtins::ScriptedPointer;
using platform::PointerState;
using platform::sdl::PointerFeed;

class PointerFeedTest : public ::testing::Test {
  protected:
    // Window and drawable have the same size, so one window unit is one pixel unless a test sets
    // other sizes.
    PointerFeedTest() { feed_.SetSizes({540.0f, 960.0f}, {540.0f, 960.0f}); }

    /// One frame: the game samples the pointer, then the feed hears the frame is done.
    PointerState Frame() {
        // The order matters: the latch samples what the feed has set so far, and only then may the
        // feed move on to an event it held back, such as the release of a quick click.
        pointer_.Latch();
        feed_.FrameDone();
        return pointer_.Primary();
    }

    // Members are built in declaration order, so the pointer must stay above the feed that is
    // constructed from it.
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
    // Results are pixel centres with y flipped. On the dense screen (100, 100) scales to (200,
    // 200), giving x = 200 + 0.5 and y = 1920 - 200 - 0.5 = 1719.5. The outside point (-50, 2000)
    // is first held to (0, 959), giving (0.5, 0.5).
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
    feed_.MouseButton(true, {100, 200});
    feed_.MouseMove({120, 220});
    feed_.MouseButton(false, {140, 240});

    // All three events arrived before this frame, so it reports the press at the last move, and
    // the release with its own position waits for the next frame.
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
    // The press was already sampled by an earlier frame, so this release need not wait and shows
    // in the very next one.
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
    feed_.MouseButton(false, {5, 5});
    PointerState s = Frame();
    EXPECT_TRUE(s.held);
    EXPECT_EQ(s.position, feed_.ToScreen({270, 240}));
    // The owner still steers after the other pointers have come and gone, so their lifts did not
    // take the primary from it.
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
    EXPECT_FALSE(s.releasedThisFrame);
    EXPECT_EQ(s.position, feed_.ToScreen({300, 300}));
}

TEST_F(PointerFeedTest, ACancelLiftsAHeldPressWhereItLastWasAndItsOwnLiftDoesNothingMore) {
    struct Case {
        const char* name;
        bool finger;
        /// Whether a frame sampled the press before the cancel.
        bool sampled;
    };
    const Case cases[] = {
        {"a held mouse press", false, true},
        {"a mouse press no frame has seen", false, false},
        {"a held finger", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own pointer and feed, so no press or pending release carries over
        // from the case before.
        ScriptedPointer pointer;
        PointerFeed feed(pointer);
        feed.SetSizes({540.0f, 960.0f}, {540.0f, 960.0f});
        auto frame = [&] {
            pointer.Latch();
            feed.FrameDone();
            return pointer.Primary();
        };
        if (c.finger) {
            feed.FingerDown(4, {0.5f, 0.5f});
            // A quarter of 540 is 135, the same x as the mouse cases; the move makes the last
            // position differ from where the press began.
            feed.FingerMove(4, {0.25f, 0.5f});
        } else {
            feed.MouseButton(true, {100, 200});
            feed.MouseMove({135, 200});
        }
        if (c.sampled) {
            ASSERT_TRUE(frame().held);
        }
        feed.Cancel();
        PointerState s = frame();
        if (!c.sampled) {
            // The game still sees the press, for one frame, and the lift after it.
            EXPECT_TRUE(s.pressedThisFrame);
            s = frame();
        }
        EXPECT_TRUE(s.releasedThisFrame);
        EXPECT_FALSE(s.held);
        // The lift is reported at the last move, not at the point where the press went down.
        EXPECT_EQ(s.position, feed.ToScreen(c.finger ? glm::vec2(135, 480) : glm::vec2(135, 200)));
        // The button or finger lifts later, elsewhere: nothing more happens.
        if (c.finger) {
            feed.FingerUp(4, {0.9f, 0.9f});
        } else {
            feed.MouseButton(false, {400, 400});
        }
        s = frame();
        EXPECT_FALSE(s.releasedThisFrame);
        EXPECT_FALSE(s.held);
        // Nothing held, a cancel is nothing.
        feed.Cancel();
        EXPECT_FALSE(frame().releasedThisFrame);
    }
}

}  // namespace
