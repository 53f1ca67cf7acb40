/*
 * Turns the current ad state into a flat draw list, the close button's box and the bands that
 * views take from the game's UI. LayOutAds appends the full-screen ad after the views, so it is
 * drawn over them. HitsCloseButton then tests presses against the recorded box, so point and
 * layout must use the same drawable pixels. Nothing is kept between calls: a changed ad state or
 * screen size needs a new layout.
 */
#include "backends/sdl/AdOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/UiDraw.h"

namespace platform::sdl {
namespace {

// Sizes in the HUD's reference pixels (720 x 1280).
constexpr glm::vec2 kBannerSize{640.0f, 100.0f};
constexpr glm::vec2 kMrecSize{600.0f, 500.0f};
constexpr float kViewTextPixels = 26.0f;
constexpr float kTitlePixels = 64.0f;
constexpr float kLinePixels = 34.0f;
constexpr glm::vec2 kCloseSize{150.0f, 70.0f};
constexpr float kCloseMargin = 24.0f;

constexpr glm::vec4 kBackdrop{0.08f, 0.09f, 0.12f, 1.0f};
constexpr glm::vec4 kPanel{0.19f, 0.32f, 0.55f, 1.0f};
constexpr glm::vec4 kText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kDimText{0.78f, 0.82f, 0.9f, 1.0f};
constexpr glm::vec4 kClose{0.92f, 0.92f, 0.92f, 1.0f};
constexpr glm::vec4 kCloseText{0.1f, 0.1f, 0.1f, 1.0f};
constexpr glm::vec4 kViewDefault{0.95f, 0.95f, 0.88f, 1.0f};
constexpr glm::vec4 kViewText{0.15f, 0.15f, 0.15f, 1.0f};
constexpr glm::vec4 kViewTextOnDark{0.92f, 0.92f, 0.92f, 1.0f};

ScreenBox Box(const glm::vec2& min, const glm::vec2& size) {
    return {min, min + size};
}

/// The top-left corner of a box of `size` at `position` on `screen`.
glm::vec2 Anchor(platform::BannerPosition position, const glm::vec2& size,
                 const glm::vec2& screen) {
    using P = platform::BannerPosition;
    // A box larger than the screen gets zero free space, not a negative amount, so it starts at
    // the left or top edge. Example: 640 x 100 on 720 x 1280 leaves 80 x 1180, so BottomCenter
    // gives (40, 1180).
    const glm::vec2 free = glm::max(screen - size, glm::vec2(0.0f));
    float x = 0.5f * free.x;
    float y = 0.5f * free.y;
    switch (position) {
        case P::TopLeft:
        case P::CenterLeft:
        case P::BottomLeft:
            x = 0.0f;
            break;
        case P::TopRight:
        case P::CenterRight:
        case P::BottomRight:
            x = free.x;
            break;
        default:
            break;
    }
    switch (position) {
        case P::TopLeft:
        case P::TopCenter:
        case P::TopRight:
            y = 0.0f;
            break;
        case P::BottomLeft:
        case P::BottomCenter:
        case P::BottomRight:
            y = free.y;
            break;
        default:
            break;
    }
    return {x, y};
}

AdDrawItem Filled(const ScreenBox& box, const glm::vec4& color) {
    return {AdDrawItem::Kind::Box, box, color, {}, 0.0f};
}

AdDrawItem Label(const ScreenBox& box, const glm::vec4& color, std::string text, float pixels) {
    return {AdDrawItem::Kind::Text, box, color, std::move(text), pixels};
}

}  // namespace

std::string CountdownText(double secondsLeft) {
    // Rounding up shows 2.1 seconds as 3 and reaches 0 only when no time is left; negative times
    // also give 0.
    const double whole = std::ceil(std::clamp(secondsLeft, 0.0, 86400.0));
    return "Closes in " + std::to_string(static_cast<long long>(whole)) + " s";
}

AdOverlayLayout LayOutAds(const AdScreen& ads, const glm::vec2& screen) {
    AdOverlayLayout layout;
    const float scale = UiCanvasScale(screen);
    for (const AdViewContent& view : ads.views) {
        const bool mrec = view.format == platform::AdFormat::MRec;
        glm::vec2 size = (mrec ? kMrecSize : kBannerSize) * scale;
        // A given width is already in drawable pixels, so it is cut to the screen but not scaled;
        // the height stays the scaled banner's. Zero or less keeps the default width.
        if (!mrec && view.widthPixels && *view.widthPixels > 0.0f) {
            size.x = std::min(*view.widthPixels, screen.x);
        }
        const ScreenBox box = Box(Anchor(view.position, size, screen), size);
        // The edges' sum is twice the centre, so it is compared with the full height. On a 1280
        // high screen, a box from 1180 to 1280 sums to 2460 and needs a bottom band of 100. Views
        // on one side share the larger band; heights are not added.
        if (box.min.y + box.max.y < screen.y) {
            layout.topBand = std::max(layout.topBand, box.max.y);
        } else {
            layout.bottomBand = std::max(layout.bottomBand, screen.y - box.min.y);
        }
        glm::vec4 color = kViewDefault;
        if (view.background) {
            color = {view.background->r, view.background->g, view.background->b,
                     view.background->a};
        }
        layout.items.push_back(Filled(box, color));
        const std::string name = mrec ? "MREC" : "Banner";
        // The label stays readable on a view's own background (the opaque black one included).
        const float luminance = 0.2126f * color.x + 0.7152f * color.y + 0.0722f * color.z;
        // Added after its box so the text lands on top. The default background's luminance is
        // about 0.95 and gets dark text; pure blue's is 0.07 and gets light text.
        layout.items.push_back(
            Label(box, luminance < 0.5f ? kViewTextOnDark : kViewText,
                  view.network.empty() ? name + ": no ad yet" : name + " ad by " + view.network,
                  kViewTextPixels * scale));
    }
    if (const auto& ad = ads.fullScreen) {
        layout.coversGame = true;
        const ScreenBox all{{0.0f, 0.0f}, screen};
        layout.items.push_back(Filled(all, kBackdrop));
        const glm::vec2 panelSize = glm::vec2(600.0f, 420.0f) * scale;
        const ScreenBox panel = Box(0.5f * (screen - panelSize), panelSize);
        layout.items.push_back(Filled(panel, kPanel));
        // At scale 1 a row is 105 pixels high. Row 0 starts 52.5 down and row 2 ends at 367.5,
        // leaving equal space above and below.
        const float rowHeight = panelSize.y / 4.0f;
        auto row = [&](int index) {
            return Box(panel.min + glm::vec2(0.0f, rowHeight * static_cast<float>(index) +
                                                       0.5f * rowHeight),
                       glm::vec2(panelSize.x, rowHeight));
        };
        layout.items.push_back(Label(row(0), kText, ad->format, kTitlePixels * scale));
        layout.items.push_back(Label(row(1), kDimText, "by " + ad->network, kLinePixels * scale));
        layout.items.push_back(
            Label(row(2), kDimText, CountdownText(ad->secondsLeft), kLinePixels * scale));
        const glm::vec2 closeSize = kCloseSize * scale;
        const ScreenBox close =
            Box(glm::vec2(screen.x - closeSize.x - kCloseMargin * scale, kCloseMargin * scale),
                closeSize);
        glm::vec4 closeColor = kClose;
        // Until the ad is closable its button is drawn faded and closeButton stays empty, so
        // HitsCloseButton rejects presses on it.
        if (!ad->closable) {
            closeColor.w *= 0.35f;
        } else {
            layout.closeButton = close;
        }
        layout.items.push_back(Filled(close, closeColor));
        layout.items.push_back(Label(close, kCloseText, "CLOSE", kLinePixels * scale));
    }
    return layout;
}

bool HitsCloseButton(const AdOverlayLayout& layout, const glm::vec2& point) {
    if (!layout.closeButton) {
        return false;
    }
    const ScreenBox& b = *layout.closeButton;
    // The left and top edges count as inside, the right and bottom ones do not.
    return point.x >= b.min.x && point.x < b.max.x && point.y >= b.min.y && point.y < b.max.y;
}

}  // namespace platform::sdl
