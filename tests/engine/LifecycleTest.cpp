/*
 * Pins down when the engine calls each moment of a component's life, by having test components
 * write their moments into one shared journal that is compared as an exact sequence. Tests create
 * objects, change their state or destroy them, run frames and then compare. Clearing the journal
 * between steps limits a comparison to what the last step caused. Handles are used to look at
 * objects after destruction, when plain references would no longer be valid.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

/// Writes every lifecycle moment it receives into a shared journal.
class Recorder : public engine::Component {
  public:
    // Only the pointer is kept, so recorders given the same journal write into one sequence and
    // their order can be compared. The tag tells them apart.
    explicit Recorder(std::vector<std::string>* journal, std::string tag = "R")
        : journal_(journal), tag_(std::move(tag)) {}

    // Optional hook that runs after the Update note, so whatever it triggers appears behind that
    // note in the journal.
    std::function<void()> onUpdate;

  protected:
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    // Counted instead of noted: the number of steps depends on elapsed time and would disturb the
    // exact sequences.
    void FixedUpdate() override { fixedSteps++; }
    void Update() override {
        Note("Update");
        if (onUpdate) {
            onUpdate();
        }
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

  public:
    int fixedSteps = 0;

  private:
    // Builds entries such as "A:Update" from tag and moment.
    void Note(const char* moment) { journal_->push_back(tag_ + ":" + moment); }
    std::vector<std::string>* journal_;
    std::string tag_;
};

using Journal = std::vector<std::string>;

class LifecycleTest : public EngineFixture {
  protected:
    Journal j;
};

TEST_F(LifecycleTest, MomentsRunInEngineOrderOverAComponentsLife) {
    engine::GameObject& o = engine().CreateObject("o");
    engine::Ref<Recorder> r = o.AddComponent<Recorder>(&j).GetRef<Recorder>();
    // Both moments run inside AddComponent, before a frame has passed. Start waits for the first
    // frame and then comes once, ahead of the first Update.
    EXPECT_EQ(j, (Journal{"R:Awake", "R:OnEnable"}));

    j.clear();
    Frame();
    Frame();
    EXPECT_EQ(j, (Journal{"R:Start", "R:Update", "R:LateUpdate", "R:Update", "R:LateUpdate"}));

    j.clear();
    engine().SetApplicationPaused(true);
    engine().SetApplicationPaused(false);
    o.SetActive(false);
    Frame();  // an inactive object gets no frame moments
    o.SetActive(true);
    EXPECT_EQ(j, (Journal{"R:Pause", "R:Resume", "R:OnDisable", "R:OnEnable"}));

    j.clear();
    // Destruction has two stages: handles read as none immediately, while OnDisable, OnDestroy and
    // the release wait for the next frame. That frame brings no further Update.
    engine().Destroy(o);
    EXPECT_FALSE(r);  // none at once
    EXPECT_TRUE(j.empty());
    Frame();
    EXPECT_EQ(j, (Journal{"R:OnDisable", "R:OnDestroy"}));
    EXPECT_EQ(engine().ObjectCount(), 0u);
}

// A component added to an inactive object stays asleep, even through a frame. Activation brings
// Awake and OnEnable at once, and Start follows in the next frame.
TEST_F(LifecycleTest, ObjectCreatedInactiveWakesWhenFirstActivated) {
    engine::GameObject& o = engine().CreateObject("o");
    o.SetActive(false);
    o.AddComponent<Recorder>(&j);
    Frame();
    EXPECT_TRUE(j.empty());
    o.SetActive(true);
    EXPECT_EQ(j, (Journal{"R:Awake", "R:OnEnable"}));
    Frame();
    EXPECT_EQ(j, (Journal{"R:Awake", "R:OnEnable", "R:Start", "R:Update", "R:LateUpdate"}));
}

// Awake depends on the object being active, whereas OnEnable and Start also need the component to
// be enabled.
TEST_F(LifecycleTest, DisabledComponentWakesButStartsOnlyOnceEnabled) {
    engine::GameObject& o = engine().CreateObject("o");
    o.SetActive(false);
    Recorder& r = o.AddComponent<Recorder>(&j);
    // Done while the object is still inactive; on an active object OnEnable would already have run
    // inside AddComponent.
    r.SetEnabled(false);
    o.SetActive(true);
    Frame();
    EXPECT_EQ(j, (Journal{"R:Awake"}));
    r.SetEnabled(true);
    Frame();
    EXPECT_EQ(j, (Journal{"R:Awake", "R:OnEnable", "R:Start", "R:Update", "R:LateUpdate"}));
}

// The parent's state reaches the child: it is disabled and enabled along with the parent, without
// a second Awake. The last OnDisable comes from the destruction, just before OnDestroy.
TEST_F(LifecycleTest, ParentDeactivationDisablesChildrenAndDestroyTakesTheSubtree) {
    engine::GameObject& parent = engine().CreateObject("parent");
    engine::GameObject& child = engine().CreateObject("child", &parent.transform());
    child.AddComponent<Recorder>(&j, "C");
    engine::Ref<engine::GameObject> childRef = child.GetRef();
    parent.SetActive(false);
    EXPECT_FALSE(child.activeInHierarchy());
    parent.SetActive(true);
    engine().Destroy(parent);
    EXPECT_FALSE(childRef);
    Frame();
    EXPECT_EQ(j, (Journal{"C:Awake", "C:OnEnable", "C:OnDisable", "C:OnEnable", "C:OnDisable",
                          "C:OnDestroy"}));
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsInTheNextFrame) {
    engine::GameObject& o = engine().CreateObject("o");
    Recorder& first = o.AddComponent<Recorder>(&j, "A");
    bool added = false;
    first.onUpdate = [&] {
        // The hook runs in each frame, so the flag keeps it to a single added component.
        if (!added) {
            added = true;
            o.AddComponent<Recorder>(&j, "B");
        }
    };
    j.clear();
    Frame();
    // B wakes in the middle of A's Update but gets neither Update nor LateUpdate in this frame. In
    // the next one its Start comes before A's Update.
    EXPECT_EQ(j, (Journal{"A:Start", "A:Update", "B:Awake", "B:OnEnable", "A:LateUpdate"}));
    j.clear();
    Frame();
    EXPECT_EQ(j, (Journal{"B:Start", "A:Update", "B:Update", "A:LateUpdate", "B:LateUpdate"}));
}

/// Has only a late update, which it writes into the journal.
class LateOnly : public engine::Component {
  public:
    LateOnly(Journal* journal, std::string tag) : journal_(journal), tag_(std::move(tag)) {}

  protected:
    void LateUpdate() override { journal_->push_back(tag_ + ":LateUpdate"); }

  private:
    Journal* journal_;
    std::string tag_;
};

TEST_F(LifecycleTest, MomentsAComponentLacksAreLeftOutAndTheOthersKeepTheirOrder) {
    // The frame passes drop the components that turn out not to have a moment; those that
    // have it run in waking order around the gaps, components added during a pass included.
    engine::GameObject& o = engine().CreateObject("o");
    Recorder& a = o.AddComponent<Recorder>(&j, "A");
    o.AddComponent<LateOnly>(&j, "B");
    o.AddComponent<Recorder>(&j, "C");
    bool added = false;
    a.onUpdate = [&] {
        // The condition first holds in the third frame. The two frames before it let the passes
        // find out which moments the first three components lack.
        if (!added && engine().time().frameCount() >= 3) {
            added = true;
            o.AddComponent<LateOnly>(&j, "D");
            o.AddComponent<Recorder>(&j, "E");
        }
    };
    Frames(2);
    j.clear();
    Frame();
    // D wakes here too, but LateOnly notes nothing except LateUpdate. Neither newcomer gets a late
    // update in the frame that added it.
    EXPECT_EQ(j, (Journal{"A:Update", "E:Awake", "E:OnEnable", "C:Update", "A:LateUpdate",
                          "B:LateUpdate", "C:LateUpdate"}));
    j.clear();
    Frames(2);
    const Journal frame{"A:Update",     "C:Update",     "E:Update",     "A:LateUpdate",
                        "B:LateUpdate", "C:LateUpdate", "D:LateUpdate", "E:LateUpdate"};
    // Expects 17 entries: E's Start once at the front, then two equal frames of 8.
    Journal twice = frame;
    twice.insert(twice.begin(), "E:Start");
    twice.insert(twice.end(), frame.begin(), frame.end());
    EXPECT_EQ(j, twice);
}

// The thrower is called again in the second frame, so an exception does not switch it off, and B
// is updated both times. Each throw leaves one error line that carries the exception's text and
// the object's name.
TEST_F(LifecycleTest, ExceptionInAMomentIsLoggedAndEndsOnlyThatStep) {
    engine::GameObject& o = engine().CreateObject("thrower");
    Recorder& bad = o.AddComponent<Recorder>(&j, "A");
    o.AddComponent<Recorder>(&j, "B");
    int throws = 0;
    bad.onUpdate = [&] {
        ++throws;
        throw std::runtime_error("boom");
    };
    Frames(2);
    EXPECT_EQ(throws, 2);
    EXPECT_EQ(std::count(j.begin(), j.end(), "B:Update"), 2);
    ASSERT_EQ(log_.Errors().size(), 2u);
    EXPECT_NE(log_.Errors()[0].find("boom"), std::string::npos);
    EXPECT_NE(log_.Errors()[0].find("thrower"), std::string::npos);
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTime) {
    Recorder& r = engine().CreateObject("o").AddComponent<Recorder>(&j);
    // A frame of zero length gets Start out of the way before time is measured.
    Frame(0.0);  // Start
    RunFor(1.0);
    // About 50 steps in one second means a step of 0.02 seconds. One step either way is allowed
    // for where the last frame ends.
    EXPECT_NEAR(r.fixedSteps, 50, 1);
    // At scale 0 no scaled time passes, so a further second of frames must add no step.
    engine().time().SetTimeScale(0.0f);
    const int before = r.fixedSteps;
    RunFor(1.0);
    EXPECT_EQ(r.fixedSteps, before);
}

TEST_F(LifecycleTest, HandlesReadAsNoneFromDestructionAndStaySafeAfterRelease) {
    engine::GameObject& o = engine().CreateObject("o");
    engine::Ref<Recorder> comp = o.AddComponent<Recorder>(&j).GetRef<Recorder>();
    // A handle of the base type to the same component, which has to compare equal and go to none
    // together with the original.
    engine::Ref<engine::Component> base = comp;
    engine::Ref<engine::GameObject> obj = o.GetRef();
    EXPECT_TRUE(comp == base);
    engine().Destroy(o);
    EXPECT_TRUE(comp == nullptr);
    EXPECT_TRUE(base == nullptr);
    EXPECT_TRUE(obj == nullptr);
    // Searches leave the object out as soon as it is destroyed, before the frame that releases it.
    EXPECT_FALSE(engine().FindObjectOfType<Recorder>());
    Frame();  // memory released; the handles still answer
    EXPECT_FALSE(comp);
    // Distinguishes a handle whose target is gone from one that was never given a target, although
    // both read as none.
    EXPECT_TRUE(comp.WasSet());
}

}  // namespace
