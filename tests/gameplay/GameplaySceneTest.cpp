/*
 * Plays the gameplay scene through the pointer and checks what the hand, the web line, the sounds,
 * the characters and the level counters do in answer. Tests begin with Boot, because the helpers
 * below dereference the player and audio references that Boot fills in. After that a press, move
 * or release takes effect when Frame advances the virtual clock and ticks the engine, so values to
 * compare are read on either side of a frame. Level changes run on game time, which the tests
 * cover with RunFor followed by RunUntilLevelPlaced.
 */
#include <gtest/gtest.h>

#include <glm/gtx/quaternion.hpp>

#include "GameplaySceneFixture.h"
#include "builtins/Animator.h"
#include "builtins/Collider.h"
#include "builtins/DragJoint.h"
#include "platform/ResourceLoader.h"

namespace gameplay_test {
namespace {

using gameplay::LevelManager;

class GameplaySceneTest : public GameplaySceneFixture {
  protected:
    /// A screen point whose ray meets nothing: above the scenery.
    static constexpr glm::vec2 kSky{360.0f, 1250.0f};

    engine::Transform& Hand() { return player_->handTransform->transform(); }
    glm::vec3 ShootPoint() { return player_->shootPoint->transform().position(); }
    // Point 1 of the line is its far end, point 0 the end at the hand.
    glm::vec3 LineEnd() { return player_->lineRenderer->GetPosition(1); }
    glm::vec3 LineStart() { return player_->lineRenderer->GetPosition(0); }
    engine::GameObject& WebImage() { return *player_->webPng; }

    /// Angle between the hand's forward and the direction to `target`, radians.
    float HandAngleTo(const glm::vec3& target) {
        // The hand's forward is its local +z. The clamp matters because rounding can push the dot
        // product of two unit vectors just past 1, where acos returns NaN.
        const glm::vec3 forward = Hand().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
        return std::acos(
            std::clamp(glm::dot(forward, glm::normalize(target - Hand().position())), -1.0f, 1.0f));
    }
    static float AngleBetween(const glm::quat& a, const glm::quat& b) {
        // The absolute value is needed because q and -q are the same rotation. The dot product is
        // the cosine of half the angle, hence the doubling: 0.7071 gives 2 * 45 = 90 degrees,
        // returned as 1.571 radians.
        return 2.0f * std::acos(std::clamp(std::abs(glm::dot(a, b)), 0.0f, 1.0f));
    }
    int Played(const std::string& prefix) {
        int n = 0;
        for (const std::string& p : audio_->played()) {
            // Searching backwards from position 0 can match at the start alone, so this is a
            // prefix test; its bool adds 0 or 1. Numbered variants of one sound are thus counted
            // together.
            n += p.rfind(prefix, 0) == 0;
        }
        return n;
    }
    static void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance) {
        EXPECT_NEAR(glm::distance(a, b), 0.0f, tolerance)
            << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", "
            << b.z << ")";
    }
    /// Counts the raises of a character's onClicked.
    static engine::Delegate<void()> Counter(int& count) {
        // The lambda holds a reference, so the counter must outlive any raise of the event it
        // listens to.
        return engine::Delegate<void()>::Lambda([&count] { ++count; });
    }
};

TEST_F(GameplaySceneTest, TapOnEmptySpacePlaysTheWebAndTheLineReachesMaxDistance) {
    ASSERT_TRUE(Boot());
    // The expected line end below rests on this: with no hit, the web runs to the full maxDistance
    // along the ray.
    ASSERT_FALSE(WebHitAt(kSky));
    const builtins::Camera::Ray ray = RayAt(kSky);
    const glm::vec3 far = ray.origin + ray.direction * player_->maxDistance;
    const float angleBefore = HandAngleTo(far);

    pointer().Press(kSky);
    Frame();
    EXPECT_EQ(Played("Audio/Web"), 1);
    // Together with the count above, this proves that the web sound was the sole clip played.
    EXPECT_EQ(audio_->played().size(), 1u);
    float previous = HandAngleTo(far);
    EXPECT_LT(previous, angleBefore);
    // The angle to the far point must shrink strictly in each frame, so the hand has to turn
    // gradually. A hand that snapped to its target would fail at the next comparison.
    for (int i = 0; i < 5; ++i) {
        // The line starts at the shoot point as it was before the hand turned this frame.
        ExpectNear(LineStart(), ShootPoint(), 0.05f);
        ExpectNear(LineEnd(), far, 1e-3f);
        EXPECT_FALSE(player_->isDragging);
        EXPECT_FALSE(WebImage().activeSelf());
        Frame();
        EXPECT_LT(HandAngleTo(far), previous);
        previous = HandAngleTo(far);
    }
    // Letting go draws both ends of the line back to the shoot point. As nothing was held, no
    // further clip is added.
    ReleasePointer();
    ExpectNear(LineStart(), ShootPoint(), 1e-5f);
    ExpectNear(LineEnd(), ShootPoint(), 1e-5f);
    EXPECT_EQ(audio_->played().size(), 1u);
}

TEST_F(GameplaySceneTest, TapOnAWallShowsTheWebImageThereAndGrabsNothing) {
    ASSERT_TRUE(Boot());
    const glm::vec2 wallPoint = ScreenOf({2.5f, 2.0f, 6.5f});
    const auto hit = WebHitAt(wallPoint);
    ASSERT_TRUE(hit);
    // Makes sure that no other collider stands in front of the wall, since the image and the line
    // end are compared with this hit.
    ASSERT_EQ(hit->collider->gameObject().name(), "BackWall");
    int clicks = 0;
    int releases = 0;
    const auto c = Characters()[0];
    c->onClicked.AddListener(Counter(clicks));
    c->onRelease.AddListener(Counter(releases));

    pointer().Press(wallPoint);
    Frame();
    EXPECT_TRUE(WebImage().activeSelf());
    ExpectNear(WebImage().transform().position(), hit->point, 0.02f);
    ExpectNear(LineEnd(), hit->point, 0.02f);
    EXPECT_FALSE(player_->isDragging);
    // The web sticks to the wall, but the hand takes hold of nothing, so the release further down
    // has no character to let go.
    EXPECT_FALSE(player_->grabbedObject);
    EXPECT_EQ(Played("Audio/Web"), 1);
    ReleasePointer();
    EXPECT_FALSE(WebImage().activeSelf());
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(releases, 0);  // a release without a grab raises no event
    // The character stays in the level's list and keeps its animation, as it was never grabbed.
    EXPECT_EQ(Characters().size(), 1u);
    EXPECT_TRUE(c->animator->enabled());
}

TEST_F(GameplaySceneTest, PressOnEmptySpaceThatSlidesOntoACharacterGrabsItAtTheFirstMeeting) {
    ASSERT_TRUE(Boot());
    const auto c = Characters()[0];
    int clicks = 0;
    c->onClicked.AddListener(Counter(clicks));
    const glm::vec3 torso = Torso(*c).transform().position();
    const glm::vec2 start = ScreenOf(torso + glm::vec3(-2.5f, 0.0f, 0.0f));
    const glm::vec2 end = ScreenOf(torso);
    // The press has to begin off the character, or the grab would come from the press and not from
    // the slide.
    ASSERT_FALSE(GrabbableAt(start));

    pointer().Press(start);
    Frame();
    ASSERT_FALSE(player_->isDragging);
    int grabbedAt = -1;
    // Covers the way in fortieths, so step 10 is a quarter of it, and stops at the first grab.
    for (int step = 1; step <= 40 && grabbedAt < 0; ++step) {
        const glm::vec2 at = start + (end - start) * (static_cast<float>(step) / 40.0f);
        pointer().MoveTo(at);
        Frame();
        // The ray of this frame, on the physics state the hand saw.
        const bool meets = GrabbableAt(at);
        // Equality checks both directions: no grab before the ray meets a character, and no delay
        // once it does.
        EXPECT_EQ(player_->isDragging, meets) << "step " << step;
        if (player_->isDragging) {
            grabbedAt = step;
        }
    }
    // Rejects -1, which means that no grab came, and also a grab at step 1, which would leave no
    // slide to speak of.
    ASSERT_GT(grabbedAt, 1);
    EXPECT_EQ(clicks, 1);
    // The held object is one body part, so its character is looked up among its parents.
    EXPECT_TRUE(player_->grabbedObject->GetComponentInParent<gameplay::GrabableCharacter>() == c);
    // Later frames of the same hold aim no more.
    for (int i = 0; i < 10; ++i) {
        pointer().MoveTo(end + glm::vec2(0.0f, 10.0f * static_cast<float>(i)));
        Frame();
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(player_->isDragging);
    EXPECT_TRUE(WebImage().activeSelf());
}

TEST_F(GameplaySceneTest, WhileCharactersSwayTheWebMeetsEachPartWhereItIsSeen) {
    // Four characters, animated as one body each in the physics world.
    ASSERT_TRUE(Boot(3));
    const auto characters = Characters();
    ASSERT_EQ(characters.size(), 4u);
    for (int round = 0; round < 3; ++round) {
        // Part of a sway cycle on, the parts stand elsewhere.
        Frames(17);
        for (const auto& c : characters) {
            for (engine::GameObject* part : Parts(*c)) {
                const auto* collider = part->GetComponent<builtins::Collider>().Get();
                // The collider's centre where the part's transform puts it. If the physics shapes
                // lagged behind the animation, a ray through this point would meet a neighbouring
                // part or nothing.
                const glm::vec3 seen = part->transform().TransformPoint(collider->center);
                const auto hit = WebHitAt(ScreenOf(seen));
                ASSERT_TRUE(hit.has_value()) << part->name();
                // Addresses are compared, so hitting another part of the same character is a
                // failure too. The distance limit below leaves room for the gap between the
                // collider's surface and its centre.
                EXPECT_EQ(&hit->collider->gameObject(), part) << part->name();
                EXPECT_LT(glm::distance(hit->point, seen), 0.3f) << part->name();
            }
        }
    }
}

TEST_F(GameplaySceneTest, GrabSwitchesTheEmojisStopsTheAnimationAndGrunts) {
    ASSERT_TRUE(Boot());
    const auto c = Characters()[0];
    ASSERT_TRUE(c->emojiOne);
    ASSERT_TRUE(c->emojiTwo);
    EXPECT_TRUE(c->emojiOne->activeSelf());
    EXPECT_FALSE(c->emojiTwo->activeSelf());
    EXPECT_TRUE(c->animator->enabled());
    ASSERT_TRUE(PressOn(*c));
    EXPECT_FALSE(c->emojiOne->activeSelf());
    EXPECT_TRUE(c->emojiTwo->activeSelf());
    // With the animator still on, the animation would go on posing the parts against the drag.
    EXPECT_FALSE(c->animator->enabled());
    EXPECT_EQ(Played("Audio/Web"), 1);
    EXPECT_EQ(Played("Audio/Grunt"), 1);
    // The parts are left to physics: dragging moves them.
    const glm::vec3 before = Torso(*c).transform().position();
    // Offsets are taken from the pressed position, so the torso is not pulled by a sudden jump: 12
    // pixels a frame, 240 after twenty frames.
    const glm::vec2 from = pointer().Primary().position;
    for (int i = 1; i <= 20; ++i) {
        pointer().MoveTo(from + glm::vec2(0.0f, 12.0f * static_cast<float>(i)));
        Frame();
    }
    EXPECT_GT(Torso(*c).transform().position().y, before.y + 0.3f);
    ReleasePointer();
    EXPECT_EQ(Played("Audio/Scream"), 1);
}

// One release to try: the stored level index to boot, which kind of character to pick there, and
// how the pointer moves before letting go.
struct PushCase {
    const char* name;
    int level;
    bool pushOnRelese;
    glm::vec2 drag;  // pixels per frame
};

class ReleasePushTest : public GameplaySceneTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(ReleasePushTest, ReleaseChangesTheVelocityByTheImpulseOverTheMass) {
    const PushCase& p = GetParam();
    ASSERT_TRUE(Boot(p.level));
    engine::Ref<gameplay::GrabableCharacter> c;
    // There is no break, so the last matching character of the level is the one used.
    for (const auto& candidate : Characters()) {
        if (candidate->pushOnRelese == p.pushOnRelese) {
            c = candidate;
        }
    }
    ASSERT_TRUE(c) << "no character with pushOnRelese " << p.pushOnRelese;
    ASSERT_TRUE(PressOn(*c));
    const glm::vec2 from = pointer().Primary().position;
    // The drag gives the body a motion of its own, so the test can tell an added impulse from a
    // velocity that is overwritten. The sideways case moves (-216, 48) pixels in all.
    for (int i = 1; i <= 12; ++i) {
        pointer().MoveTo(from + p.drag * static_cast<float>(i));
        Frame();
    }
    auto body = player_->grabbedObject->GetComponent<builtins::Rigidbody>();
    ASSERT_TRUE(body);
    const glm::vec3 before = body->velocity();
    // Both values are read while the hand still holds the body; the push direction runs from the
    // hand to the body.
    const glm::vec3 away = glm::normalize(body->position() - Hand().position());
    // A release frame of no duration: no physics step between the two velocities.
    pointer().Release();
    Frame(0.0);
    EXPECT_FALSE(player_->isDragging);
    const glm::vec3 change = body->velocity() - before;
    // An impulse changes velocity by impulse over mass: a pushForce of 10 on a mass of 2 would add
    // 5 units per second. Without the push the body must keep exactly the motion it had.
    const glm::vec3 expected =
        p.pushOnRelese ? away * player_->pushForce / body->mass : glm::vec3(0.0f);
    ExpectNear(change, expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Hand, ReleasePushTest,
    ::testing::Values(PushCase{"PushedUpward", 0, true, {0.0f, 15.0f}},
                      PushCase{"PushedAfterASidewaysDrag", 1, true, {-18.0f, 4.0f}},
                      PushCase{"KeepsItsMotionWithoutPush", 2, false, {10.0f, 10.0f}}),
    [](const ::testing::TestParamInfo<PushCase>& p) { return std::string(p.param.name); });

TEST_F(GameplaySceneTest, LastReleaseCompletesAndThreeGameSecondsLaterTheNextLevelIsPlaced) {
    ASSERT_TRUE(Boot());
    const auto first = CurrentLevel();
    EXPECT_EQ(Hud().levelText->text, "LEVEL: 1");
    ClearLevel();
    EXPECT_EQ(log_.Count("LevelComplete"), 1);
    // ClearLevel runs five frames after the last release, so about 2.58 of the three seconds have
    // passed after this.
    RunFor(2.5);
    EXPECT_TRUE(CurrentLevel() == first);
    // Game time stopped holds the completion.
    engine().time().SetTimeScale(0.0f);
    // RunFor counts the clock's real seconds, so ten of them pass here while game time stands
    // still.
    RunFor(10.0);
    EXPECT_TRUE(CurrentLevel() == first);
    // The stored count has not moved yet, though the level was already reported complete.
    EXPECT_EQ(prefs().GetInt(LevelManager::kCurrentLevelKey), 0);
    engine().time().SetTimeScale(1.0f);
    // Brings game time since the last release to about 3.18 seconds, just past the wait.
    RunFor(0.6);
    ASSERT_TRUE(RunUntilLevelPlaced(first));
    EXPECT_EQ(CurrentLevel()->gameObject().name(), "Level1");
    EXPECT_EQ(Hud().levelText->text, "LEVEL: 2");
    EXPECT_EQ(log_.Count("LevelComplete"), 1);

    // Both counters reach the store's file at the orderly quit.
    game_.reset();
    // Opened after the game is gone, so the values come from the file and not from a live store.
    // The scene helpers must not be used beyond this point; TearDown resets an empty pointer,
    // which does nothing.
    platform::SqlitePrefsStore stored(data_ / platform::SqlitePrefsStore::kFileName);
    EXPECT_EQ(stored.GetInt(LevelManager::kCurrentLevelKey), 1);
    EXPECT_EQ(stored.GetInt(LevelManager::kActualLevelKey), 1);
}

TEST_F(GameplaySceneTest, WithThreeLevelsTheAssetsRunZeroOneTwoZeroAndThePanelShowsOnEveryNth) {
    ASSERT_TRUE(Boot());
    // Set after Boot, since the level manager exists only once the scene is loaded.
    Levels().maxLevels = 3;
    Levels().showLevelCompleteAt = 2;
    std::vector<std::string> placed{CurrentLevel()->gameObject().name()};
    std::vector<bool> panel;
    for (int level = 1; level <= 3; ++level) {
        const auto finished = CurrentLevel();
        ClearLevel();
        // Read before the three seconds run out, because the panel is hidden again by the time the
        // next level stands.
        panel.push_back(Hud().LevelCompletePanel->activeSelf());
        RunFor(3.0);
        ASSERT_TRUE(RunUntilLevelPlaced(finished));
        EXPECT_FALSE(Hud().LevelCompletePanel->activeSelf());
        placed.push_back(CurrentLevel()->gameObject().name());
    }
    EXPECT_EQ(placed, (std::vector<std::string>{"Level0", "Level1", "Level2", "Level0"}));
    EXPECT_EQ(panel, (std::vector<bool>{false, true, false}));
    // The shown number is the completed count plus one, 3 + 1, and keeps growing while the asset
    // index wraps from 2 to 0.
    EXPECT_EQ(Hud().levelText->text, "LEVEL: 4");
    EXPECT_EQ(prefs().GetInt(LevelManager::kActualLevelKey), 0);
    EXPECT_EQ(prefs().GetInt(LevelManager::kCurrentLevelKey), 3);
}

TEST_F(GameplaySceneTest, RestartDuringCompletionBringsTheCharactersBackAndKeepsTheCounters) {
    ASSERT_TRUE(Boot(1, 1));
    ClearLevel();
    // One second into the three-second wait, so the completion is still pending when restart is
    // clicked.
    RunFor(1.0);
    auto restart = engine().FindObjectOfType<builtins::Button>();
    ASSERT_TRUE(restart);
    restart->Click();
    // No frame runs between the click and this check: the new copy has to be in place when Click
    // returns.
    ASSERT_EQ(Characters().size(), 2u);
    const auto restarted = CurrentLevel();
    // Far longer than the two seconds that were left. A completion that survived the restart would
    // replace the level and raise the counter here.
    RunFor(5.0);
    EXPECT_TRUE(CurrentLevel() == restarted);
    EXPECT_EQ(prefs().GetInt(LevelManager::kCurrentLevelKey), 1);
    EXPECT_EQ(Hud().levelText->text, "LEVEL: 2");
    Frames(10);
    FinishLevel();
    // Both clears were reported, yet the counter rises by one in total, from 1 to 2, as the first
    // completion was cancelled.
    EXPECT_EQ(log_.Count("LevelComplete"), 2);
    EXPECT_EQ(CurrentLevel()->gameObject().name(), "Level2");
    EXPECT_EQ(prefs().GetInt(LevelManager::kCurrentLevelKey), 2);
}

TEST_F(GameplaySceneTest, PartDestroyedWhileHeldIsGoneForTheDragAndTheRelease) {
    ASSERT_TRUE(Boot(1));
    const auto c = Characters()[0];
    ASSERT_TRUE(PressOn(*c));
    // A touch on the HUD's restart button while the finger holds a character.
    engine().FindObjectOfType<builtins::Button>()->Click();
    // The reference reads empty at once, without a frame in between, while the drag state lasts
    // until the finger lifts.
    EXPECT_FALSE(player_->grabbedObject);
    EXPECT_TRUE(player_->isDragging);
    // No drag step follows: the line and the anchor stay where the last one left them.
    const glm::vec3 lineEnd = LineEnd();
    const glm::vec3 anchor = player_->joint->transform().position();
    // A move large enough to shift the line and the anchor if a drag step still ran.
    pointer().MoveTo(pointer().Primary().position + glm::vec2(0.0f, 80.0f));
    Frame();
    ExpectNear(LineEnd(), lineEnd, 1e-6f);
    ExpectNear(player_->joint->transform().position(), anchor, 1e-6f);
    EXPECT_FALSE(player_->joint->connectedBody());
    ReleasePointer();
    EXPECT_FALSE(player_->isDragging);
    // Releasing a part that is gone plays no scream and takes no character out of the restarted
    // level's list.
    EXPECT_EQ(Played("Audio/Scream"), 0);
    EXPECT_EQ(Characters().size(), 2u);
    EXPECT_FALSE(WebImage().activeSelf());
}

TEST_F(GameplaySceneTest, ReleasesDuringTheSkinWalkKeepItInsideTheShortenedList) {
    ASSERT_TRUE(Boot(4, 4, /*settleFrames=*/0));
    ASSERT_EQ(Characters().size(), 6u);
    // Three releases within the first six frames of the copy, while the skins load one by one.
    for (int i = 0; i < 3; ++i) {
        // Fetched anew each time because a release removes a character. Taking the last one
        // shortens the list at its end, so an index into the old length would run past it.
        const auto list = Characters();
        ASSERT_TRUE(PressOn(*list[list.size() - 1]));
        ReleasePointer();
    }
    EXPECT_EQ(Characters().size(), 3u);
    Frames(20);
    EXPECT_EQ(Characters().size(), 3u);
    for (const auto& c : Characters()) {
        const auto& skin = c->skinnedMeshRenderer->material;
        ASSERT_TRUE(skin);
        // Characters marked randomMat must have one of two skins; for the others it is enough that
        // a material is set.
        if (c->randomMat) {
            EXPECT_TRUE(skin->path() == "Skins/Skin0" || skin->path() == "Skins/Skin1")
                << skin->path();
        }
    }
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(GameplaySceneTest, HandEasesBackTwoSecondsAfterTheLastTouchAndANewTouchStopsIt) {
    ASSERT_TRUE(Boot());
    const glm::quat rest = Hand().rotation();
    pointer().Press(kSky);
    // Holding for twenty frames turns the hand well away from rest, which the check on turnedBy
    // confirms.
    Frames(20);
    ReleasePointer();
    const glm::quat turned = Hand().rotation();
    const float turnedBy = AngleBetween(turned, rest);
    ASSERT_GT(turnedBy, 0.1f);
    // Still inside the two-second wait, so the hand must not have moved at all.
    RunFor(1.9);
    EXPECT_NEAR(AngleBetween(Hand().rotation(), turned), 0.0f, 1e-6f);
    // About 2.2 seconds after the release: the return has begun but must not be finished, hence
    // both bounds below.
    RunFor(0.3);
    const float easing = AngleBetween(Hand().rotation(), rest);
    EXPECT_LT(easing, turnedBy);
    EXPECT_GT(easing, 0.0f);
    // A touch now turns it toward the new target, not back to rest.
    const glm::vec2 side = ScreenOf({-3.0f, 1.0f, 5.0f});
    pointer().Press(side);
    Frame();
    float previous = AngleBetween(Hand().rotation(), rest);
    for (int i = 0; i < 10; ++i) {
        Frame();
        const float now = AngleBetween(Hand().rotation(), rest);
        // The angle from rest may not fall, apart from a sliver for rounding. A return still
        // running beside the new touch would pull it down.
        EXPECT_GT(now, previous - 1e-6f);
        previous = now;
    }
    ReleasePointer();
    // Covers the two-second wait again and leaves about three seconds for the whole way back.
    RunFor(5.0);
    EXPECT_LT(AngleBetween(Hand().rotation(), rest), 1e-3f);
}

TEST_F(GameplaySceneTest, WebTextureScrollsOnTheLinesOwnMaterialWithoutWrapping) {
    ASSERT_TRUE(Boot());
    const auto& material = player_->lineRenderer->material;
    ASSERT_TRUE(material);
    const glm::vec2 start = material->mainTextureOffset;
    const double before = engine().time().time();
    // At 0.1 per second, twelve seconds bring the offset to about 1.2. A shorter run would stay
    // below 1 and could not show that the offset does not wrap.
    RunFor(12.0);
    const float elapsed = static_cast<float>(engine().time().time() - before);
    EXPECT_NEAR(material->mainTextureOffset.x - start.x, 0.1f * elapsed, 1e-3f);
    EXPECT_GT(material->mainTextureOffset.x, 1.0f);
    EXPECT_EQ(material->mainTextureOffset.y, 0.0f);
    // The packaged material itself is left alone.
    auto* loader = engine().services().Get<platform::ResourceLoader>();
    EXPECT_EQ(loader->LoadMaterial("Materials/Web")->mainTextureOffset, glm::vec2(0.0f));
}

}  // namespace
}  // namespace gameplay_test
