/*
 * Renders a test scene through the desktop frontend in a hidden, offscreen OpenGL context and
 * judges the pixels read back. The fixture opens the frontend, hands it to the engine as the
 * render backend and connects a scripted pointer and the UI event system. Draw() runs one engine
 * frame, renders it and returns the picture, which the tests compare with the scene's known
 * colours and with the camera's own projection.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "builtins/ScriptedPointer.h"
#include "builtins/UiEventSystem.h"
#include "platform/sdl/DesktopFrontend.h"
#include "support/EngineFixture.h"
#include "support/GlTestEnvironment.h"
#include "support/PictureChecks.h"
#include "support/RenderTestScene.h"

namespace {

using testing_support::Picture;
using testing_support::RenderTestScene;

class DesktopFrontendTest : public testing_support::EngineFixture {
  protected:
    void SetUp() override {
        // Comes before Open(), which needs the offscreen GL setup to be in place.
        testing_support::PrepareOffscreenGl();
        platform::sdl::FrontendSettings settings;
        settings.offscreen = true;
        settings.hidden = true;
        settings.vsync = false;
        settings.audio = false;
        std::string error;
        frontend_ = platform::sdl::DesktopFrontend::Open(settings, pointer_, error);
        // A machine without a usable GL context skips these tests instead of failing them.
        if (!frontend_) {
            GTEST_SKIP() << "No OpenGL 3.3 context through SDL's offscreen (EGL) driver (" << error
                         << "); the picture tests need Mesa's EGL (libegl-mesa0, libgl1-mesa-dri)";
        }
        engine().services().Set<platform::RenderBackend>(frontend_.get());
        engine().services().Set<builtins::UiEventSystem>(&ui_);
        engine().AddFrameListener(&pointer_);
        engine().AddFrameListener(&ui_);
    }
    void TearDown() override {
        // The engine was given a plain pointer to the frontend, so the fixture is torn down while
        // the frontend still exists. After a skipped SetUp the pointer is null and the reset does
        // nothing.
        EngineFixture::TearDown();
        frontend_.reset();
    }

    Picture Draw() {
        Frame();
        frontend_->FrameDone();
        frontend_->Render(engine());
        Picture p;
        p.width = frontend_->ViewportWidth();
        p.height = frontend_->ViewportHeight();
        p.rgb = frontend_->ReadPixels();
        return p;
    }

    // Must come before ui_, which is constructed with a reference to it.
    builtins::ScriptedPointer pointer_;
    builtins::UiEventSystem ui_{pointer_};
    std::unique_ptr<platform::sdl::DesktopFrontend> frontend_;
};

TEST_F(DesktopFrontendTest, RenderTestSceneShowsBothSkinsAndTheWebLine) {
    RenderTestScene scene(engine());
    const Picture picture = Draw();
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);
    frontend_->SaveScreenshot(std::string(WEBGRAB_BINARY_DIR) + "/render-test.png");

    // A blank or flat picture would have very few colours, so this catches a render that drew next
    // to nothing.
    EXPECT_GT(testing_support::DistinctColors(picture), 200) << "the picture is nearly blank";
    EXPECT_GT(testing_support::CountHue(picture, RenderTestScene::kSkinRed), 2000);
    EXPECT_GT(testing_support::CountHue(picture, RenderTestScene::kSkinBlue), 2000);
    // Not all of the line has to show its colour: a share above 0.8 is enough.
    EXPECT_GT(testing_support::ShareAlongLine(picture, *scene.camera, *scene.line,
                                              RenderTestScene::kWebColor),
              0.8);
}

TEST_F(DesktopFrontendTest, AfterAResizeThePictureAndTheCameraRaysAgree) {
    RenderTestScene scene(engine());
    struct Case {
        int width;
        int height;
    };
    // A wide size, a tall one, then a return to the 540 by 960 that the first test expects on
    // opening.
    const Case sizes[] = {{800, 500}, {300, 900}, {540, 960}};
    for (const Case& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        frontend_->SetWindowSize(size.width, size.height);
        const Picture picture = Draw();
        ASSERT_EQ(picture.width, size.width);
        ASSERT_EQ(picture.height, size.height);
        // Where the camera says each head is, the picture shows its skin; and the ray back
        // through that pixel passes through the head.
        const struct {
            engine::GameObject* body;
            glm::vec3 skin;
        } bodies[] = {{scene.redCharacter.Get(), RenderTestScene::kSkinRed},
                      {scene.blueCharacter.Get(), RenderTestScene::kSkinBlue}};
        for (const auto& b : bodies) {
            // The head is the second child of the character's body, so this index depends on how
            // the test scene builds it.
            const glm::vec3 head = b.body->transform().children()[1]->position();
            const glm::vec3 at = scene.camera->WorldToScreenPoint(head);
            // Must hold before the picture is read at this point.
            ASSERT_TRUE(picture.Inside(static_cast<int>(at.x), static_cast<int>(at.y)));
            EXPECT_TRUE(testing_support::SameHue(
                picture.At(static_cast<int>(at.x), static_cast<int>(at.y)), b.skin));
            const builtins::Camera::Ray ray = scene.camera->ScreenPointToRay({at.x, at.y});
            const glm::vec3 toHead = head - ray.origin;
            // Distance from the head to the ray, found by taking away the part of toHead that lies
            // along the ray; this relies on a direction of length 1. With toHead (0.03, 0, 5) and
            // direction (0, 0, 1) the dot product is 5, the remainder (0.03, 0, 0) and the miss
            // 0.03, which passes.
            const float miss =
                glm::length(toHead - ray.direction * glm::dot(toHead, ray.direction));
            EXPECT_LT(miss, 0.05f);
        }
    }
}

}  // namespace
