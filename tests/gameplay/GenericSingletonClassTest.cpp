#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "gameplay/GenericSingletonClass.h"
#include "support/EngineFixture.h"

namespace singleton_test {

class AlphaManager : public gameplay::GenericSingletonClass<AlphaManager> {
  public:
    int value = 3;
};

class BetaManager : public gameplay::GenericSingletonClass<BetaManager> {
  public:
    void Awake() override {
        GenericSingletonClass<BetaManager>::Awake();
        ++awakeCalls;
    }
    int awakeCalls = 0;
};

class Marker : public engine::Component {};

namespace {

/// Scenes made of nothing, so that a scene load only removes what does not survive it.
class EmptyScenes final : public engine::SceneSource {
  public:
    bool BuildScene(engine::Engine&, const std::string&,
                    std::vector<engine::GameObject*>&) override {
        return true;
    }
};

class GenericSingletonClassTest : public testing_support::EngineFixture {
  protected:
    GenericSingletonClassTest() {
        engine().SetSceneList({"First", "Second"});
        engine().SetSceneSource(&scenes_);
    }
    EmptyScenes scenes_;
};

TEST_F(GenericSingletonClassTest, ReadingWithNoCopyMakesAnObjectNamedAfterTheClass) {
    AlphaManager& made = AlphaManager::Instance();
    EXPECT_EQ(made.gameObject().name(), "AlphaManager");
    EXPECT_EQ(made.value, 3);
    EXPECT_EQ(&AlphaManager::Instance(), &made);
    EXPECT_EQ(engine().ObjectCount(), 1u);
}

TEST_F(GenericSingletonClassTest, FirstCopyRegistersAndSurvivesSceneLoads) {
    engine::GameObject& first = engine().CreateObject("Managers");
    AlphaManager& alpha = first.AddComponent<AlphaManager>();
    alpha.value = 9;
    engine().LoadScene("Second");
    Frame();
    ASSERT_FALSE(first.IsDestroyed());
    EXPECT_EQ(&AlphaManager::Instance(), &alpha);
    EXPECT_EQ(AlphaManager::Instance().value, 9);
}

TEST_F(GenericSingletonClassTest, SecondCopyRemovesItsWholeObject) {
    engine::GameObject& first = engine().CreateObject("First");
    AlphaManager& alpha = first.AddComponent<AlphaManager>();
    engine::GameObject& second = engine().CreateObject("Second");
    second.AddComponent<Marker>();
    engine::GameObject& child = engine().CreateObject("Child", &second.transform());
    second.AddComponent<AlphaManager>();
    EXPECT_TRUE(second.IsDestroyed());
    EXPECT_TRUE(child.IsDestroyed());
    EXPECT_EQ(&AlphaManager::Instance(), &alpha);
    Frame();
    EXPECT_EQ(engine().ObjectCount(), 1u);
}

TEST_F(GenericSingletonClassTest, EachDerivedClassKeepsItsOwnInstance) {
    engine::GameObject& o = engine().CreateObject("Managers");
    AlphaManager& alpha = o.AddComponent<AlphaManager>();
    BetaManager& beta = BetaManager::Instance();
    EXPECT_EQ(beta.gameObject().name(), "BetaManager");
    EXPECT_EQ(beta.awakeCalls, 1);
    EXPECT_EQ(&AlphaManager::Instance(), &alpha);
}

TEST_F(GenericSingletonClassTest, AfterTheInstanceIsDestroyedTheNextReadFindsOrMakesAnother) {
    AlphaManager& made = AlphaManager::Instance();
    engine().Destroy(made.gameObject());
    // A copy made meanwhile (inactive objects are not found) ...
    engine::GameObject& hidden = engine().CreateObject("Hidden");
    hidden.SetActive(false);
    hidden.AddComponent<AlphaManager>();
    engine::GameObject& shown = engine().CreateObject("Shown");
    AlphaManager& found = shown.AddComponent<AlphaManager>();
    // ... registered itself at its creation.
    EXPECT_EQ(&AlphaManager::Instance(), &found);
    engine().Destroy(shown);
    Frame();
    AlphaManager& again = AlphaManager::Instance();
    EXPECT_EQ(again.gameObject().name(), "AlphaManager");
}

}  // namespace
}  // namespace singleton_test
