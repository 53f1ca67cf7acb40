#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include <glm/glm.hpp>

#include "builtins/Camera.h"
#include "builtins/Renderers.h"

namespace testing_support {

/// An RGB picture, rows from the bottom (as GL reads them).
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;

    glm::vec3 At(int x, int y) const {
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return glm::vec3(p[0], p[1], p[2]) / 255.0f;
    }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

/// True when `pixel` is `color` lit by some brightness: the same hue (chromaticity within
/// `tolerance`) and not too dark to tell. The renderer keeps a material's hue in its shading.
inline bool SameHue(const glm::vec3& pixel, const glm::vec3& color, float tolerance = 0.04f) {
    const float sum = pixel.x + pixel.y + pixel.z;
    const float target = color.x + color.y + color.z;
    if (sum < 0.25f || target <= 0.0f) {
        return false;
    }
    return glm::length(pixel / sum - color / target) <= tolerance;
}

/// Pixels of the picture with the hue of `color`.
inline int CountHue(const Picture& picture, const glm::vec3& color, float tolerance = 0.04f) {
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            count += SameHue(picture.At(x, y), color, tolerance) ? 1 : 0;
        }
    }
    return count;
}

/// The share of points along the middle of a web line's picture (its inner 80%, skipping the
/// ends where the hand and the splat sit) that have a pixel of `color`, within `tolerance` a
/// channel, at most one pixel away (a line a few pixels wide falls between pixel centres).
inline double ShareAlongLine(const Picture& picture, const builtins::Camera& camera,
                             const builtins::LineRenderer& line, const glm::vec3& color,
                             float tolerance = 0.08f) {
    const glm::vec3 a = camera.WorldToScreenPoint(line.GetPosition(0));
    const glm::vec3 b = camera.WorldToScreenPoint(line.GetPosition(1));
    int inside = 0;
    int matching = 0;
    for (int i = 0; i <= 40; ++i) {
        const float t = 0.1f + 0.8f * static_cast<float>(i) / 40.0f;
        const glm::vec2 p = glm::mix(glm::vec2(a), glm::vec2(b), t);
        const int x = static_cast<int>(p.x);
        const int y = static_cast<int>(p.y);
        if (!picture.Inside(x, y)) {
            continue;
        }
        ++inside;
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy) {
            for (int dx = -1; dx <= 1 && !found; ++dx) {
                if (picture.Inside(x + dx, y + dy)) {
                    const glm::vec3 d = glm::abs(picture.At(x + dx, y + dy) - color);
                    found = d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
                }
            }
        }
        matching += found ? 1 : 0;
    }
    return inside > 0 ? static_cast<double>(matching) / inside : 0.0;
}

/// Distinct colours (quantised to 5 bits a channel) in the picture.
inline int DistinctColors(const Picture& picture) {
    std::vector<bool> seen(1 << 15, false);
    int count = 0;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        const int key = (picture.rgb[i] >> 3) << 10 | (picture.rgb[i + 1] >> 3) << 5 |
                        (picture.rgb[i + 2] >> 3);
        if (!seen[static_cast<std::size_t>(key)]) {
            seen[static_cast<std::size_t>(key)] = true;
            ++count;
        }
    }
    return count;
}

/// The share of channels that differ by more than `tolerance` (0..255) between two pictures of
/// the same size; 1 when the sizes differ.
inline double DifferingShare(const Picture& a, const Picture& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) {
        return 1.0;
    }
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.rgb.size(); ++i) {
        differ += std::abs(int{a.rgb[i]} - int{b.rgb[i]}) > tolerance ? 1 : 0;
    }
    return a.rgb.empty() ? 0.0 : static_cast<double>(differ) / static_cast<double>(a.rgb.size());
}

/// The share of pixels with a channel that differs by more than `tolerance` (0..255) between
/// two pictures of the same size; 1 when the sizes differ.
inline double DifferingPixelShare(const Picture& a, const Picture& b, int tolerance) {
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size()) {
        return 1.0;
    }
    std::size_t differ = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
        bool apart = false;
        for (std::size_t c = i; c < i + 3; ++c) {
            apart = apart || std::abs(int{a.rgb[c]} - int{b.rgb[c]}) > tolerance;
        }
        differ += apart ? 1 : 0;
    }
    const std::size_t pixels = a.rgb.size() / 3;
    return pixels == 0 ? 0.0 : static_cast<double>(differ) / static_cast<double>(pixels);
}

}  // namespace testing_support
