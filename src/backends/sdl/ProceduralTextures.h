#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::sdl {

/// An RGBA picture, 8 bits a channel, rows from the top.
struct TextureImage {
    int width = 0;
    int height = 0;
    bool repeat = false;  // tiles (the web strand) rather than clamps at its edges
    /// Sampling along a steep slant: the web strand is squeezed along its length on screen and
    /// would fade into its transparent sides if filtered evenly.
    bool anisotropic = false;
    std::vector<std::uint8_t> rgba;

    std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* At(int x, int y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

/// The game's textures, generated here: no picture files. Names a material may give:
///   "white"                       plain white (also what no name draws)
///   "web"                         a strand of web along U, tiling, for the web line
///   "webSplat" ("websplat")       a round web, for the image where the web lands
///   "emoji0", "emoji1", ...       round faces, each index its own expression (forty kinds,
///                                 then they repeat); white, so the material colour tints them
///   "checker", "floor", "wall"    greys for the scenery (checks, tiles, bricks)
///   "panel"                       a soft rounded panel for UI images
///   "star", "starOutline"         a five-pointed star, filled or as an outline (a rating's lit
///                                 and unlit stars)
/// Colours are near white so that the material colour decides the hue. Unknown: none.
std::optional<TextureImage> GenerateTexture(std::string_view name);

}  // namespace platform::sdl
