/*
 * Checks the layout of sandbox ads as plain data: LayOutAds turns an AdScreen and a screen size
 * into drawable boxes and texts, an optional close button and the bands that the UI stays out of.
 * No window or graphics context is needed. Positions start at the top left with y growing
 * downwards, and items are listed from the bottom layer up. The tests compare these values
 * directly and pass the same layout on to HitsCloseButton.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/sdl/AdOverlay.h"

namespace {

using platform::AdFormat;
using platform::BannerPosition;
using platform::sdl::AdDrawItem;
using platform::sdl::AdOverlayLayout;
using platform::sdl::AdScreen;
using platform::sdl::FullScreenAdContent;
using platform::sdl::LayOutAds;

/// The reference screen: one HUD pixel is one pixel.
constexpr glm::vec2 kScreen{720.0f, 1280.0f};

// Keeps the drawing order and skips the boxes, so an expected list of texts does not depend on how
// many boxes lie between them.
std::vector<std::string> Texts(const AdOverlayLayout& layout) {
    std::vector<std::string> texts;
    for (const AdDrawItem& item : layout.items) {
        if (item.kind == AdDrawItem::Kind::Text) {
            texts.push_back(item.text);
        }
    }
    return texts;
}

// A box may touch the screen's edges but has to have a positive size, so an empty or inverted box
// fails, and so does one with a coordinate that is not a number.
bool Inside(const platform::sdl::ScreenBox& box, const glm::vec2& screen) {
    return box.min.x >= 0.0f && box.min.y >= 0.0f && box.max.x <= screen.x &&
           box.max.y <= screen.y && box.min.x < box.max.x && box.min.y < box.max.y;
}

TEST(AdOverlayTest, AFullScreenAdCoversTheScreenWithItsNameNetworkCountdownAndClose) {
    AdScreen ads;
    // The 3.2 seconds left are shown as 4, because the countdown rounds up.
    ads.fullScreen = FullScreenAdContent{"Interstitial", "SandboxNetwork", 3.2, true};
    // The second size has the same 9:16 shape at a smaller scale, and the third is landscape, so a
    // layout that only fits the reference screen would leave items outside.
    for (const glm::vec2 screen :
         {kScreen, glm::vec2(540.0f, 960.0f), glm::vec2(1920.0f, 1080.0f)}) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        const AdOverlayLayout layout = LayOutAds(ads, screen);
        EXPECT_TRUE(layout.coversGame);
        ASSERT_FALSE(layout.items.empty());
        // The first item is drawn under the rest and hides the whole game.
        const AdDrawItem& backdrop = layout.items.front();
        EXPECT_EQ(backdrop.kind, AdDrawItem::Kind::Box);
        EXPECT_EQ(backdrop.box.min, glm::vec2(0.0f));
        EXPECT_EQ(backdrop.box.max, screen);
        EXPECT_EQ(backdrop.color.w, 1.0f);
        EXPECT_EQ(Texts(layout), (std::vector<std::string>{"Interstitial", "by SandboxNetwork",
                                                           "Closes in 4 s", "CLOSE"}));
        for (const AdDrawItem& item : layout.items) {
            EXPECT_TRUE(Inside(item.box, screen)) << item.text;
        }
        // The assertion stops the test before an empty optional is dereferenced.
        ASSERT_TRUE(layout.closeButton);
        EXPECT_TRUE(Inside(*layout.closeButton, screen));
    }
}

TEST(AdOverlayTest, OnlyTheCloseButtonTakesAPressAndOnlyOnceItIsClosable) {
    AdScreen ads;
    ads.fullScreen = FullScreenAdContent{"AppOpen", "NetB", 5.0, true};
    const AdOverlayLayout layout = LayOutAds(ads, kScreen);
    ASSERT_TRUE(layout.closeButton);
    // Copied out because the same place is tried again further down on layouts that have no
    // button.
    const platform::sdl::ScreenBox close = *layout.closeButton;
    struct Case {
        const char* name;
        glm::vec2 point;
        bool hits;
    };
    // The button includes its left and top edges and excludes its right and bottom ones. The two
    // points just past an edge are moved one pixel inwards along the other axis, so only the edge
    // being tested can reject them.
    const Case cases[] = {
        {"the centre", 0.5f * (close.min + close.max), true},
        {"the top-left corner", close.min, true},
        {"just past the right edge", {close.max.x, close.min.y + 1.0f}, false},
        {"just below", {close.min.x + 1.0f, close.max.y}, false},
        {"the middle of the screen", 0.5f * kScreen, false},
        {"the opposite corner", {0.0f, kScreen.y - 1.0f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::sdl::HitsCloseButton(layout, c.point), c.hits) << c.name;
    }
    // While the ad cannot be closed it still covers the game, but the layout has no button at all,
    // so the point that hit a moment ago hits nothing.
    ads.fullScreen->closable = false;
    const AdOverlayLayout waiting = LayOutAds(ads, kScreen);
    EXPECT_TRUE(waiting.coversGame);
    EXPECT_FALSE(waiting.closeButton);
    EXPECT_FALSE(platform::sdl::HitsCloseButton(waiting, 0.5f * (close.min + close.max)));
    EXPECT_FALSE(platform::sdl::HitsCloseButton(LayOutAds({}, kScreen), close.min));
}

TEST(AdOverlayTest, ViewsSitAtTheirAnchorsTakeTheirBandAndLeaveTheGameToThePointer) {
    struct Case {
        AdFormat format;
        BannerPosition position;
        // Left empty, the format's own width is used, here 640 for a banner and 600 for an MRec.
        std::optional<float> width;
        glm::vec2 min;
        glm::vec2 max;
        /// The bands at the top and the bottom the UI stays out of.
        float top;
        float bottom;
    };
    // A banner is 640 by 100, so centred at the bottom it spans x from (720 - 640) / 2 = 40 to 680
    // and y from 1280 - 100 = 1180. An MRec is 600 by 500, so in the middle it starts at y = (1280
    // - 500) / 2 = 390. Its bottom band runs from that upper edge to the end of the screen, 1280 -
    // 390 = 890, not merely over its own height of 500.
    const Case cases[] = {
        {AdFormat::Banner,
         BannerPosition::BottomCenter,
         std::nullopt,
         {40, 1180},
         {680, 1280},
         0,
         100},
        {AdFormat::Banner, BannerPosition::TopLeft, std::nullopt, {0, 0}, {640, 100}, 100, 0},
        {AdFormat::Banner, BannerPosition::TopCenter, 720.0f, {0, 0}, {720, 100}, 100, 0},
        // A width wider than the screen is the screen's.
        {AdFormat::Banner, BannerPosition::BottomRight, 5000.0f, {0, 1180}, {720, 1280}, 0, 100},
        // A view in the middle takes the band below the UI's top part.
        {AdFormat::MRec, BannerPosition::Centered, std::nullopt, {60, 390}, {660, 890}, 0, 890},
        {AdFormat::MRec, BannerPosition::CenterRight, std::nullopt, {120, 390}, {720, 890}, 0, 890},
        {AdFormat::MRec, BannerPosition::BottomLeft, std::nullopt, {0, 780}, {600, 1280}, 0, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(platform::ToString(c.format)) + " " + ToString(c.position));
        AdScreen ads;
        ads.views.push_back({c.format, c.position, "NetV", c.width, std::nullopt});
        const AdOverlayLayout layout = LayOutAds(ads, kScreen);
        EXPECT_FALSE(layout.coversGame);
        EXPECT_FALSE(layout.closeButton);
        // A view gives exactly its box and then its label; the checks below rely on that order.
        ASSERT_EQ(layout.items.size(), 2u);
        EXPECT_EQ(layout.items[0].box.min, c.min);
        EXPECT_EQ(layout.items[0].box.max, c.max);
        EXPECT_EQ(layout.topBand, c.top);
        EXPECT_EQ(layout.bottomBand, c.bottom);
        EXPECT_EQ(layout.items[1].text,
                  std::string(c.format == AdFormat::MRec ? "MREC" : "Banner") + " ad by NetV");
    }
    AdScreen empty;
    empty.views.push_back({AdFormat::Banner, BannerPosition::TopCenter, "", std::nullopt,
                           platform::AdColor{1, 0, 0, 1}});
    // The view carries its own colour, so the box has to take red and not a default background.
    const AdOverlayLayout layout = LayOutAds(empty, kScreen);
    ASSERT_EQ(layout.items.size(), 2u);
    EXPECT_EQ(layout.items[0].color, glm::vec4(1, 0, 0, 1)) << "the view's own background";
    EXPECT_EQ(layout.items[1].text, "Banner: no ad yet");

    // The label reads on its background: light on the opaque black one, dark on a light one.
    for (const auto& [background, lightText] :
         {std::pair{platform::AdColor{0, 0, 0, 1}, true},
          std::pair{platform::AdColor{0.95f, 0.95f, 0.9f, 1}, false}}) {
        AdScreen shown;
        shown.views.push_back(
            {AdFormat::Banner, BannerPosition::BottomCenter, "NetV", std::nullopt, background});
        const AdOverlayLayout l = LayOutAds(shown, kScreen);
        ASSERT_EQ(l.items.size(), 2u);
        // The red channel alone tells light from dark here: above 0.5 the label counts as light.
        EXPECT_EQ(l.items[1].color.x > 0.5f, lightText) << background.r;
    }
}

TEST(AdOverlayTest, TheCountdownCountsWholeSecondsUpAndNeverBelowZero) {
    // Any started second counts in full, so 4.01 gives 5 and 0.2 gives 1. Negative time is held at
    // 0. The huge value is held at 86400; no integer type could take 1e300, so the limit has to
    // apply before the conversion.
    const std::pair<double, const char*> cases[] = {
        {5.0, "Closes in 5 s"}, {4.01, "Closes in 5 s"}, {0.2, "Closes in 1 s"},
        {0.0, "Closes in 0 s"}, {-3.0, "Closes in 0 s"}, {1e300, "Closes in 86400 s"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(platform::sdl::CountdownText(seconds), text) << seconds;
    }
}

}  // namespace
