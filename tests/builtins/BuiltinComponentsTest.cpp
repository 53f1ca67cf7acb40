/*
 * Checks single built-in components without a window: the camera's two projections against each
 * other, the pointer's frame by frame state, a line's own material, a button's click and the
 * record of played sounds. The component tests create their objects in a bare engine from the
 * shared fixture, while the pointer test needs no engine and latches each frame by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "builtins/AudioSource.h"
#include "builtins/BuiltinTypes.h"
#include "builtins/Camera.h"
#include "builtins/Renderers.h"
#include "builtins/ScriptedPointer.h"
#include "builtins/Ui.h"
#include "support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

class BuiltinComponentsTest : public EngineFixture {
  protected:
    // GoogleTest builds the fixture anew for each test, so each engine gets its types registered
    // before the test adds a component.
    BuiltinComponentsTest() { builtins::RegisterTypes(engine().types()); }
};

TEST_F(BuiltinComponentsTest, CameraRayThroughAScreenPointMeetsWhatProjectsThere) {
    engine::GameObject& o = engine().CreateObject("cam");
    o.transform().localPosition = {0.0f, 2.0f, -10.0f};
    o.transform().localRotation = glm::angleAxis(glm::radians(10.0f), glm::vec3(1, 0, 0));
    builtins::Camera& cam = o.AddComponent<builtins::Camera>();

    // Half of 720 by 1280, the middle of the screen, where the ray must run along the camera's
    // forward axis whatever its tilt.
    const builtins::Camera::Ray centre = cam.ScreenPointToRay({360.0f, 640.0f});
    // For two unit vectors a dot product of 1 means the same direction; opposite ones would give
    // -1.
    EXPECT_NEAR(glm::dot(centre.direction, o.transform().forward()), 1.0f, 1e-5f);

    const glm::vec3 points[] = {{1.5f, 0.5f, 3.0f}, {-2.0f, 4.0f, 0.0f}, {0.3f, -1.0f, 12.0f}};
    for (const glm::vec3& p : points) {
        const glm::vec3 screen = cam.WorldToScreenPoint(p);
        // Only x and y go back in, so the depth is lost and the ray can be compared by direction
        // but not by distance.
        const builtins::Camera::Ray ray = cam.ScreenPointToRay({screen.x, screen.y});
        const glm::vec3 toPoint = glm::normalize(p - ray.origin);
        EXPECT_NEAR(glm::dot(toPoint, ray.direction), 1.0f, 1e-5f);
    }
}

TEST(ScriptedPointerTest, PressAndReleaseLastExactlyOneFrameEach) {
    builtins::ScriptedPointer pointer;
    pointer.Press({10.0f, 20.0f});
    // Press only notes the request; Latch turns it into the state of a frame. Each Latch here
    // stands for one frame.
    pointer.Latch();
    EXPECT_TRUE(pointer.Primary().pressedThisFrame);
    EXPECT_TRUE(pointer.Primary().held);
    pointer.MoveTo({30.0f, 20.0f});
    pointer.Latch();
    EXPECT_FALSE(pointer.Primary().pressedThisFrame);
    EXPECT_TRUE(pointer.Primary().held);
    EXPECT_EQ(pointer.Primary().position, glm::vec2(30.0f, 20.0f));
    pointer.Release();
    pointer.Latch();
    // In the release frame the pointer already counts as not held, so code that waits for the end
    // of a press has to look at releasedThisFrame.
    EXPECT_TRUE(pointer.Primary().releasedThisFrame);
    EXPECT_FALSE(pointer.Primary().held);
    pointer.Latch();
    EXPECT_FALSE(pointer.Primary().releasedThisFrame);
}

TEST_F(BuiltinComponentsTest, LineMaterialInstanceIsItsOwnAndButtonsHonourInteractable) {
    auto shared = std::make_shared<engine::Material>("Web");
    engine::GameObject& o = engine().CreateObject("line");
    auto& a = o.AddComponent<builtins::LineRenderer>();
    auto& b = o.AddComponent<builtins::LineRenderer>();
    a.material = shared;
    b.material = shared;
    // The first request gives the line a material of its own, so the offset must not show in the
    // shared one that the other line uses.
    a.GetMaterialInstance()->mainTextureOffset = {0.5f, 0.0f};
    EXPECT_EQ(shared->mainTextureOffset, glm::vec2(0.0f));
    // The instance has taken the place of the line's material, and asking again returns that same
    // one and not a further copy.
    EXPECT_EQ(a.GetMaterialInstance(), a.material);

    auto& button = o.AddComponent<builtins::Button>();
    int clicks = 0;
    button.onClick.AddListener(engine::Delegate<void()>::Lambda([&] { ++clicks; }));
    button.Click();
    button.interactable = false;
    button.Click();
    // The first click counts and the one made while interactable is false does not, which leaves
    // 1.
    EXPECT_EQ(clicks, 1);
}

TEST_F(BuiltinComponentsTest, AudioRecordKeepsTheLatestPlaysInOrderAndStaysBounded) {
    builtins::AudioSource& source =
        engine().CreateObject("audio").AddComponent<builtins::AudioSource>();
    const std::vector<std::shared_ptr<const engine::AudioClip>> clips{
        std::make_shared<engine::AudioClip>("Audio/Web0"),
        std::make_shared<engine::AudioClip>("Audio/Grunt1"),
        std::make_shared<engine::AudioClip>("Audio/Scream0")};
    // A long session's worth of plays, with a clip of none among them that plays nothing.
    constexpr int kPlays = 10000;
    for (int i = 0; i < kPlays; ++i) {
        source.PlayOneShot(clips[static_cast<std::size_t>(i) % clips.size()]);
        // Put in halfway through; the count below must stay at 10000, so a null clip isn't counted
        // as a play.
        if (i == kPlays / 2) {
            source.PlayOneShot(nullptr);
        }
    }
    EXPECT_EQ(source.playCount(), static_cast<std::uint64_t>(kPlays));
    ASSERT_EQ(source.played().size(), builtins::AudioSource::kRecordedPlays);
    for (std::size_t k = 0; k < source.played().size(); ++k) {
        // The record holds the newest plays with the oldest of them first, so entry k is play
        // kPlays - kRecordedPlays + k. The last entry is play 9999, and 9999 % 3 is 0, which makes
        // it "Audio/Web0".
        const std::size_t play = kPlays - builtins::AudioSource::kRecordedPlays + k;
        EXPECT_EQ(source.played()[k], clips[play % clips.size()]->path()) << "entry " << k;
    }
}

}  // namespace
