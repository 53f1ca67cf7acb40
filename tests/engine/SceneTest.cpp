/*
 * Checks scene changes, template instantiation and random ranges against content built in code.
 * The fixture gives the engine a scene source and a list of scene names, and each test runs a
 * Frame after its LoadScene calls before it looks at the result. Refs taken before a change then
 * tell which objects outlived it.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/Component.h"
#include "engine/Random.h"
#include "support/EngineFixture.h"

namespace {

using testing_support::EngineFixture;

class Marker : public engine::Component {};
class Survivor : public engine::Component {
  protected:
    // Runs only once the built object is woken, since BuildScene adds this component unwoken.
    void Awake() override { engine().DontDestroyOnLoad(gameObject()); }
};

/// Scenes made in code: each holds one object named after the scene.
class CodeScenes : public engine::SceneSource {
  public:
    bool BuildScene(engine::Engine& e, const std::string& name,
                    std::vector<engine::GameObject*>& roots) override {
        engine::GameObject& o = e.CreateObject(name + "-root");
        o.AddComponentUnwoken(std::make_unique<Marker>());
        if (name == "Splash") {
            engine::GameObject& keep = e.CreateObject("persistent");
            keep.AddComponentUnwoken(std::make_unique<Survivor>());
            roots.push_back(&keep);
        }
        roots.push_back(&o);
        // A name not seen before starts at zero, so the value is the number of builds of that
        // scene.
        ++builds[name];
        return true;
    }
    std::map<std::string, int> builds;
};

/// A template made in code: a root at (1,2,3) with one child.
class CodeTemplate : public engine::Template {
  public:
    CodeTemplate() : engine::Template("Test/Thing") {}
    engine::GameObject* BuildUnwoken(engine::Engine& e, engine::Transform* parent) const override {
        engine::GameObject& root = e.CreateObject("Thing", parent);
        root.transform().localPosition = {1.0f, 2.0f, 3.0f};
        root.transform().localRotation = glm::angleAxis(0.5f, glm::vec3(0, 1, 0));
        engine::GameObject& child = e.CreateObject("Part", &root.transform());
        child.AddComponentUnwoken(std::make_unique<Marker>());
        return &root;
    }
};

class SceneTest : public EngineFixture {
  protected:
    SceneTest() {
        engine().SetSceneSource(&scenes);
        // The position in the list is the scene index: Splash 0, Gameplay 1, MainMenu 2.
        engine().SetSceneList({"Splash", "Gameplay", "MainMenu"});
    }
    CodeScenes scenes;
};

TEST_F(SceneTest, LoadByNameOrIndexReplacesTheSceneButKeepsSurvivingObjects) {
    engine().LoadScene("Splash");
    Frame();
    EXPECT_EQ(engine().activeSceneIndex(), 0);
    engine::Ref<engine::GameObject> splashRoot = engine().Find("Splash-root");
    engine::Ref<Survivor> keep = engine().FindObjectOfType<Survivor>();
    ASSERT_TRUE(splashRoot);
    ASSERT_TRUE(keep);

    engine().LoadScene(1);
    Frame();
    EXPECT_FALSE(splashRoot);
    EXPECT_TRUE(keep);
    EXPECT_TRUE(engine().Find("Gameplay-root"));
    EXPECT_EQ(engine().activeSceneName(), "Gameplay");

    engine().LoadScene("MainMenu");
    Frame();
    EXPECT_TRUE(keep);
    // Left are "persistent" and "MainMenu-root"; a third object would mean the Gameplay root had
    // stayed behind.
    EXPECT_EQ(engine().ObjectCount(), 2u);
}

TEST_F(SceneTest, UnknownSceneIsLoggedAndChangesNothing) {
    engine().LoadScene("Gameplay");
    Frame();
    engine().LoadScene("NoSuchScene");
    // The last index in the list is 2, so this load fails too and logs the second error.
    engine().LoadScene(7);
    Frame();
    EXPECT_EQ(engine().activeSceneName(), "Gameplay");
    EXPECT_EQ(log_.Errors().size(), 2u);
    EXPECT_EQ(scenes.builds["Gameplay"], 1);
}

TEST_F(SceneTest, InstantiateAtRootTakesTemplatePoseAndUnderAParentItsLocalPose) {
    CodeTemplate thing;
    engine::GameObject& parent = engine().CreateObject("parent");
    parent.transform().localPosition = {10.0f, 0.0f, 0.0f};

    engine::Ref<engine::GameObject> atRoot = engine().Instantiate(thing);
    engine::Ref<engine::GameObject> under = engine().Instantiate(thing, &parent.transform());
    ASSERT_TRUE(atRoot && under);
    EXPECT_EQ(atRoot->transform().position(), glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(under->transform().localPosition, glm::vec3(1.0f, 2.0f, 3.0f));
    // The parent stands at x = 10 and the template's own x is 1, which now counts as local: 10 + 1
    // = 11.
    EXPECT_NEAR(under->transform().position().x, 11.0f, 1e-5f);
    EXPECT_EQ(&under->transform().root(), &parent.transform());
    // The Marker sits on the child "Part", so the search has to go below the instantiated root.
    EXPECT_TRUE(under->GetComponentInChildren<Marker>());
}

TEST(RandomTest, RangeStaysInsideHalfOpenIntervalAndRepeatsForASeed) {
    engine::Random a(42);
    engine::Random b(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = a.Range(0, 40);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 40);
        ASSERT_EQ(v, b.Range(0, 40));
        seen.insert(v);
    }
    // With about 50 draws per value on average, a missing one means that Range cannot reach it.
    EXPECT_EQ(seen.size(), 40u);
    // An empty or reversed range yields its lower bound.
    EXPECT_EQ(a.Range(5, 5), 5);
    EXPECT_EQ(a.Range(5, 2), 5);
    // The width of this range, 4294967295, does not fit a 32-bit int, so Range must not compute it
    // as one.
    EXPECT_LT(a.Range(-2147483647 - 1, 2147483647), 2147483647);
}

}  // namespace
