/*
 * Paints small RGBA pictures from formulas and looks them up by name. Most painters walk over the
 * texels, turn each into a point, measure its signed distance to the shapes and turn that distance
 * into a soft-edged alpha or grey; the tiling patterns use whole-texel arithmetic instead. Shapes
 * combine through their distances: min joins two, max keeps their overlap, and abs minus a half
 * width leaves an outline. Colours are written as greys, so a picture brings no hue of its own.
 * Row 0 is the top of a picture, and painters that think with y up flip it themselves.
 */
#include "backends/sdl/ProceduralTextures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include <glm/glm.hpp>

namespace platform::sdl {
namespace {

constexpr float kPi = 3.14159265358979f;

TextureImage Blank(int width, int height, bool repeat) {
    TextureImage image;
    image.width = width;
    image.height = height;
    image.repeat = repeat;
    // Four bytes a texel, starting as transparent black.
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return image;
}

std::uint8_t ToByte(float v) {
    // The clamp comes first because a value beyond 0..1 would not fit the byte; 0.5 becomes 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void Put(TextureImage& image, int x, int y, float grey, float alpha) {
    std::uint8_t* p = image.At(x, y);
    // The grey is not multiplied by alpha, so soft edges keep their full brightness and blending
    // has to apply the alpha.
    p[0] = p[1] = p[2] = ToByte(grey);
    p[3] = ToByte(alpha);
}

/// Coverage of a shape at signed distance `d` (negative inside), `aa` wide at the edge.
float Cover(float d, float aa) {
    // With aa = 0.04, a distance of -0.02 gives 1, the edge itself 0.5, 0.01 gives 0.25, and 0.02
    // or more gives 0.
    return std::clamp(0.5f - d / aa, 0.0f, 1.0f);
}

float Circle(glm::vec2 p, glm::vec2 c, float r) {
    return glm::length(p - c) - r;
}

float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float halfWidth) {
    const glm::vec2 pa = p - a;
    const glm::vec2 ba = b - a;
    // Where the nearest point lies along a..b, held to the ends, which makes the stroke's ends
    // round. The two ends must differ, or this divides by zero.
    const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - halfWidth;
}

/// A stroke along the circle of radius r round c, between the angles a0 and a1 (radians, y up).
float Arc(glm::vec2 p, glm::vec2 c, float r, float a0, float a1, float halfWidth) {
    const glm::vec2 d = p - c;
    float a = std::atan2(d.y, d.x);
    // atan2 answers in -pi..pi, while an arc may run past pi. For a smile from 1.15 pi to 1.85 pi,
    // the lowest point comes as -0.5 pi and is moved to 1.5 pi, inside the span.
    if (a < a0) {
        a += 2.0f * kPi;
    }
    if (a >= a0 && a <= a1) {
        return std::abs(glm::length(d) - r) - halfWidth;
    }
    // Beyond the span the nearest part of the stroke is one of its two ends, which gives round
    // caps.
    const glm::vec2 e0 = c + r * glm::vec2(std::cos(a0), std::sin(a0));
    const glm::vec2 e1 = c + r * glm::vec2(std::cos(a1), std::sin(a1));
    return std::min(glm::length(p - e0), glm::length(p - e1)) - halfWidth;
}

TextureImage WebStrand() {
    // U runs along the line and tiles; V runs across it.
    TextureImage image = Blank(64, 32, true);
    // Makes GlTexture use anisotropic filtering or, without the extension, stop at mip level 2,
    // which is 16 x 8 texels here.
    image.anisotropic = true;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Sampled at texel centres, so the picture is symmetric and its opposite edges
            // continue each other when it repeats.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(image.width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(image.height);
            const float aa = 1.5f / static_cast<float>(image.height);
            // The main strand, opaque, in the middle.
            float alpha = Cover(std::abs(v - 0.5f) - 0.28f, aa);
            float grey = 1.0f;
            // Two thinner threads that wind round it.
            for (float side : {-1.0f, 1.0f}) {
                // The sine makes two whole waves per tile, so the threads meet at the tile's ends.
                // Their distance from the middle swings between 0.24 and 0.40, so they dip under
                // the main strand, which reaches 0.28, and come out again.
                const float centre =
                    0.5f + side * (0.32f + 0.08f * std::sin(2.0f * kPi * 2.0f * u));
                const float thread = Cover(std::abs(v - centre) - 0.035f, aa);
                if (thread > alpha) {
                    grey = 0.9f;
                }
                alpha = std::max(alpha, 0.85f * thread);
            }
            // Cross threads twice per tile, so the flow along the line shows.
            const float phase = u * 2.0f - std::floor(u * 2.0f);
            // Halving turns the distance in phase back into units of u, as a phase covers half a
            // tile. The slant moves a cross thread by at most 0.3 in phase, from 0.5 to 0.8, so it
            // stays clear of the tile's ends.
            const float cross = Cover(std::abs(phase - 0.5f - (v - 0.5f) * 0.6f) * 0.5f - 0.02f,
                                      1.5f / static_cast<float>(image.width));
            if (cross * 0.8f > alpha) {
                grey = 0.85f;
            }
            // The last factor cuts the cross threads off 0.4 from the middle, so they do not reach
            // the long edges of the picture.
            alpha = std::max(alpha, 0.8f * cross * Cover(std::abs(v - 0.5f) - 0.4f, aa));
            Put(image, x, y, grey, alpha);
        }
    }
    return image;
}

TextureImage WebSplat() {
    TextureImage image = Blank(256, 256, false);
    constexpr int kSpokes = 12;
    const float sector = 2.0f * kPi / kSpokes;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const glm::vec2 p = {(static_cast<float>(x) + 0.5f) / 128.0f - 1.0f,
                                 1.0f - (static_cast<float>(y) + 0.5f) / 128.0f};
            const float r = glm::length(p);
            const float aa = 1.5f / 128.0f;
            float a = std::atan2(p.y, p.x) + kPi;
            // The angle past the last spoke, with sectors of 30 degrees: 70 degrees leaves 10. The
            // smaller of this and its rest to the next spoke, times the radius through a sine, is
            // the distance to the nearest spoke.
            const float within = a - sector * std::floor(a / sector);  // 0..sector
            // Spokes: distance to the nearest spoke line.
            const float spoke = r * std::sin(std::min(within, sector - within)) - 0.012f;
            // Rings: straight threads between spokes, at even radii.
            float ring = 1e9f;
            for (int k = 1; k <= 6; ++k) {
                const float rk = 0.15f * static_cast<float>(k);
                // The radius at which a straight thread between two spokes is met in this
                // direction. For rk = 0.9 it is 0.9 on a spoke and about 0.87 halfway between two,
                // so each ring is a twelve-sided polygon.
                const float polygon =
                    rk * std::cos(sector * 0.5f) / std::cos(within - sector * 0.5f);
                ring = std::min(ring, std::abs(r - polygon) - 0.01f);
            }
            float alpha = std::max(Cover(spoke, aa), 0.9f * Cover(ring, aa));
            alpha = std::max(alpha, Cover(r - 0.09f, aa));
            // Fades the web out between radius 0.90 and 0.98. The outermost texels must stay
            // transparent, because the texture is clamped and its border would otherwise smear
            // outwards.
            alpha *= Cover(r - 0.94f, 0.08f);
            Put(image, x, y, 1.0f, alpha);
        }
    }
    return image;
}

/// The face features of emoji `index`: five kinds of eyes by eight kinds of mouths.
float EmojiFeatures(glm::vec2 p, int index) {
    // Eyes change fastest: index 13 has eyes 3 and mouth 2, crosses over a frown. The pairs repeat
    // after 40. Points are in face units, -0.5..0.5 with y up, and the result is the distance to
    // the nearest feature.
    const int eyes = index % 5;
    const int mouth = (index / 5) % 8;
    const glm::vec2 left{-0.17f, 0.12f};
    const glm::vec2 right{0.17f, 0.12f};
    float d = 1e9f;
    switch (eyes) {
        case 0:  // dots
            d = std::min(Circle(p, left, 0.065f), Circle(p, right, 0.065f));
            break;
        case 1:  // happy arcs
            d = std::min(Arc(p, left, 0.07f, 0.15f, kPi - 0.15f, 0.022f),
                         Arc(p, right, 0.07f, 0.15f, kPi - 0.15f, 0.022f));
            break;
        case 2:  // wide eyes: rings round pupils
            // The abs of a circle's distance is the distance to its line, so taking off 0.018
            // leaves a ring 0.036 wide.
            d = std::min({std::abs(Circle(p, left, 0.085f)) - 0.018f,
                          std::abs(Circle(p, right, 0.085f)) - 0.018f,
                          Circle(p, left + glm::vec2(0.0f, -0.02f), 0.035f),
                          Circle(p, right + glm::vec2(0.0f, -0.02f), 0.035f)});
            break;
        case 3: {  // crosses
            const glm::vec2 k{0.055f, 0.055f};
            const glm::vec2 m{0.055f, -0.055f};
            d = std::min(
                {Segment(p, left - k, left + k, 0.02f), Segment(p, left - m, left + m, 0.02f),
                 Segment(p, right - k, right + k, 0.02f), Segment(p, right - m, right + m, 0.02f)});
            break;
        }
        default:  // a wink
            d = std::min(Circle(p, left, 0.065f), Segment(p, right - glm::vec2(0.07f, 0.0f),
                                                          right + glm::vec2(0.07f, 0.0f), 0.022f));
            break;
    }
    const glm::vec2 m{0.0f, -0.15f};
    switch (mouth) {
        case 0:  // smile
            d = std::min(
                d, Arc(p, m + glm::vec2(0.0f, 0.08f), 0.17f, kPi * 1.15f, kPi * 1.85f, 0.025f));
            break;
        case 1:  // laughing, open
            // The max cuts the circle with the half plane below its centre line, leaving the lower
            // half of a disc.
            d = std::min(
                d, std::max(Circle(p, m + glm::vec2(0.0f, 0.04f), 0.17f), p.y - (m.y + 0.04f)));
            break;
        case 2:  // frown
            d = std::min(
                d, Arc(p, m + glm::vec2(0.0f, -0.12f), 0.15f, kPi * 0.2f, kPi * 0.8f, 0.025f));
            break;
        case 3:  // shouting O
            d = std::min(d, Circle(p, m + glm::vec2(0.0f, -0.03f), 0.08f));
            break;
        case 4:  // flat
            d = std::min(
                d, Segment(p, m + glm::vec2(-0.12f, 0.0f), m + glm::vec2(0.12f, 0.0f), 0.024f));
            break;
        case 5: {  // wavy
            float best = 1e9f;
            // Eight short strokes follow a sine from x = -0.14 to 0.14. Each starts at the height
            // where the one before ended, so the line has no gaps.
            for (int i = 0; i < 8; ++i) {
                const float x0 = -0.14f + 0.035f * static_cast<float>(i);
                const glm::vec2 a{x0, m.y + 0.02f * std::sin(static_cast<float>(i) * 1.6f)};
                const glm::vec2 b{x0 + 0.035f,
                                  m.y + 0.02f * std::sin(static_cast<float>(i + 1) * 1.6f)};
                best = std::min(best, Segment(p, a, b, 0.022f));
            }
            d = std::min(d, best);
            break;
        }
        case 6:  // grin with the tongue out: a smile and a ring below it
            d = std::min(
                {d, Arc(p, m + glm::vec2(0.0f, 0.08f), 0.17f, kPi * 1.15f, kPi * 1.85f, 0.025f),
                 std::abs(Circle(p, m + glm::vec2(0.05f, -0.1f), 0.05f)) - 0.018f});
            break;
        default:  // teeth: an outlined bar with a middle line
            // The larger of the two axis distances describes a box, here 0.32 by 0.10, and the
            // outer abs keeps only its outline.
            d = std::min(
                {d,
                 std::abs(std::max(std::abs(p.x - m.x) - 0.16f, std::abs(p.y - m.y) - 0.05f)) -
                     0.018f,
                 Segment(p, m + glm::vec2(-0.16f, 0.0f), m + glm::vec2(0.16f, 0.0f), 0.012f)});
            break;
    }
    return d;
}

TextureImage Emoji(int index) {
    TextureImage image = Blank(128, 128, false);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const glm::vec2 p = {(static_cast<float>(x) + 0.5f) / 128.0f - 0.5f,
                                 0.5f - (static_cast<float>(y) + 0.5f) / 128.0f};
            const float aa = 1.5f / 128.0f;
            const float face = Circle(p, {0.0f, 0.0f}, 0.46f);
            const float alpha = Cover(face, aa);
            // Lit from the upper left, a darker rim, dark features.
            float grey = 1.0f - 0.25f * glm::length(p - glm::vec2(-0.15f, 0.15f));
            // The rim is a band 0.03 wide just inside the face's edge, so it does not change the
            // outline. Rim and features are mixed over the shading in this order, so the features
            // win where they meet.
            grey = glm::mix(grey, 0.3f, Cover(std::abs(face + 0.015f) - 0.015f, aa));
            grey = glm::mix(grey, 0.12f, Cover(EmojiFeatures(p, index), aa));
            Put(image, x, y, grey, alpha);
        }
    }
    return image;
}

TextureImage Pattern(int kind) {
    TextureImage image = Blank(64, 64, true);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            float grey = 1.0f;
            if (kind == 0) {  // checker
                // Squares of 8 texels, eight to a side; the even count keeps the alternation going
                // across the repeat.
                grey = ((x / 8 + y / 8) % 2 == 0) ? 1.0f : 0.82f;
            } else if (kind == 1) {  // floor tiles with grout
                const bool grout = x % 32 < 2 || y % 32 < 2;
                grey = grout ? 0.7f : 0.96f - 0.04f * static_cast<float>(((x / 32) + (y / 32)) % 2);
            } else {  // bricks
                const int row = y / 16;
                // Odd rows are shifted by half a brick. At x = 20, y = 18 the row is 1 and shifted
                // is 36: column 1, 4 texels into the brick and so past the mortar, with shade (1 +
                // 1) % 3 = 2, a grey of 0.85.
                const int shifted = x + (row % 2) * 16;
                const bool mortar = y % 16 < 2 || shifted % 32 < 2;
                grey =
                    mortar ? 0.72f : 0.95f - 0.05f * static_cast<float>((row + shifted / 32) % 3);
            }
            Put(image, x, y, grey, 1.0f);
        }
    }
    return image;
}

TextureImage Panel() {
    TextureImage image = Blank(64, 64, false);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The abs folds all four quarters onto one, so a single corner describes the whole
            // panel.
            const glm::vec2 p = {std::abs((static_cast<float>(x) + 0.5f) / 32.0f - 1.0f),
                                 std::abs((static_cast<float>(y) + 0.5f) / 32.0f - 1.0f)};
            // Only the part beyond 0.7 counts. Along the sides one component is 0 and the edge is
            // straight at 0.98; in the corners both count and round it with radius 0.28.
            const glm::vec2 q = glm::max(p - glm::vec2(0.7f), glm::vec2(0.0f));
            const float d = glm::length(q) - 0.28f;
            Put(image, x, y, 1.0f, Cover(d, 0.05f));
        }
    }
    return image;
}

/// Signed distance from p to the five-pointed star of outer radius 0.92 and inner radius 0.4
/// round the centre, one point straight up (rows from the top, so up is -y).
float StarDistance(glm::vec2 p) {
    constexpr int kCorners = 10;
    glm::vec2 v[kCorners];
    for (int i = 0; i < kCorners; ++i) {
        // Corners are 36 degrees apart and start straight up; the even ones are the points, the
        // odd ones the notches between them.
        const float a = -0.5f * kPi + static_cast<float>(i) * kPi / 5.0f;
        const float r = (i % 2 == 0) ? 0.92f : 0.4f;
        v[i] = r * glm::vec2(std::cos(a), std::sin(a));
    }
    // The distance to the nearest edge, negative inside (even-odd crossing test).
    float d = glm::dot(p - v[0], p - v[0]);
    bool inside = false;
    // j trails i by one and starts at the last corner, so the first pass handles the edge that
    // closes the star. Until the return, d is a squared distance, which saves a root per edge.
    for (int i = 0, j = kCorners - 1; i < kCorners; j = i, ++i) {
        const glm::vec2 e = v[j] - v[i];
        const glm::vec2 w = p - v[i];
        const glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // Counts the edges that cross the row of p to its right; an odd count means inside.
        // Comparing with > at both ends counts a corner lying on the row once, and skips level
        // edges before the division by their zero height.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
            inside = !inside;
        }
    }
    return inside ? -std::sqrt(d) : std::sqrt(d);
}

/// A star for ratings: filled, or only its outline over a faint fill (the unlit star).
TextureImage Star(bool filled) {
    TextureImage image = Blank(96, 96, false);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const glm::vec2 p = {(static_cast<float>(x) + 0.5f) / 48.0f - 1.0f,
                                 (static_cast<float>(y) + 0.5f) / 48.0f - 1.0f};
            const float d = StarDistance(p);
            if (filled) {
                Put(image, x, y, 1.0f, Cover(d, 0.04f));
            } else {
                // The band lies between 0.08 inside the edge and the edge itself, so the outlined
                // star has the same silhouette as the filled one.
                const float outline = Cover(std::abs(d + 0.04f) - 0.04f, 0.04f);
                const float fill = 0.18f * Cover(d, 0.04f);
                Put(image, x, y, 1.0f, std::max(outline, fill));
            }
        }
    }
    return image;
}

}  // namespace

// Names are matched exactly, case included, and a name that fits nothing gives no picture. The
// picture is painted anew on each call, so callers should keep the result.
std::optional<TextureImage> GenerateTexture(std::string_view name) {
    if (name.empty() || name == "white") {
        // One opaque white texel leaves any colour multiplied by it unchanged, whatever the UV.
        TextureImage image = Blank(1, 1, true);
        Put(image, 0, 0, 1.0f, 1.0f);
        return image;
    }
    if (name == "web") {
        return WebStrand();
    }
    if (name == "webSplat" || name == "websplat" || name == "splat") {
        return WebSplat();
    }
    if (name == "checker") {
        return Pattern(0);
    }
    if (name == "floor") {
        return Pattern(1);
    }
    if (name == "wall") {
        return Pattern(2);
    }
    if (name == "panel") {
        return Panel();
    }
    if (name == "star") {
        return Star(true);
    }
    if (name == "starOutline") {
        return Star(false);
    }
    constexpr std::string_view kEmoji = "emoji";
    // Needs at least one character after the prefix, so the bare word gives no picture.
    if (name.size() > kEmoji.size() && name.substr(0, kEmoji.size()) == kEmoji) {
        const std::string_view digits = name.substr(kEmoji.size());
        int index = 0;
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), index);
        // The whole rest must be one number that fits an int and is not negative: emoji7x, emoji-1
        // and an overflowing number fall through to no picture. Larger numbers wrap round, so
        // emoji47 is the same face as emoji7.
        if (error == std::errc() && end == digits.data() + digits.size() && index >= 0) {
            return Emoji(index % 40);
        }
    }
    return std::nullopt;
}

}  // namespace platform::sdl
