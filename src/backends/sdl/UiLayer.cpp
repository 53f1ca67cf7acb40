/*
 * Draws the game's UI items, the ad overlay and an optional statistics box with Dear ImGui, used
 * purely as a 2D painter through its draw lists. Creation sets up the ImGui context, two fonts and
 * the OpenGL renderer, in that order; the destructor takes the last and first of these down again.
 * Each frame then runs from new frame through items, ads and statistics to rendering. Items and
 * ads share the background list, where later calls cover earlier ones, while the statistics go to
 * the foreground list above both.
 */
#include "backends/sdl/UiLayer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include "backends/sdl/AdOverlay.h"
#include "backends/sdl/FontFiles.h"
#include "backends/sdl/GlSceneRenderer.h"
#include "engine/Log.h"

namespace platform::sdl {
namespace {

/// Glyphs are rasterised once at this size and scaled to each text's size.
constexpr float kUiFontPixels = 64.0f;
/// The overlay's glyphs are rasterised large enough for a big window and scaled down.
constexpr float kStatsFontPixels = 32.0f;
/// The overlay in the HUD's reference pixels (kUiReferenceScreen), from the
/// top left. The HUD's top row ends 135 reference pixels down and the level-complete panel's
/// card (with the web over it) begins 206 down: two lines of text fit between.
constexpr float kStatsLeft = 12.0f;
constexpr float kStatsTop = 144.0f;
constexpr float kStatsWidth = 540.0f;
// 144 + 62 = 206, so the box ends exactly where the panel's card begins; a taller box would run
// into it.
constexpr float kStatsHeight = 62.0f;
constexpr float kStatsPadding = 7.0f;
// Fits the box: 62 less two paddings of 7 leaves 48, or 24 for each of the two lines.
constexpr float kStatsTextPixels = 22.0f;
/// The rows of a list, in text heights from one to the next.
constexpr float kListLineSpacing = 1.25f;

// Channels outside 0..1 are clamped before packing, so an overbright value cannot spill into its
// neighbour's byte. 0.5 gives 127.5, which rounds to 128.
ImU32 ToColor(const glm::vec4& c) {
    auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return IM_COL32(byte(c.x), byte(c.y), byte(c.z), byte(c.w));
}

/// The font fontconfig finds for `pattern`, rasterised at `pixels`; none when there is no file.
ImFont* LoadFont(const char* pattern, float pixels) {
    const std::string path = FindFontFile(pattern);
    return path.empty() ? nullptr : ImGui::GetIO().Fonts->AddFontFromFileTTF(path.c_str(), pixels);
}

}  // namespace

// Also marks, by being present in the layer, that there is an ImGui context and renderer for the
// destructor to shut down.
struct UiLayer::Fonts {
    ImFont* ui = nullptr;
    ImFont* stats = nullptr;
};

// Fonts are added before the first frame, because the renderer uploads the font atlas as a texture
// when it starts drawing. Missing fonts only cause a warning; `error` is set, and nothing
// returned, when the OpenGL renderer fails to start.
std::unique_ptr<UiLayer> UiLayer::Create(std::string& error) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // With null names ImGui neither reads nor writes its settings file and has no default log
    // file.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    std::unique_ptr<UiLayer> layer(new UiLayer());
    layer->fonts_ = std::make_unique<Fonts>();
    layer->fonts_->stats = LoadFont(kStatsFontPattern, kStatsFontPixels);
    layer->fonts_->ui = LoadFont(kUiFontPattern, kUiFontPixels);
    if (!layer->fonts_->stats || !layer->fonts_->ui) {
        engine::Log::Warning(std::string("fontconfig offers no TrueType font for \"") +
                             kUiFontPattern + "\" or \"" + kStatsFontPattern +
                             "\"; the UI uses ImGui's small built-in font. Install "
                             "fonts-dejavu-core");
        // One fallback serves whichever font is missing; a font that was found stays in use.
        ImFont* fallback = io.Fonts->AddFontDefault();
        layer->fonts_->stats = layer->fonts_->stats ? layer->fonts_->stats : fallback;
        layer->fonts_->ui = layer->fonts_->ui ? layer->fonts_->ui : fallback;
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        error = "Dear ImGui's OpenGL 3 renderer did not start";
        ImGui::DestroyContext();
        // The context is already gone and the renderer never started, so clearing this keeps the
        // destructor from shutting either down when `layer` goes out of scope.
        layer->fonts_.reset();
        return nullptr;
    }
    return layer;
}

UiLayer::~UiLayer() {
    if (fonts_) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui::DestroyContext();
    }
}

// `screen` is in pixels and the framebuffer scale is 1, so every box and text size given here is
// in pixels from the top left. The context made at creation must be current.
void UiLayer::Draw(const std::vector<UiItem>& items, const glm::vec2& screen, float deltaSeconds,
                   GlSceneRenderer& textures, const AdOverlayLayout& ads, const FrameStats* stats) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(screen.x, screen.y);
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    // ImGui requires a positive time step, so a frame of zero length, such as while paused, is
    // raised to 0.1 ms.
    io.DeltaTime = std::max(deltaSeconds, 1e-4f);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    for (const UiItem& item : items) {
        DrawItem(item, textures);
    }
    DrawAds(ads);
    if (stats) {
        DrawStats(*stats, screen);
    }
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// Every kind paints into the background list within the item's box, and the caller's order decides
// what lies on top.
void UiLayer::DrawItem(const UiItem& item, GlSceneRenderer& textures) const {
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    const ImVec2 min(item.box.min.x, item.box.min.y);
    const ImVec2 max(item.box.max.x, item.box.max.y);
    // Centres one unwrapped run of text on the box, without clipping: text larger than the box
    // sticks out equally on both sides. In a box from x = 100 to 300, text 80 wide starts at 160
    // and ends at 240.
    auto centred = [&](const std::string& text, float size, ImU32 color, bool shadow) {
        if (text.empty() || size <= 0.0f) {
            return;
        }
        const ImVec2 extent = fonts_->ui->CalcTextSizeA(size, FLT_MAX, 0.0f, text.c_str());
        const ImVec2 at(0.5f * (min.x + max.x - extent.x), 0.5f * (min.y + max.y - extent.y));
        if (shadow) {
            // The offset is a twentieth of the text size but at least one pixel: 2 for 40-pixel
            // text, 1 for 10-pixel text. The shadow is added first so that the text covers it.
            const float d = std::max(1.0f, size * 0.05f);
            draw->AddText(fonts_->ui, size, ImVec2(at.x + d, at.y + d), IM_COL32(0, 0, 0, 140),
                          text.c_str());
        }
        draw->AddText(fonts_->ui, size, at, color, text.c_str());
    };
    switch (item.kind) {
        case UiItem::Kind::Box:
            draw->AddRectFilled(min, max, ToColor(item.color), item.corner);
            break;
        case UiItem::Kind::Picture: {
            const auto id = static_cast<std::uintptr_t>(textures.Texture(item.picture).id());
            // ImGui's OpenGL renderer takes the GL texture name as its opaque texture pointer.
            // NOLINTNEXTLINE(performance-no-int-to-ptr): that pointer is never dereferenced.
            draw->AddImage(reinterpret_cast<ImTextureID>(id), min, max, ImVec2(0, 0), ImVec2(1, 1),
                           ToColor(item.color));
            break;
        }
        case UiItem::Kind::Text:
            if (!item.wrap) {
                centred(item.text, item.textPixels, ToColor(item.color), item.shadow);
            } else if (!item.text.empty() && item.textPixels > 0.0f) {
                draw->PushClipRect(min, max, true);
                // The last argument is the wrap width. ImGui takes 0 as no wrapping, so a box
                // narrower than its padding still passes 1.
                draw->AddText(fonts_->ui, item.textPixels,
                              ImVec2(min.x + item.padding, min.y + item.padding),
                              ToColor(item.color), item.text.c_str(), nullptr,
                              std::max(1.0f, max.x - min.x - 2.0f * item.padding));
                draw->PopClipRect();
            }
            break;
        case UiItem::Kind::Button: {
            glm::vec4 color = item.color;
            // Pressing darkens the colour and disabling thins its opacity; a button can show both
            // at once.
            if (item.pressed) {
                color = glm::vec4(glm::vec3(color) * 0.7f, color.w);
            }
            if (!item.enabled) {
                color.w *= 0.45f;
            }
            draw->AddRectFilled(min, max, ToColor(color), item.corner);
            if (item.outline > 0.0f) {
                draw->AddRect(min, max, IM_COL32(0, 0, 0, 90), item.corner, 0, item.outline);
            }
            // Judged on the colour after any darkening, so a label can change with the press: a
            // grey of 0.8 gets dark text, but pressed it falls to 0.56 and gets white. Opacity
            // plays no part.
            const float luminance = 0.3f * color.x + 0.59f * color.y + 0.11f * color.z;
            const ImU32 labelColor =
                luminance > 0.6f ? IM_COL32(20, 20, 20, 255) : IM_COL32(255, 255, 255, 255);
            centred(item.text, item.textPixels, labelColor, false);
            break;
        }
        case UiItem::Kind::List: {
            // Without a positive height the rows would not advance and the loop below could not
            // stop at the box's end.
            if (item.textPixels <= 0.0f) {
                break;
            }
            draw->PushClipRect(min, max, true);
            const float lineHeight = item.textPixels * kListLineSpacing;
            ImVec2 at(min.x + item.padding, min.y + item.padding);
            for (const std::string& row : item.rows) {
                // Rows starting below the box are skipped, while one that starts inside is cut by
                // the clip rectangle. With 20-pixel text, padding 10 and a box 100 high, rows
                // start at 10, 35, 60 and 85; a fifth, at 110, is not drawn.
                if (at.y >= max.y) {
                    break;
                }
                draw->AddText(fonts_->ui, item.textPixels, at, ToColor(item.color), row.c_str());
                at.y += lineHeight;
            }
            draw->PopClipRect();
            break;
        }
    }
}

// Scales the reference layout to the real screen: at a canvas scale of 0.5 the box runs from (6,
// 72) to (276, 103).
ScreenBox UiLayer::StatsOverlayBox(const glm::vec2& screen) {
    const float scale = UiCanvasScale(screen);
    const glm::vec2 min = glm::vec2(kStatsLeft, kStatsTop) * scale;
    return {min, min + glm::vec2(kStatsWidth, kStatsHeight) * scale};
}

// Ad text keeps to one line, centred in its box, and is shrunk by width only; its height is not
// checked.
void UiLayer::DrawAds(const AdOverlayLayout& ads) const {
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    for (const AdDrawItem& item : ads.items) {
        const ImVec2 min(item.box.min.x, item.box.min.y);
        const ImVec2 max(item.box.max.x, item.box.max.y);
        if (item.kind == AdDrawItem::Kind::Box) {
            draw->AddRectFilled(min, max, ToColor(item.color));
            continue;
        }
        if (item.text.empty() || item.textPixels <= 0.0f) {
            continue;
        }
        // Text wider than its box is made smaller to fit.
        float size = item.textPixels;
        const float room = max.x - min.x;
        const float width = fonts_->ui->CalcTextSizeA(size, FLT_MAX, 0.0f, item.text.c_str()).x;
        // Width grows in proportion to size, so one step is enough: 500 wide at size 40 in 400 of
        // room becomes size 32. The extent is measured again below because centring needs the
        // final size.
        if (width > room && width > 0.0f) {
            size *= room / width;
        }
        const ImVec2 extent = fonts_->ui->CalcTextSizeA(size, FLT_MAX, 0.0f, item.text.c_str());
        const ImVec2 at(0.5f * (min.x + max.x - extent.x), 0.5f * (min.y + max.y - extent.y));
        draw->AddText(fonts_->ui, size, at, ToColor(item.color), item.text.c_str());
    }
}

// Takes its place from the same box function that callers can query, so the two cannot disagree.
void UiLayer::DrawStats(const FrameStats& stats, const glm::vec2& screen) const {
    const ScreenBox box = StatsOverlayBox(screen);
    const float scale = UiCanvasScale(screen);
    char lines[2][128];
    std::snprintf(lines[0], sizeof lines[0], "%.1f fps   frame %.2f ms   physics %.3f ms",
                  stats.fps, stats.frameMs, stats.physicsMs);
    std::snprintf(lines[1], sizeof lines[1], "%d draw calls   %d objects   %.0f x %.0f",
                  stats.drawCalls, stats.objects, screen.x, screen.y);
    // Long figures make the text smaller, never the box larger.
    const float padding = kStatsPadding * scale;
    const glm::vec2 room = box.max - box.min - glm::vec2(2.0f * padding);
    float size = kStatsTextPixels * scale;
    // Both lines share one size. The second is measured at the size the first left behind, and
    // sizes only go down, so the result fits both.
    for (const char* line : lines) {
        const float width = fonts_->stats->CalcTextSizeA(size, FLT_MAX, 0.0f, line).x;
        if (width > room.x && width > 0.0f) {
            size *= room.x / width;
        }
    }
    // Caps the text at half the inner height, which keeps the two lines from overlapping.
    size = std::min(size, 0.5f * room.y);
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    draw->AddRectFilled(ImVec2(box.min.x, box.min.y), ImVec2(box.max.x, box.max.y),
                        IM_COL32(0, 0, 0, 150), 6.0f * scale);
    const float lineHeight = 0.5f * room.y;
    for (int i = 0; i < 2; ++i) {
        // Centres each line in its half of the inner height. At scale 1 with 22-pixel text the
        // halves are 24 high, so the lines start at 144 + 7 + 1 = 152 and at 176.
        const ImVec2 at(
            box.min.x + padding,
            box.min.y + padding + lineHeight * static_cast<float>(i) + 0.5f * (lineHeight - size));
        draw->AddText(fonts_->stats, size, at, IM_COL32(255, 255, 255, 235), lines[i]);
    }
}

}  // namespace platform::sdl
