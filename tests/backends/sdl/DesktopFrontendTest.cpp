/*
 * Runs the engine against a real SDL and OpenGL frontend without a visible window, and checks the
 * pixels and input events that come back. The fixture opens the frontend, registers it as the
 * engine's render backend and connects a scripted pointer and the UI event system. Picture tests
 * go through Draw, which runs one engine frame and reads the image; input tests push synthetic
 * events and collect them with PumpEvents. Where no OpenGL context can be opened, the tests are
 * skipped.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/DesktopFrontend.h"
#include "backends/sdl/SyntheticMouse.h"
#include "builtins/Camera.h"
#include "builtins/FrameDraw.h"
#include "builtins/Renderers.h"
#include "builtins/ScriptedPointer.h"
#include "builtins/UiEventSystem.h"
#include "platform/RenderBackend.h"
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
        testing_support::PrepareOffscreenGl();
        platform::sdl::FrontendSettings settings;
        settings.offscreen = true;
        settings.hidden = true;
        // Without vsync the frames do not wait for a display, and without audio no sound device is
        // needed.
        settings.vsync = false;
        settings.audio = false;
        std::string error;
        frontend_ = platform::sdl::DesktopFrontend::Open(settings, pointer_, error);
        if (!frontend_) {
            // Skipping returns from SetUp, so a null frontend is never registered and the test
            // body does not run. TearDown still runs, and resetting an empty pointer there does
            // nothing.
            GTEST_SKIP() << "No OpenGL 3.3 context through SDL's offscreen (EGL) driver (" << error
                         << "); the picture tests need Mesa's EGL (libegl-mesa0, libgl1-mesa-dri)";
        }
        // The services get a plain pointer; frontend_ keeps the ownership.
        engine().services().Set<platform::RenderBackend>(frontend_.get());
        engine().services().Set<builtins::UiEventSystem>(&ui_);
        engine().AddFrameListener(&pointer_);
        engine().AddFrameListener(&ui_);
    }
    void TearDown() override {
        // The base class is torn down first, while the frontend that its services point to still
        // exists. Only then is the frontend destroyed.
        EngineFixture::TearDown();
        frontend_.reset();
    }

    // Runs one engine frame, renders it and reads the image back. The size is taken from the
    // viewport after drawing, so it matches the pixels even when a test has just resized the
    // window.
    Picture Draw() {
        Frame();
        frontend_->FrameDone();
        builtins::RenderFrame(engine(), *frontend_);
        Picture p;
        p.width = frontend_->ViewportWidth();
        p.height = frontend_->ViewportHeight();
        p.rgb = frontend_->ReadPixels();
        return p;
    }

    builtins::ScriptedPointer pointer_;
    // Declared after pointer_ because it is built from it, and members are initialised in the
    // order of their declaration.
    builtins::UiEventSystem ui_{pointer_};
    std::unique_ptr<platform::sdl::DesktopFrontend> frontend_;
};

TEST_F(DesktopFrontendTest, RenderTestSceneShowsBothSkinsAndTheWebLine) {
    RenderTestScene scene(engine());
    const Picture picture = Draw();
    ASSERT_EQ(picture.width, 540);
    // Size of the window as long as a test does not change it.
    ASSERT_EQ(picture.height, 960);
    frontend_->SaveScreenshot(std::string(WEBGRAB_BINARY_DIR) + "/render-test.png");

    // The three limits are lower bounds, not exact counts, so small differences in edges and
    // shading between drivers do not matter.
    EXPECT_GT(testing_support::DistinctColors(picture), 200) << "the picture is nearly blank";
    EXPECT_GT(testing_support::CountHue(picture, RenderTestScene::kSkinRed), 2000);
    EXPECT_GT(testing_support::CountHue(picture, RenderTestScene::kSkinBlue), 2000);
    EXPECT_GT(testing_support::ShareAlongLine(picture, *scene.camera, *scene.line,
                                              RenderTestScene::kWebColor),
              0.8);
}

TEST_F(DesktopFrontendTest, CopiesOfOneMeshInOneMaterialAreOneDrawEachInItsPlace) {
    engine::GameObject& cam = engine().CreateObject("Main Camera");
    cam.transform().localPosition = {0.0f, 0.0f, -10.0f};
    const auto camera = cam.AddComponent<builtins::Camera>().GetRef<builtins::Camera>();
    const auto green = RenderTestScene::MakeMaterial("Materials/Green", {0.2f, 0.8f, 0.25f});
    const auto violet = RenderTestScene::MakeMaterial("Materials/Violet", {0.6f, 0.2f, 0.8f});
    // Five green boxes in a row, of two sizes, and one violet box between two of them.
    std::vector<glm::vec3> greens;
    // The boxes stand at x = -3, -1.5, 0, 1.5 and 3, with the scales 0.6 and 0.9 in turn, so
    // copies differ in both place and size.
    for (int i = 0; i < 5; ++i) {
        engine::GameObject& box = engine().CreateObject("Green" + std::to_string(i));
        box.transform().localPosition = {-3.0f + 1.5f * static_cast<float>(i), 1.0f, 0.0f};
        box.transform().localScale = glm::vec3(i % 2 == 0 ? 0.6f : 0.9f);
        auto& mesh = box.AddComponent<builtins::MeshRenderer>();
        mesh.mesh = "box";
        mesh.material = green;
        greens.push_back(box.transform().localPosition);
    }
    engine::GameObject& odd = engine().CreateObject("Violet");
    odd.transform().localPosition = {0.0f, -1.5f, 0.0f};
    auto& oddMesh = odd.AddComponent<builtins::MeshRenderer>();
    oddMesh.mesh = "box";
    oddMesh.material = violet;

    const Picture picture = Draw();
    // Six boxes in two materials have to make two draw calls; a different position or scale must
    // not split the five green ones.
    EXPECT_EQ(frontend_->drawCalls(), 2);
    for (const glm::vec3& at : greens) {
        // Screen points and picture rows both count y from the bottom, so the point can be used as
        // a pixel position without turning it over. If the copies all landed in one place, the
        // other points would miss.
        const glm::vec3 s = camera->WorldToScreenPoint(at);
        EXPECT_TRUE(testing_support::SameHue(
            picture.At(static_cast<int>(s.x), static_cast<int>(s.y)), {0.2f, 0.8f, 0.25f}))
            << "no green box at " << at.x;
    }
    const glm::vec3 s = camera->WorldToScreenPoint(odd.transform().localPosition);
    EXPECT_TRUE(testing_support::SameHue(picture.At(static_cast<int>(s.x), static_cast<int>(s.y)),
                                         {0.6f, 0.2f, 0.8f}));
    // Between the boxes is the background.
    const glm::vec3 gap = camera->WorldToScreenPoint({-2.25f, 1.0f, 0.0f});
    EXPECT_FALSE(testing_support::SameHue(
        picture.At(static_cast<int>(gap.x), static_cast<int>(gap.y)), {0.2f, 0.8f, 0.25f}));
}

TEST_F(DesktopFrontendTest, AfterAResizeThePictureAndTheCameraRaysAgree) {
    RenderTestScene scene(engine());
    struct Case {
        int width;
        int height;
    };
    // A wide window, a narrow one and then the starting size again, so both a changed shape and
    // the way back are covered.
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
            // The head is taken by its position as the second child, so this depends on the order
            // in which the scene builds each character.
            const glm::vec3 head = b.body->transform().children()[1]->position();
            const glm::vec3 at = scene.camera->WorldToScreenPoint(head);
            // Checked with an assertion because the pixel is read right afterwards and has to lie
            // within the picture.
            ASSERT_TRUE(picture.Inside(static_cast<int>(at.x), static_cast<int>(at.y)));
            EXPECT_TRUE(testing_support::SameHue(
                picture.At(static_cast<int>(at.x), static_cast<int>(at.y)), b.skin));
            const builtins::Camera::Ray ray = scene.camera->ScreenPointToRay({at.x, at.y});
            const glm::vec3 toHead = head - ray.origin;
            // Distance of the head from the ray: the part of toHead along the ray is subtracted,
            // and the length of the rest is the miss. This holds only for a direction of length 1.
            const float miss =
                glm::length(toHead - ray.direction * glm::dot(toHead, ray.direction));
            EXPECT_LT(miss, 0.05f);
        }
    }
}

TEST_F(DesktopFrontendTest, AFullScreenAdTakesThePointerAndReportsItsCloseButton) {
    platform::sdl::SyntheticMouse mouse(frontend_->windowId());
    // Runs one whole frame in the order an input needs: events are pumped before the engine frame,
    // so a press pushed just before the call is seen by the game in that same frame. The pumped
    // events are returned for the checks.
    auto frame = [&] {
        const platform::sdl::DesktopFrontend::Events events = frontend_->PumpEvents();
        Frame();
        frontend_->FrameDone();
        builtins::RenderFrame(engine(), *frontend_);
        return events;
    };
    const glm::vec2 game(0.3f * static_cast<float>(frontend_->ViewportWidth()),
                         0.5f * static_cast<float>(frontend_->ViewportHeight()));
    // A press held on the game when the ad comes up is lifted.
    ASSERT_TRUE(mouse.Press(game));
    frame();
    ASSERT_TRUE(pointer_.Primary().held);
    platform::sdl::AdScreen ads;
    ads.fullScreen = platform::sdl::FullScreenAdContent{"Interstitial", "NetA", 4.0, true};
    frontend_->SetAdScreen(ads);
    frame();
    // The mouse button has not been released yet, so it is the ad that ended the hold. The release
    // that follows only brings the mouse back to its resting state.
    EXPECT_FALSE(pointer_.Primary().held);
    ASSERT_TRUE(mouse.Release(game));
    frame();

    // Presses on the game under the ad reach nothing; the close button is reported.
    ASSERT_TRUE(frontend_->adLayout().closeButton);
    const platform::sdl::ScreenBox close = *frontend_->adLayout().closeButton;
    const glm::vec2 centre = 0.5f * (close.min + close.max);
    // The layout counts y from the top and the mouse counts it from the bottom, so y is turned
    // over: in a window 960 high, a centre 40 below the top is clicked at 920.
    const glm::vec2 closeAt(centre.x, static_cast<float>(frontend_->ViewportHeight()) - centre.y);
    struct Case {
        const char* name;
        glm::vec2 at;
        bool closes;
    };
    const Case cases[] = {{"on the game", game, false}, {"on the close button", closeAt, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mouse.Press(c.at));
        const auto pressed = frame();
        EXPECT_EQ(pressed.adClosePressed, c.closes);
        // Checked for both places: a press on the close button is reported as an event but, like
        // one beside it, never reaches the game's pointer.
        EXPECT_FALSE(pointer_.Primary().held);
        EXPECT_FALSE(pointer_.Primary().pressedThisFrame);
        ASSERT_TRUE(mouse.Release(c.at));
        // The frame with the release must not report the button again, so one click closes one ad.
        EXPECT_FALSE(frame().adClosePressed);
    }
    // Gone, the ad gives the pointer back to the game.
    frontend_->SetAdScreen({});
    frame();
    ASSERT_TRUE(mouse.Press(game));
    frame();
    EXPECT_TRUE(pointer_.Primary().held);
    ASSERT_TRUE(mouse.Release(game));
    frame();
}

TEST_F(DesktopFrontendTest, AKeyIsReportedOncePerPress) {
    using platform::CharacterKey;
    using Keys = std::vector<platform::Key>;
    // Keys are read straight from PumpEvents, so no engine frame is needed here.
    ASSERT_TRUE(platform::sdl::PushLetterKey(frontend_->windowId(), 't'));
    EXPECT_EQ(frontend_->PumpEvents().keys, Keys{CharacterKey('t')});
    // A key held down repeats; that is still the one press.
    ASSERT_TRUE(platform::sdl::PushLetterKey(frontend_->windowId(), 't', true));
    ASSERT_TRUE(platform::sdl::PushLetterKey(frontend_->windowId(), 'r'));
    ASSERT_TRUE(platform::sdl::PushLetterKey(frontend_->windowId(), 'u'));
    EXPECT_EQ(frontend_->PumpEvents().keys, (Keys{CharacterKey('r'), CharacterKey('u')}));
    // Each call hands out its keys once, so with nothing new pushed the list is empty.
    EXPECT_TRUE(frontend_->PumpEvents().keys.empty());
}

TEST_F(DesktopFrontendTest, APanelsListShowsItsRowsInsideItsBoxOnly) {
    // A panel as a tool hands it over: a dark box, and over it more rows than fit.
    const glm::vec3 green(0.1f, 0.9f, 0.2f);
    // The frame is filled by hand and given directly to Render, so no scene or engine frame takes
    // part in the picture.
    platform::DrawFrame frame;
    platform::UiItem panel;
    panel.kind = platform::UiItem::Kind::Box;
    // The box is 360 wide and 120 high. Ten rows of 30 pixel text need far more height than that,
    // so some rows must be cut off.
    panel.box = {{40.0f, 100.0f}, {400.0f, 220.0f}};
    panel.color = {0.0f, 0.0f, 0.0f, 1.0f};
    platform::UiItem list;
    list.kind = platform::UiItem::Kind::List;
    list.box = panel.box;
    list.color = glm::vec4(green, 1.0f);
    list.textPixels = 30.0f;
    list.padding = 6.0f;
    list.rows.assign(10, "WWWWWWWW");
    // Items are drawn in this order, so the list has to follow the panel or the opaque box would
    // hide it.
    frame.ui = {panel, list};
    frontend_->Render(frame);
    Picture p;
    p.width = frontend_->ViewportWidth();
    p.height = frontend_->ViewportHeight();
    p.rgb = frontend_->ReadPixels();
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Rows of the picture go up from the bottom; the box is from the top left.
            const float top = static_cast<float>(p.height - 1 - y);
            const bool in = static_cast<float>(x) >= panel.box.min.x &&
                            static_cast<float>(x) < panel.box.max.x && top >= panel.box.min.y &&
                            top < panel.box.max.y;
            if (testing_support::SameHue(p.At(x, y), green)) {
                // The condition picks which of the two counters is increased, so each green pixel
                // is counted exactly once.
                ++(in ? inside : outside);
            }
        }
    }
    EXPECT_GT(inside, 1000) << "the rows that fit are drawn";
    EXPECT_EQ(outside, 0) << "the rows that do not fit are cut off at the box";
}

TEST_F(DesktopFrontendTest, AFullScreenAdIsDrawnOverTheWholeGame) {
    RenderTestScene scene(engine());
    const Picture before = Draw();
    // Makes sure that the character is visible without the ad; otherwise finding no skin colour at
    // the end would prove nothing.
    ASSERT_GT(testing_support::CountHue(before, RenderTestScene::kSkinRed), 2000);
    platform::sdl::AdScreen ads;
    ads.fullScreen = platform::sdl::FullScreenAdContent{"Rewarded", "NetA", 4.0, true};
    frontend_->SetAdScreen(ads);
    Draw();
    const Picture covered = Draw();
    // The layout is worked out again for the picture's size, so the expected backdrop colour comes
    // from the overlay's own rules and is not repeated here.
    const platform::sdl::AdOverlayLayout layout =
        platform::sdl::LayOutAds(ads, glm::vec2(covered.width, covered.height));
    ASSERT_FALSE(layout.items.empty());
    const glm::vec3 backdrop(layout.items.front().color);
    // Every corner of the picture (outside the panel and the close button) is the backdrop.
    for (const glm::ivec2 at :
         {glm::ivec2(2, 2), glm::ivec2(covered.width - 3, 2), glm::ivec2(2, covered.height - 3)}) {
        const glm::vec3 pixel = covered.At(at.x, at.y);
        // The tolerance leaves room for 8-bit colour, where one step is about 0.004.
        EXPECT_LT(glm::length(pixel - backdrop), 0.02f) << at.x << "," << at.y;
    }
    // Nothing of the scene shows through.
    EXPECT_EQ(testing_support::CountHue(covered, RenderTestScene::kSkinRed), 0);
    EXPECT_EQ(testing_support::CountHue(covered, RenderTestScene::kSkinBlue), 0);
    frontend_->SaveScreenshot(std::string(WEBGRAB_BINARY_DIR) + "/ad-overlay-test.png");
}

}  // namespace
