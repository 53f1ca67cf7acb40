/*
 * Checks how a window of preferred size is shrunk and centred in a display's usable area, and when
 * a remembered rectangle is used instead. Table rows feed FitWindow or PlaceWindow and compare the
 * whole rectangle, so a change in rounding or centring shows as a one-pixel difference. The second
 * table takes its fallback from FitWindow itself and so relies on the first for the actual
 * numbers.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "backends/sdl/WindowPlacement.h"

namespace {

using platform::sdl::FitWindow;
using platform::sdl::kWindowFrameAllowance;
using platform::sdl::PlaceWindow;
using platform::sdl::WindowRect;

constexpr glm::ivec2 kPortrait{540, 960};

TEST(WindowPlacementTest, AWindowFitsTheUsableAreaWithItsTitleBarInItsShapeAndNeverGrows) {
    struct Case {
        const char* what;
        WindowRect usable;
        WindowRect expected;
    };
    // The expected numbers hold back 40 pixels of height for the frame. For 1280x800 the height is
    // 800 - 40 = 760, the width 760 * 540 / 960 = 427.5 cut to 427, and x is (1280 - 427) / 2 cut
    // to 426. At 1920x1040 the spare height is 1040 - 960 - 40 = 40, so y is 20.
    const Case cases[] = {
        {"1280x800: smaller, centred across, from the top", {0, 0, 1280, 800}, {426, 0, 427, 760}},
        {"1280x900 with a 30-pixel panel at the top", {0, 30, 1280, 870}, {407, 30, 466, 830}},
        {"1920x1080 less a dock: the whole preferred size",
         {0, 0, 1920, 1040},
         {690, 20, 540, 960}},
        {"2560x1440: not larger than preferred", {0, 0, 2560, 1440}, {1010, 220, 540, 960}},
        {"a second display to the right", {1920, 0, 1280, 800}, {2346, 0, 427, 760}},
        {"a narrow landscape strip: the width does not limit", {0, 0, 300, 400}, {49, 0, 202, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowRect got = FitWindow(kPortrait, c.usable);
        EXPECT_EQ(got, c.expected);
        EXPECT_GE(got.y, c.usable.y);
        EXPECT_LE(got.y + got.height + kWindowFrameAllowance, c.usable.y + c.usable.height);
        EXPECT_NEAR(static_cast<double>(got.width) / got.height, 540.0 / 960.0, 0.01);
    }
}

TEST(WindowPlacementTest, ARememberedPlaceIsUsedOnlyWhereADisplayShowsItWhole) {
    const std::vector<WindowRect> displays = {{0, 0, 1280, 800}, {1280, 0, 1920, 1080}};
    const WindowRect fitted = FitWindow(kPortrait, displays.front());
    struct Case {
        const char* what;
        std::optional<WindowRect> remembered;
        WindowRect expected;
    };
    // A remembered rectangle is taken unchanged or dropped whole, not moved into view: x 1100 plus
    // width 360 ends at 1460, past the first display's 1280, so the fit on the first display is
    // used.
    const Case cases[] = {
        {"nothing remembered", std::nullopt, fitted},
        {"on the first display", WindowRect{100, 20, 360, 640}, {100, 20, 360, 640}},
        {"on the second display", WindowRect{1500, 10, 540, 960}, {1500, 10, 540, 960}},
        {"its title bar above the top", WindowRect{100, -10, 360, 640}, fitted},
        {"taller than the display", WindowRect{0, 0, 540, 960}, fitted},
        {"across both displays", WindowRect{1100, 0, 360, 640}, fitted},
        {"on a display that is gone", WindowRect{4000, 0, 360, 640}, fitted},
        {"too small to play in", WindowRect{10, 10, 60, 100}, fitted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlaceWindow(kPortrait, c.remembered, displays), c.expected);
    }
    // Without a display there is nothing to fit to, so the answer is empty.
    EXPECT_FALSE(PlaceWindow(kPortrait, std::nullopt, {}).has_value());
}

}  // namespace
