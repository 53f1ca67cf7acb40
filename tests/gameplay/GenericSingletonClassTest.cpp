/*
 * Checks how a per-class singleton is created on first read, found again, kept unique and replaced
 * after its object is destroyed. The tests either read Instance or add components by hand, then
 * look at which object survived. AddComponent wakes a component at once, so a duplicate is dealt
 * with inside that call, whereas AddComponentUnwoken and WakeTree split the two steps. The
 * instance is held per class and outlasts a fixture, so the probe class is reset around each test.
 */
#include "gameplay/GenericSingletonClass.h"

#include <gtest/gtest.h>

#include <memory>

#include "ads/AdmobInitlizationManager.h"
#include "ads/IdleMrecManager.h"
#include "ads/LowIntersititialManager.h"
#include "support/SystemFixture.h"

namespace probe {

/// A singleton whose type is not registered: its object is named after the class alone.
class AnalyticsManager : public gameplay::GenericSingletonClass<AnalyticsManager> {};

}  // namespace probe

namespace {

using ads::IdleMrecManager;
using ads::LowIntersititialManager;

// Does nothing itself; a reference to it shows whether the other components of an object go down
// with a duplicate singleton.
class Marker : public engine::Component {};

/// Scenes made in code, so that a scene load can be tried.
class EmptyScenes : public engine::SceneSource {
  public:
    // Any scene name succeeds and yields a single root, such as "Gameplay-root", which the object
    // count in the first test relies on.
    bool BuildScene(engine::Engine& e, const std::string& name,
                    std::vector<engine::GameObject*>& roots) override {
        roots.push_back(&e.CreateObject(name + "-root"));
        return true;
    }
};

class GenericSingletonClassTest : public testing_support::SystemFixture {
  protected:
    GenericSingletonClassTest() {
        engine().SetSceneSource(&scenes);
        engine().SetSceneList({"Splash", "Gameplay"});
        // Clears what an earlier test may have left, so that the first read really creates a new
        // object.
        probe::AnalyticsManager::ResetInstance();
    }
    void TearDown() override {
        SystemFixture::TearDown();
        // Comes after the base teardown, so nothing that runs there can leave an instance behind
        // for the next test.
        probe::AnalyticsManager::ResetInstance();
    }
    EmptyScenes scenes;
};

TEST_F(GenericSingletonClassTest, InstanceWithNoCopyCreatesOneNamedAfterTheClassThatSurvives) {
    engine::Ref<IdleMrecManager> first = IdleMrecManager::Instance();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->gameObject().name(), "IdleMrecManager");
    EXPECT_EQ(IdleMrecManager::Instance(), first);

    engine::Ref<probe::AnalyticsManager> unregistered = probe::AnalyticsManager::Instance();
    ASSERT_TRUE(unregistered);
    EXPECT_EQ(unregistered->gameObject().name(), "AnalyticsManager");

    engine().LoadScene("Gameplay");
    Frame();
    EXPECT_TRUE(first);
    EXPECT_TRUE(unregistered);
    // The two singletons plus the one root of the loaded scene: neither was lost or created a
    // second time.
    EXPECT_EQ(engine().ObjectCount(), 3u);
}

TEST_F(GenericSingletonClassTest, LaterCopyDestroysItsWholeObject) {
    engine::GameObject& a = engine().CreateObject("A");
    IdleMrecManager& kept = a.AddComponent<IdleMrecManager>();

    engine::GameObject& b = engine().CreateObject("B");
    engine::Ref<Marker> passenger = b.AddComponent<Marker>().GetRef<Marker>();
    // The result is not kept, because waking the second copy destroys the object it was just added
    // to.
    b.AddComponent<IdleMrecManager>();

    EXPECT_TRUE(b.IsDestroyed());
    EXPECT_FALSE(passenger);
    EXPECT_EQ(IdleMrecManager::Instance().Get(), &kept);
    // The destruction already shows above; the search by name is made after a frame has run.
    Frame();
    EXPECT_FALSE(engine().Find("B"));
}

TEST_F(GenericSingletonClassTest, EachDerivedClassKeepsItsOwnInstance) {
    // Two different singleton classes share one object, and neither may take the other for a
    // duplicate and destroy it.
    engine::GameObject& o = engine().CreateObject("Both");
    LowIntersititialManager& low = o.AddComponent<LowIntersititialManager>();
    ads::AdmobInitlizationManager& admob = o.AddComponent<ads::AdmobInitlizationManager>();
    EXPECT_FALSE(o.IsDestroyed());
    EXPECT_EQ(LowIntersititialManager::Instance().Get(), &low);
    EXPECT_EQ(ads::AdmobInitlizationManager::Instance().Get(), &admob);

    // No IdleMrecManager exists yet, so reading it makes a new object.
    engine::Ref<IdleMrecManager> idle = IdleMrecManager::Instance();
    EXPECT_EQ(idle->gameObject().name(), "IdleMrecManager");
    EXPECT_EQ(LowIntersititialManager::Instance().Get(), &low);
}

TEST_F(GenericSingletonClassTest, ADestroyedInstanceIsReplacedAtTheNextRead) {
    engine::Ref<IdleMrecManager> first = IdleMrecManager::Instance();
    engine().Destroy(first->gameObject());
    Frame();
    engine::Ref<IdleMrecManager> second = IdleMrecManager::Instance();
    ASSERT_TRUE(second);
    // Comparing the references shows that the second read made a new instance and did not hand
    // back the destroyed one.
    EXPECT_NE(second, first);
}

TEST_F(GenericSingletonClassTest, CopyFoundBeforeItsCreationStepKeepsItself) {
    // As in a scene being built: the object exists, its components are not yet woken.
    engine::GameObject& o = engine().CreateObject("Scene copy");
    auto& copy =
        static_cast<IdleMrecManager&>(o.AddComponentUnwoken(std::make_unique<IdleMrecManager>()));
    // The read must find the component that already exists, though it is not awake, and not create
    // a second object.
    EXPECT_EQ(IdleMrecManager::Instance().Get(), &copy);

    // On waking, the copy meets itself as the registered instance. Taking that for a duplicate
    // would destroy its own object.
    engine().WakeTree(o);
    EXPECT_FALSE(o.IsDestroyed());
    EXPECT_EQ(IdleMrecManager::Instance().Get(), &copy);
}

}  // namespace
