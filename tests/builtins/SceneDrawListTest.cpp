/*
 * Builds small scenes, runs CollectScene over the engine and compares the draws it returns with
 * worked-out shapes, sizes, places and materials. The tests read a draw through two routes: its
 * material index is resolved by the list itself, and its size and place are read back from the
 * columns of its model matrix. Two tests start from the ready-made RenderTestScene and then change
 * it; the middle one builds a single object per case, so that exactly one draw can come out. The
 * list is a snapshot, so a test collects again after each change it wants to see.
 */
#include <gtest/gtest.h>

#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "builtins/SceneDrawList.h"
#include "support/EngineFixture.h"
#include "support/RenderTestScene.h"

namespace {

using platform::MeshShape;
using platform::SceneDrawList;
using testing_support::RenderTestScene;

class SceneDrawListTest : public testing_support::EngineFixture {
  protected:
    /// The look the list gives `material`.
    static platform::MaterialLook Look(const engine::Material& material) {
        // The values are matched by position, so their order has to follow the members of
        // MaterialLook.
        return {material.color, material.texture, material.mainTextureScale,
                material.mainTextureOffset};
    }
    /// The draws in a material that looks like `material`, and whether they share one entry
    /// of the list's materials.
    static int CountIn(const SceneDrawList& list, const engine::Material& material, bool& shared) {
        // Draws are matched by how their material looks, not by identity, so two materials with
        // equal looks would be counted together. The tests therefore rely on the looks being
        // distinct.
        int count = 0;
        std::optional<platform::MaterialIndex> index;
        shared = true;
        for (const auto& draw : list.opaque) {
            const platform::MaterialLook* look = list.Material(draw.material);
            if (look && *look == Look(material)) {
                ++count;
                // Comparing with the previous match is enough: if each match equals the one before
                // it, all are equal. With no match at all shared stays true, so it says something
                // only together with the count.
                shared = shared && (!index || *index == draw.material);
                index = draw.material;
            }
        }
        return count;
    }
    /// The world size of a draw's unit mesh along its three axes.
    static glm::vec3 Extent(const platform::MeshDraw& draw) {
        // The first three columns are where the mesh's unit axes end up, so their lengths are the
        // scale along each axis, whatever the rotation. A mirrored axis gives the same length as a
        // plain one.
        return {glm::length(glm::vec3(draw.model[0])), glm::length(glm::vec3(draw.model[1])),
                glm::length(glm::vec3(draw.model[2]))};
    }
    // The fourth column holds the translation, which is where the mesh's origin lands.
    static glm::vec3 Centre(const platform::MeshDraw& draw) { return glm::vec3(draw.model[3]); }

    static void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
        // Sizes come from float products such as 0.35 * 2 * 2, so each axis is compared with a
        // tolerance. A failure on one axis does not stop the check of the others.
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
};

TEST_F(SceneDrawListTest, EveryBoneIsDrawnOnceInTheBodysMaterialWithItsColliderShape) {
    RenderTestScene scene(engine());
    engine::GameObject& red = *scene.redCharacter;
    auto skinned = red.GetComponent<builtins::SkinnedMeshRenderer>();
    // A part that also has a mesh of its own is still drawn once, in the body's material.
    engine::GameObject& head = red.transform().children()[1]->gameObject();
    // This gives the part two reasons to be drawn, as a bone and by its own renderer. The total
    // below would be 18 instead of 17 if both counted.
    head.AddComponent<builtins::MeshRenderer>().mesh = "sphere";

    SceneDrawList list = builtins::CollectScene(engine());
    bool shared = false;
    EXPECT_EQ(CountIn(list, *skinned->material, shared), 6);
    EXPECT_TRUE(shared) << "the parts of one body share its material's entry";
    EXPECT_EQ(list.opaque.size(), 4u + 6u + 6u + 1u) << "scenery, two bodies and the hand";

    // Re-dressing the body changes every part; a disabled body or hidden part is not drawn.
    auto skin = RenderTestScene::MakeMaterial("Skins/Skin1", {0.2f, 0.8f, 0.3f});
    // Only the renderer's material is replaced. The parts hold no copy of it, so the next
    // collection has to show the new look on each of them.
    skinned->material = skin;
    // This is child 2, while the head with its own mesh is child 1, so the head stays visible for
    // the last check.
    red.transform().children()[2]->gameObject().SetActive(false);
    list = builtins::CollectScene(engine());
    EXPECT_EQ(CountIn(list, *skin, shared), 5);
    EXPECT_TRUE(shared);
    skinned->SetEnabled(false);
    // The sum is 12: scenery 4, the other body 6, the hand 1 and the head's sphere 1. The
    // remaining parts of the red body have no draw once its renderer is off.
    EXPECT_EQ(builtins::CollectScene(engine()).opaque.size(), 4u + 6u + 1u + 1u)
        << "the head's own mesh shows again once the body no longer draws it";
}

TEST_F(SceneDrawListTest, ShapesTakeTheirCollidersSizeAndTheObjectsScale) {
    using Shape = builtins::Collider::Shape;
    // One row describes an object and the single draw expected from it. The fields up to scale are
    // input, the last three are the result; which of size, radius and height matter depends on the
    // collider's shape.
    struct Case {
        const char* what;
        std::string mesh;  // empty: a bone of a skinned body
        Shape collider;
        glm::vec3 size;
        float radius;
        float height;
        glm::vec3 center;
        glm::vec3 scale;
        MeshShape shape;
        glm::vec3 extent;
        // The height measured in diameters, compared for capsules only.
        float capsuleHeight;
    };
    // A box takes size times scale per axis: 1 * 10, 1 * 0.5, 1 * 16. A sphere stays round by
    // using the largest scale: radius 0.35 gives diameter 0.7, times 2 is 1.4 on each axis. A
    // capsule's extent is its diameter, 0.3, and its height 0.9 / 0.3 = 3.
    const Case cases[] = {
        {"box bone",
         "",
         Shape::Box,
         {0.8f, 1.0f, 0.5f},
         0,
         0,
         {},
         {1, 1, 1},
         MeshShape::Box,
         {0.8f, 1.0f, 0.5f},
         0},
        {"scaled box",
         "box",
         Shape::Box,
         {1, 1, 1},
         0,
         0,
         {},
         {10, 0.5f, 16},
         MeshShape::Box,
         {10, 0.5f, 16},
         0},
        {"sphere",
         "sphere",
         Shape::Sphere,
         {},
         0.35f,
         0,
         {},
         {1, 2, 1},
         MeshShape::Sphere,
         {1.4f, 1.4f, 1.4f},
         0},
        {"capsule",
         "",
         Shape::Capsule,
         {},
         0.15f,
         0.9f,
         {},
         {1, 1, 1},
         MeshShape::Capsule,
         {0.3f, 0.3f, 0.3f},
         3.0f},
        {"moved box",
         "box",
         Shape::Box,
         {2, 2, 2},
         0,
         0,
         {0, 1, 0},
         {1, 1, 1},
         MeshShape::Box,
         {2, 2, 2},
         0},
        // A mesh of another shape keeps its own unit size.
        {"sphere mesh on a box",
         "sphere",
         Shape::Box,
         {3, 3, 3},
         0,
         0,
         {},
         {2, 2, 2},
         MeshShape::Sphere,
         {2, 2, 2},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject& cam = engine().CreateObject("cam");
        cam.AddComponent<builtins::Camera>();
        engine::GameObject& o = engine().CreateObject("o");
        o.transform().localPosition = {1, 2, 3};
        o.transform().localScale = c.scale;
        auto& collider = o.AddComponent<builtins::Collider>();
        collider.shape = c.collider;
        collider.size = c.size;
        collider.radius = c.radius;
        collider.height = c.height;
        collider.center = c.center;
        engine::GameObject& body = engine().CreateObject("body");
        if (c.mesh.empty()) {
            // The bone is listed by a renderer on another object, so the draw must take its place
            // and size from the bone and its collider, not from the body.
            body.AddComponent<builtins::SkinnedMeshRenderer>().bones.push_back(o.GetRef());
        } else {
            o.AddComponent<builtins::MeshRenderer>().mesh = c.mesh;
        }
        const SceneDrawList list = builtins::CollectScene(engine());
        ASSERT_EQ(list.opaque.size(), 1u);
        EXPECT_EQ(list.opaque[0].shape, c.shape);
        ExpectNear(Extent(list.opaque[0]), c.extent);
        // False only for a sphere mesh on a collider of another shape. Such a mesh ignores the
        // collider, so its centre is the object's position; a fitted one is shifted by the scaled
        // collider centre, as in the moved box: (1, 2, 3) + (0, 1, 0) = (1, 3, 3).
        const bool fitted = c.shape != MeshShape::Sphere || c.collider == Shape::Sphere;
        ExpectNear(Centre(list.opaque[0]),
                   glm::vec3(1, 2, 3) + (fitted ? c.center * c.scale : glm::vec3(0.0f)));
        if (c.shape == MeshShape::Capsule) {
            EXPECT_NEAR(list.opaque[0].capsuleHeight, c.capsuleHeight, 1e-4f);
        }
        // The next case expects exactly one draw, so this case's objects must be gone before it
        // starts.
        engine().Destroy(cam);
        engine().Destroy(o);
        engine().Destroy(body);
        Frame();
    }
}

TEST_F(SceneDrawListTest, PicturesFaceTheCameraAndHiddenThingsAreLeftOut) {
    RenderTestScene scene(engine());
    const SceneDrawList list = builtins::CollectScene(engine());
    ASSERT_TRUE(list.hasCamera);
    ASSERT_EQ(list.billboards.size(), 3u) << "two emojis and the splat";
    for (const auto& draw : list.billboards) {
        // The dot product of two unit vectors is 1 only when they point the same way. Normalizing
        // first takes the picture's own size out of the comparison.
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(draw.model[0])), list.cameraRight), 1.0f,
                    1e-5f);
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(draw.model[1])), list.cameraUp), 1.0f, 1e-5f);
    }
    // Compares the first and the last picture only; equal depths are accepted.
    EXPECT_GE(list.billboards[0].depth, list.billboards[2].depth) << "far to near";
    ASSERT_EQ(list.lines.size(), 1u);
    // Material returns a pointer that can be null, so this has to stop the test before the next
    // line dereferences it.
    ASSERT_NE(list.Material(list.lines[0].material), nullptr);
    EXPECT_EQ(*list.Material(list.lines[0].material), Look(*scene.line->material));

    // A reset web (both points at the shoot point), a hidden splat, a disabled camera.
    scene.line->SetPosition(1, scene.line->GetPosition(0));
    engine().Find("WebSplat")->SetActive(false);
    scene.camera->SetEnabled(false);
    // Without an enabled camera the two remaining pictures are still listed, so a reader of the
    // list has to look at hasCamera and not infer it from empty lists.
    const SceneDrawList hidden = builtins::CollectScene(engine());
    EXPECT_TRUE(hidden.lines.empty());
    EXPECT_EQ(hidden.billboards.size(), 2u);
    EXPECT_FALSE(hidden.hasCamera);
}

}  // namespace
