/*
 * Builds small engine scenes, calls RenderList::Collect and inspects the draws it returns. Opaque
 * meshes, camera-facing pictures and lines come back in separate lists, together with the camera's
 * axes. The tests cover which objects are drawn and in what material, how collider size and object
 * scale become a model matrix, and what is left out when disabled or hidden. A collected list does
 * not follow later scene changes, so each test collects again after altering the scene.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "backends/sdl/RenderList.h"
#include "support/EngineFixture.h"
#include "support/RenderTestScene.h"

namespace {

using platform::sdl::MeshShape;
using platform::sdl::RenderList;
using testing_support::RenderTestScene;

class RenderListTest : public testing_support::EngineFixture {
  protected:
    /// The world size of a draw's unit mesh along its three axes.
    static glm::vec3 Extent(const platform::sdl::MeshDraw& draw) {
        // The first three columns of the model matrix are the mesh's axes in the world. Their
        // lengths give the size whatever the rotation, though a mirrored axis would look the same.
        return {glm::length(glm::vec3(draw.model[0])), glm::length(glm::vec3(draw.model[1])),
                glm::length(glm::vec3(draw.model[2]))};
    }
    static glm::vec3 Centre(const platform::sdl::MeshDraw& draw) {
        // The fourth column holds the translation, which is where the unit mesh's origin lands.
        return glm::vec3(draw.model[3]);
    }

    static void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
        EXPECT_NEAR(a.x, b.x, 1e-4f);
        EXPECT_NEAR(a.y, b.y, 1e-4f);
        EXPECT_NEAR(a.z, b.z, 1e-4f);
    }
};

TEST_F(RenderListTest, EveryBoneIsDrawnOnceInTheBodysMaterialWithItsColliderShape) {
    RenderTestScene scene(engine());
    engine::GameObject& red = *scene.redCharacter;
    auto skinned = red.GetComponent<builtins::SkinnedMeshRenderer>();
    // A part that also has a mesh of its own is still drawn once, in the body's material.
    engine::GameObject& head = red.transform().children()[1]->gameObject();
    // The head is already one of the body's bones, so drawing it through this renderer as well
    // would raise the opaque total from 17 to 18.
    head.AddComponent<builtins::MeshRenderer>().mesh = "sphere";

    RenderList list = RenderList::Collect(engine());
    int dressed = 0;
    for (const auto& draw : list.opaque) {
        dressed += draw.material == skinned->material ? 1 : 0;
    }
    EXPECT_EQ(dressed, 6);
    EXPECT_EQ(list.opaque.size(), 4u + 6u + 6u + 1u) << "scenery, two bodies and the hand";

    // Re-dressing the body changes every part; a disabled body or hidden part is not drawn.
    auto skin = RenderTestScene::MakeMaterial("Skins/Skin1", RenderTestScene::kSkinBlue);
    // Only the renderer's material is replaced; the parts are not touched, yet the next collect
    // gives each visible one the new material.
    skinned->material = skin;
    red.transform().children()[2]->gameObject().SetActive(false);
    list = RenderList::Collect(engine());
    dressed = 0;
    for (const auto& draw : list.opaque) {
        dressed += draw.material == skin ? 1 : 0;
    }
    // Six parts less the one just deactivated.
    EXPECT_EQ(dressed, 5);
    skinned->SetEnabled(false);
    // What remains is the scenery, the other body's six parts, the hand and the head's own sphere.
    // The other parts of the disabled body have no draw of their own.
    EXPECT_EQ(RenderList::Collect(engine()).opaque.size(), 4u + 6u + 1u + 1u)
        << "the head's own mesh shows again once the body no longer draws it";
}

TEST_F(RenderListTest, ShapesTakeTheirCollidersSizeAndTheObjectsScale) {
    using Shape = builtins::Collider::Shape;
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
        // The expected lengths of the model's axes. For the sphere the largest scale counts on all
        // three: 2 * 0.35 * 2 = 1.4, so it stays round under the uneven scale (1, 2, 1).
        glm::vec3 extent;
        // Height measured in diameters: 0.9 / (2 * 0.15) = 3. The capsule's length is carried
        // here, while its matrix scales all axes by the diameter, 0.3, so the rounded ends are not
        // stretched.
        float capsuleHeight;
    };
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
        // As a bone, the object gets its shape from its collider alone; otherwise its own renderer
        // names the mesh. Either way one draw is expected, since the body object has no mesh
        // itself.
        if (c.mesh.empty()) {
            body.AddComponent<builtins::SkinnedMeshRenderer>().bones.push_back(o.GetRef());
        } else {
            o.AddComponent<builtins::MeshRenderer>().mesh = c.mesh;
        }
        const RenderList list = RenderList::Collect(engine());
        ASSERT_EQ(list.opaque.size(), 1u);
        EXPECT_EQ(list.opaque[0].shape, c.shape);
        ExpectNear(Extent(list.opaque[0]), c.extent);
        // False only for the sphere mesh on a box collider, which ignores the collider and is
        // placed at the object's own position.
        const bool fitted = c.shape != MeshShape::Sphere || c.collider == Shape::Sphere;
        ExpectNear(Centre(list.opaque[0]),
                   glm::vec3(1, 2, 3) + (fitted ? c.center * c.scale : glm::vec3(0.0f)));
        if (c.shape == MeshShape::Capsule) {
            EXPECT_NEAR(list.opaque[0].capsuleHeight, c.capsuleHeight, 1e-4f);
        }
        engine().Destroy(cam);
        engine().Destroy(o);
        engine().Destroy(body);
        // Runs a frame after the destroys and before the next case, which expects exactly one
        // opaque draw and would fail if these objects were still collected.
        Frame();
    }
}

TEST_F(RenderListTest, PicturesFaceTheCameraAndHiddenThingsAreLeftOut) {
    RenderTestScene scene(engine());
    const RenderList list = RenderList::Collect(engine());
    ASSERT_TRUE(list.hasCamera);
    ASSERT_EQ(list.billboards.size(), 3u) << "two emojis and the splat";
    for (const auto& draw : list.billboards) {
        // The columns are normalised first because they also carry the picture's size. A dot
        // product of 1 between unit vectors means they point the same way, so a mirrored picture
        // would fail with -1.
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(draw.model[0])), list.cameraRight), 1.0f,
                    1e-5f);
        EXPECT_NEAR(glm::dot(glm::normalize(glm::vec3(draw.model[1])), list.cameraUp), 1.0f, 1e-5f);
    }
    // Only the first and last of the three depths are compared; the middle one is not checked.
    EXPECT_GE(list.billboards[0].depth, list.billboards[2].depth) << "far to near";
    ASSERT_EQ(list.lines.size(), 1u);
    EXPECT_EQ(list.lines[0].material, scene.line->material);

    // A reset web (both points at the shoot point), a hidden splat, a disabled camera.
    scene.line->SetPosition(1, scene.line->GetPosition(0));
    engine().Find("WebSplat")->SetActive(false);
    scene.camera->SetEnabled(false);
    // One change is made for each kind of result: the line now has no length, one of the three
    // pictures is inactive, and no enabled camera is left. The two emojis are still collected
    // without a camera.
    const RenderList hidden = RenderList::Collect(engine());
    EXPECT_TRUE(hidden.lines.empty());
    EXPECT_EQ(hidden.billboards.size(), 2u);
    EXPECT_FALSE(hidden.hasCamera);
}

}  // namespace
