/*
 * Checks the shapes and pictures that the backend makes in code. The mesh tests walk the vertices
 * and indices of each MeshData and compare bounds, normals and index ranges with a table. The
 * texture tests call GenerateTexture by name and read the RGBA bytes back, through Coverage for
 * transparency and through Fingerprint to tell pictures apart. No state is shared between tests,
 * and no window or graphics device is opened here.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "backends/sdl/MeshData.h"
#include "backends/sdl/ProceduralTextures.h"

namespace {

using platform::sdl::GenerateTexture;
using platform::sdl::MeshData;
using platform::sdl::TextureImage;

TEST(GeneratedMeshesTest, ShapesHaveTheirSizeAndSoundGeometry) {
    struct Case {
        const char* what;
        MeshData mesh;
        glm::vec3 min;
        glm::vec3 max;
        // Set for shapes that enclose a volume; the plane and billboard are flat, so their normals
        // have no outside to be tested against.
        bool closed;
    };
    const Case cases[] = {
        {"box", MeshData::Box(), glm::vec3(-0.5f), glm::vec3(0.5f), true},
        {"sphere", MeshData::Sphere(), glm::vec3(-0.5f), glm::vec3(0.5f), true},
        {"capsule", MeshData::Capsule(3.0f), {-0.5f, -1.5f, -0.5f}, {0.5f, 1.5f, 0.5f}, true},
        {"short capsule is a sphere", MeshData::Capsule(0.2f), glm::vec3(-0.5f), glm::vec3(0.5f),
         true},
        {"plane", MeshData::Plane(), {-0.5f, 0.0f, -0.5f}, {0.5f, 0.0f, 0.5f}, false},
        {"billboard", MeshData::Billboard(), {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.mesh.vertices.empty());
        // The indices are a triangle list, so a count that is not a multiple of three would leave
        // a partial triangle.
        ASSERT_EQ(c.mesh.indices.size() % 3, 0u);
        // The bounds start inverted, far beyond the size of these shapes, so the first vertex
        // replaces both.
        glm::vec3 lo(1e9f);
        glm::vec3 hi(-1e9f);
        for (const auto& v : c.mesh.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
        }
        for (int axis = 0; axis < 3; ++axis) {
            // The bounds come from real vertices, so a round shape passes only if it has vertices
            // within 0.001 of its furthest points on each axis.
            EXPECT_NEAR(lo[axis], c.min[axis], 1e-3f);
            EXPECT_NEAR(hi[axis], c.max[axis], 1e-3f);
        }
        for (std::uint32_t i : c.mesh.indices) {
            ASSERT_LT(i, c.mesh.vertices.size());
        }
        // Normals point out of the closed shapes.
        for (const auto& v : c.mesh.vertices) {
            // The dot product works as an outward test because these shapes are centred on the
            // origin: a sphere vertex at (0.5, 0, 0) with normal (1, 0, 0) gives 0.5, and a
            // flipped normal gives -0.5.
            if (c.closed) {
                ASSERT_GT(glm::dot(v.normal, v.position), 0.0f);
            }
        }
    }
    EXPECT_EQ(MeshData::Billboard().vertices[0].normal, glm::vec3(0, 0, -1)) << "faces the camera";
    EXPECT_EQ(MeshData::Plane().vertices[0].normal, glm::vec3(0, 1, 0));
}

TEST(GeneratedMeshesTest, TheHandPointsForwardFromItsWrist) {
    const MeshData hand = MeshData::Hand();
    float front = -1e9f;
    float back = 1e9f;
    for (const auto& v : hand.vertices) {
        front = std::max(front, v.position.z);
        back = std::min(back, v.position.z);
    }
    // The first two bounds make the hand longer than 1.0 along z and the third keeps it under 1.6,
    // with the origin nearer the back end.
    EXPECT_GT(front, 0.9f);
    EXPECT_LT(back, -0.1f);
    EXPECT_LT(front - back, 1.6f);
}

/// Counts of fully transparent and fully opaque pixels.
std::pair<int, int> Coverage(const TextureImage& image) {
    int clear = 0;
    int solid = 0;
    // Alpha is the fourth byte of each RGBA pixel, hence the start at 3 and the step of 4. Pixels
    // with alpha 1 to 254 count in neither total, so the two need not add up to the pixel count.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4) {
        clear += image.rgba[i] == 0 ? 1 : 0;
        solid += image.rgba[i] == 255 ? 1 : 0;
    }
    return {clear, solid};
}

TEST(ProceduralTexturesTest, EveryNamedTextureIsGeneratedAndUnknownNamesAreNot) {
    struct Case {
        std::string name;
        bool repeats;
        bool seeThrough;  // has transparent parts
    };
    const Case cases[] = {
        {"white", true, false},    {"web", true, true},     {"webSplat", false, true},
        {"websplat", false, true}, {"emoji0", false, true}, {"emoji39", false, true},
        {"checker", true, false},  {"floor", true, false},  {"wall", true, false},
        {"panel", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto image = GenerateTexture(c.name);
        ASSERT_TRUE(image.has_value());
        ASSERT_EQ(image->rgba.size(), static_cast<std::size_t>(image->width * image->height * 4));
        EXPECT_EQ(image->repeat, c.repeats);
        const auto [clear, solid] = Coverage(*image);
        EXPECT_GT(solid, 0);
        EXPECT_EQ(clear > 0, c.seeThrough);
    }
    // Names are case-sensitive here, so "Web" fails although "web" works, and an emoji name needs
    // a plain number after it: "emoji1x" and "emoji-1" are both refused.
    for (const char* name : {"", "emoji", "emoji-1", "emoji1x", "bricks", "Web"}) {
        EXPECT_EQ(GenerateTexture(name).has_value(), std::string(name).empty()) << name;
    }
}

/// A 64-bit FNV-1a hash of a picture's bytes.
std::uint64_t Fingerprint(const TextureImage& image) {
    // The xor comes before the multiply, as FNV-1a requires, and the unsigned product wraps modulo
    // 2^64. Width and height are not hashed, only the pixel bytes.
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : image.rgba) {
        h = (h ^ b) * 1099511628211ull;
    }
    return h;
}

TEST(ProceduralTexturesTest, FortyDistinctEmojiFacesThenTheyRepeat) {
    std::set<std::uint64_t> faces;
    for (int i = 0; i < 40; ++i) {
        faces.insert(Fingerprint(*GenerateTexture("emoji" + std::to_string(i))));
    }
    // A set drops duplicates, so two equal faces among the 40 would leave fewer than 40 entries.
    EXPECT_EQ(faces.size(), 40u);
    EXPECT_EQ(Fingerprint(*GenerateTexture("emoji40")), Fingerprint(*GenerateTexture("emoji0")));
}

TEST(ProceduralTexturesTest, TheWebStrandIsOpaqueAlongItsMiddleAndTilesAlongU) {
    const TextureImage web = *GenerateTexture("web");
    const int mid = web.height / 2;
    for (int x = 0; x < web.width; ++x) {
        ASSERT_EQ(web.At(x, mid)[3], 255);
        ASSERT_EQ(web.At(x, mid)[0], 255) << "the line's own colour shows unchanged there";
    }
    // The two ends of a tile meet without a seam: no bigger a step than between neighbours.
    int steepest = 0;
    int seam = 0;
    // Both maxima run over all rows, so the wrap from the last column to the first is measured
    // against the steepest step anywhere in the tile, not just in its own row.
    for (int y = 0; y < web.height; ++y) {
        for (int x = 0; x + 1 < web.width; ++x) {
            steepest = std::max(steepest, std::abs(web.At(x, y)[3] - web.At(x + 1, y)[3]));
        }
        seam = std::max(seam, std::abs(web.At(web.width - 1, y)[3] - web.At(0, y)[3]));
    }
    EXPECT_LE(seam, steepest);
}

}  // namespace
