#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "GameplaySceneFixture.h"
#include "builtins/DragJoint.h"

namespace gameplay_test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

/// A finger path on the drag plane: the offset from where the grab began, t seconds into it.
struct DragPath {
    const char* name;
    float seconds;
    glm::vec3 (*offset)(float t);
    /// Frames per physics step: 1, or 50/60 as the game runs (some frames then have no step,
    /// and the error beats at 10 Hz however well the joint follows).
    bool oneStepPerFrame;
    /// Largest mean error and largest mean change of the error per frame while moving, metres.
    float meanBound;
    float jitterBound;
};

void PrintTo(const DragPath& p, std::ostream* os) {
    *os << p.name;
}

/// Up and across at an even 2.3 m/s.
glm::vec3 Straight(float t) {
    return glm::vec3(-1.6f, 1.6f, 0.0f) * std::min(t, 1.0f);
}

/// Two turns of a 0.9 m circle in 1.5 s each (3.8 m/s), from its lowest point.
glm::vec3 Circle(float t) {
    const float a = 2.0f * kPi * t / 1.5f;
    return {0.9f * std::sin(a), 0.9f - 0.9f * std::cos(a), 0.0f};
}

/// A lift, a short rest, then 2.3 m up and aside in a tenth of a second.
glm::vec3 Flick(float t) {
    const glm::vec3 lifted{0.0f, 1.0f, 0.0f};
    if (t < 0.5f) {
        return lifted * (t / 0.5f);
    }
    const float f = std::clamp((t - 0.8f) / 0.1f, 0.0f, 1.0f);
    return lifted + glm::vec3(2.2f, 0.8f, 0.0f) * f;
}

/// How closely the caught point follows the finger.
struct Lag {
    // While the finger moves: distance between the drag target and the caught point, and how
    // much that distance changes from frame to frame (a steady trail along a curve changes
    // its direction, not its length; a shake changes its length).
    float mean = 0.0f;
    float worst = 0.0f;
    float jitter = 0.0f;
    // While the finger then holds still for two seconds: the error at the end, the largest
    // error in the last half second and in the half second before it, and the caught point's
    // motion per frame over the last half second.
    float settled = 0.0f;
    float lastHalfPeak = 0.0f;
    float earlierHalfPeak = 0.0f;
    float stillMotion = 0.0f;
};

class DragFeelTest : public GameplaySceneFixture, public ::testing::WithParamInterface<DragPath> {
  protected:
    builtins::DragJoint& Joint() { return *player_->joint; }
    glm::vec3 Error() { return Joint().transform().position() - Joint().CaughtPoint(); }

    /// Grabs the only character of the first level by its torso, moves the finger along `path`
    /// and holds it still at the end; the hand still holds the character afterwards.
    Lag Measure(const DragPath& path) {
        const double frame = path.oneStepPerFrame ? engine().fixedDeltaTime() : kFrame;
        const int holdFrames = static_cast<int>(std::lround(2.0 / frame));
        const int halfSecond = holdFrames / 4;
        Lag lag;
        const auto c = Characters().at(0);
        if (!PressOn(*c)) {
            ADD_FAILURE() << "the hand caught nothing";
            return lag;
        }
        const glm::vec3 start = Joint().transform().position();
        const int moving = static_cast<int>(std::lround(path.seconds / frame));
        float previousError = glm::length(Error());
        for (int i = 1; i <= moving; ++i) {
            pointer().MoveTo(ScreenOf(start + path.offset(static_cast<float>(i * frame))));
            Frame(frame);
            const float error = glm::length(Error());
            lag.mean += error;
            lag.worst = std::max(lag.worst, error);
            lag.jitter += std::abs(error - previousError);
            previousError = error;
        }
        lag.mean /= static_cast<float>(moving);
        lag.jitter /= static_cast<float>(moving);

        glm::vec3 previousCaught = Joint().CaughtPoint();
        for (int i = 1; i <= holdFrames; ++i) {
            Frame(frame);
            const float error = glm::length(Error());
            const glm::vec3 caught = Joint().CaughtPoint();
            if (i > holdFrames - halfSecond) {
                lag.lastHalfPeak = std::max(lag.lastHalfPeak, error);
                lag.stillMotion +=
                    glm::length(caught - previousCaught) / static_cast<float>(halfSecond);
            } else if (i > holdFrames - 2 * halfSecond) {
                lag.earlierHalfPeak = std::max(lag.earlierHalfPeak, error);
            }
            previousCaught = caught;
            lag.settled = error;
        }
        std::printf(
            "[ drag %-13s] moving: mean %.1f cm, worst %.1f cm, jitter %.2f mm/frame; held still: "
            "error %.2f cm (peaks %.2f then %.2f cm), motion %.3f mm/frame\n",
            path.name, 100.0f * lag.mean, 100.0f * lag.worst, 1000.0f * lag.jitter,
            100.0f * lag.settled, 100.0f * lag.earlierHalfPeak, 100.0f * lag.lastHalfPeak,
            1000.0f * lag.stillMotion);
        return lag;
    }
};

TEST_P(DragFeelTest, CaughtPointFollowsTheFingerClosely) {
    ASSERT_TRUE(Boot());
    ASSERT_EQ(Characters().size(), 1u);
    const Lag lag = Measure(GetParam());
    ASSERT_TRUE(player_->isDragging);
    // Held still, the caught part comes to the finger and stays there: no sag under the
    // character's weight, no swing that goes on, none that grows.
    EXPECT_LT(lag.settled, 0.01f);
    EXPECT_LT(lag.stillMotion, 0.0005f);
    EXPECT_LE(lag.lastHalfPeak, lag.earlierHalfPeak + 0.002f);
    // While the finger moves the part trails it by little and does not shake.
    EXPECT_LT(lag.mean, GetParam().meanBound);
    EXPECT_LT(lag.jitter, GetParam().jitterBound);

    // Let go, the character is pushed away and falls to the floor: the damping of the hold
    // goes with it.
    auto torso = player_->grabbedObject->GetComponent<builtins::Rigidbody>();
    const float heldAt = torso->position().y;
    ReleasePointer();
    // The last release completes the level, whose copy goes three game seconds later.
    RunFor(2.0);
    ASSERT_TRUE(torso);
    // A torso lying on the floor has its centre some 12 cm up; held, it was a metre or more.
    EXPECT_GT(heldAt, 0.8f);
    EXPECT_LT(torso->position().y, 0.4f);
}

INSTANTIATE_TEST_SUITE_P(Paths, DragFeelTest,
                         ::testing::Values(
                             // One physics step trails the finger by 4.6 cm at 2.3 m/s.
                             DragPath{"Straight", 1.0f, &Straight, true, 0.08f, 0.005f},
                             DragPath{"Circle", 3.0f, &Circle, true, 0.12f, 0.005f},
                             DragPath{"Flick", 0.9f, &Flick, true, 0.25f, 0.05f},
                             DragPath{"Straight60Hz", 1.0f, &Straight, false, 0.08f, 0.02f},
                             DragPath{"Circle60Hz", 3.0f, &Circle, false, 0.12f, 0.03f},
                             DragPath{"Flick60Hz", 0.9f, &Flick, false, 0.25f, 0.05f}),
                         [](const ::testing::TestParamInfo<DragPath>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
}  // namespace gameplay_test
