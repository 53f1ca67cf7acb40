/*
 * Follows the characters of a placed level through spawn, grab, release and restart, and checks
 * their skins, emojis, sounds and place in the level's list. Most tests register a level template
 * with the loader, start the scene and wait until the level is placed before they take characters
 * from it. Skins and emojis arrive over later frames, so a Frames call stands between an action
 * and the check of what it loaded. The loader's request record and the audio source's played list
 * are the evidence for loads and sounds.
 */
#include <gtest/gtest.h>

#include <set>

#include "LevelLoopFixture.h"
#include "builtins/Animator.h"
#include "builtins/Renderers.h"

namespace gameplay_test {
namespace {

using gameplay::GrabableCharacter;

class GrabableCharacterTest : public LevelLoopFixture {
  protected:
    // An empty material reads as "none", so a character whose skin is missing can be compared as a
    // string like the others.
    static std::string MaterialOf(const GrabableCharacter& c) {
        const auto& m = c.skinnedMeshRenderer->material;
        return m ? m->path() : "none";
    }
    /// The emoji prop a copy came from ("Emojis/Emoji7" for "Emoji7").
    static std::string PropOf(const engine::Ref<engine::GameObject>& emoji) {
        // Relies on the copy keeping the prop's bare name; a suffix added on copying would break
        // the path built here.
        return emoji ? "Emojis/" + emoji->name() : "none";
    }
    // Returns a copy of the list, so a release that shortens the level's own list does not shift
    // the indices a test goes on using.
    std::vector<engine::Ref<GrabableCharacter>> Characters() { return CurrentLevel()->characters; }
};

TEST_F(GrabableCharacterTest, SkinsArriveOneAfterAnotherFromTheConfiguredSetOnly) {
    // Index 2 keeps its own material, which leaves 6 - 1 = 5 characters to dress and so the five
    // skin requests counted at the end.
    loader_.AddTemplate("LevelPrefabs/Level0", LevelJson(0, 6, /*ownMaterialAt=*/2));
    StartScene(1);
    ASSERT_TRUE(RunUntilLevelPlaced());
    const auto characters = Characters();
    // The frame of the copy: configured materials, no emojis.
    for (const auto& c : characters) {
        EXPECT_EQ(MaterialOf(*c), c == characters[2] ? kOwnMaterial : kConfiguredMaterial);
        EXPECT_FALSE(c->emojiOne);
        EXPECT_FALSE(c->emojiTwo);
    }
    // Five dressed characters, one load each, one after another: the last is not dressed
    // before five frames have passed.
    Frames(5);
    EXPECT_EQ(MaterialOf(*characters[5]), kConfiguredMaterial);
    // Three more frames, eight in all, let the last load come in.
    Frames(3);
    std::set<std::string> skins;
    for (const auto& c : characters) {
        if (c == characters[2]) {
            EXPECT_EQ(MaterialOf(*c), kOwnMaterial);
            continue;
        }
        // Several characters may draw the same skin, so the set is checked for membership and not
        // for size.
        skins.insert(MaterialOf(*c));
    }
    for (const std::string& s : skins) {
        EXPECT_TRUE(s == "Skins/Skin0" || s == "Skins/Skin1") << s;
    }
    EXPECT_EQ(loader_.RequestsOf("Skins/").size(), 5u);
}

TEST_F(GrabableCharacterTest, EmojisComeUpAtSpawnAndSwitchOnTheGrab) {
    loader_.AddTemplate("LevelPrefabs/Level0", LevelJson(0, 6));
    StartScene(1);
    ASSERT_TRUE(RunUntilLevelPlaced());
    Frames(4);
    std::set<std::string> props;
    for (const auto& c : Characters()) {
        ASSERT_TRUE(c->emojiOne);
        ASSERT_TRUE(c->emojiTwo);
        EXPECT_TRUE(c->emojiOne->activeSelf());
        EXPECT_FALSE(c->emojiTwo->activeSelf());
        EXPECT_EQ(c->emojiOne->transform().parent(), &c->emojiParent->transform());
        EXPECT_EQ(c->emojiTwo->transform().parent(), &c->emojiParent->transform());
        // The template's own local position under the parent.
        EXPECT_EQ(c->emojiOne->transform().localPosition, glm::vec3(0.0f, 0.5f, 0.0f));
        // Collected by loader path, to check below which props were drawn.
        props.insert(PropOf(c->emojiOne));
        props.insert(PropOf(c->emojiTwo));
    }
    EXPECT_FALSE(props.contains("Emojis/Emoji40"));
    // Two props for each of six characters make 12 requests, even where two draws name the same
    // prop.
    EXPECT_EQ(loader_.RequestsOf("Emojis/").size(), 12u);

    // Held by Ref from before the release, because the release takes the character out of the list
    // and index 3 would then be another one.
    const auto c = Characters()[3];
    Grab(*c);
    EXPECT_FALSE(c->animator->enabled());
    EXPECT_FALSE(c->emojiOne->activeSelf());
    EXPECT_TRUE(c->emojiTwo->activeSelf());
    ASSERT_EQ(audioSource_->played().size(), 1u);
    // rfind with position 0 can match at the start alone, so this is a prefix test that leaves
    // open which grunt was drawn.
    EXPECT_EQ(audioSource_->played()[0].rfind("Audio/Grunt", 0), 0u);

    Release(*c);
    EXPECT_EQ(CurrentLevel()->characters.size(), 5u);
    ASSERT_EQ(audioSource_->played().size(), 2u);
    EXPECT_EQ(audioSource_->played()[1].rfind("Audio/Scream", 0), 0u);
    // Nothing reverts: no animation, the second emoji stays.
    EXPECT_FALSE(c->animator->enabled());
    EXPECT_TRUE(c->emojiTwo->activeSelf());

    // A released character can be grabbed and released again; the level does not change.
    Grab(*c);
    Release(*c);
    EXPECT_EQ(CurrentLevel()->characters.size(), 5u);
    // Two sounds from the first grab and release plus two from the second.
    EXPECT_EQ(audioSource_->played().size(), 4u);
}

TEST_F(GrabableCharacterTest, GrabBeforeTheEmojisArriveLeavesThemAsAtSpawn) {
    loader_.AddTemplate("LevelPrefabs/Level0", LevelJson(0, 2));
    StartScene(1);
    ASSERT_TRUE(RunUntilLevelPlaced());
    const auto c = Characters()[0];
    // No frame has passed since the level was placed, so the emojis are still on their way when
    // the grab comes.
    Grab(*c);
    EXPECT_FALSE(c->animator->enabled());
    EXPECT_EQ(audioSource_->played().size(), 1u);
    Frames(4);
    ASSERT_TRUE(c->emojiOne);
    ASSERT_TRUE(c->emojiTwo);
    // The grab's switch is not made up for later: emojis that arrive after it take their spawn
    // state, first one shown, second hidden.
    EXPECT_TRUE(c->emojiOne->activeSelf());
    EXPECT_FALSE(c->emojiTwo->activeSelf());
}

TEST_F(GrabableCharacterTest, ReleasesDuringTheSkinWalkKeepItInsideTheList) {
    loader_.AddTemplate("LevelPrefabs/Level0", LevelJson(0, 6));
    StartScene(1);
    ASSERT_TRUE(RunUntilLevelPlaced());
    // The copy keeps the six original indices valid while the level's list shrinks.
    const auto all = Characters();
    // Shorten the list under the walk: the first one at once, then the last two while their
    // skins are loading.
    Release(*all[0]);
    Frames(2);
    Release(*all[4]);
    Release(*all[5]);
    Frames(10);
    // Indices 1, 2 and 3 are left, and all three must be dressed although the list changed under
    // the walk.
    ASSERT_EQ(CurrentLevel()->characters.size(), 3u);
    for (const auto& c : CurrentLevel()->characters) {
        EXPECT_NE(MaterialOf(*c), kConfiguredMaterial) << c->gameObject().name();
    }
    // An upper bound, since a released character may or may not have had its load requested by
    // then.
    EXPECT_LE(loader_.RequestsOf("Skins/").size(), 6u);
}

TEST_F(GrabableCharacterTest, RestartDrawsNewSkinsAndEmojisForEveryCharacter) {
    loader_.AddTemplate("LevelPrefabs/Level0", LevelJson(0, 4));
    StartScene(1);
    ASSERT_TRUE(RunUntilLevelPlaced());
    Frames(8);
    EXPECT_EQ(loader_.RequestsOf("Skins/").size(), 4u);
    EXPECT_EQ(loader_.RequestsOf("Emojis/").size(), 8u);
    restartButton_->Click();
    Frames(8);
    // The restarted level asks again for its four characters: 4 + 4 skins and 8 + 8 emojis.
    EXPECT_EQ(loader_.RequestsOf("Skins/").size(), 8u);
    EXPECT_EQ(loader_.RequestsOf("Emojis/").size(), 16u);
    for (const auto& c : Characters()) {
        EXPECT_NE(MaterialOf(*c), kConfiguredMaterial);
        EXPECT_TRUE(c->emojiOne);
    }
}

TEST_F(GrabableCharacterTest, MissingPropsAndSkinsAreSkippedWithALogLine) {
    loader_.AddTemplate("LevelPrefabs/Level0", LevelJson(0, 3));
    // The props go before the scene starts, so the first load already misses them.
    for (int i = 0; i <= 40; ++i) {
        loader_.Remove("Emojis/Emoji" + std::to_string(i));
    }
    loader_.Remove("Skins/Skin0");
    loader_.Remove("Skins/Skin1");
    StartScene(1);
    ASSERT_TRUE(RunUntilLevelPlaced());
    Frames(8);
    int missingEmojiLines = 0;
    int missingSkinLines = 0;
    for (const auto& line : log_.Texts()) {
        // The comparison adds 0 or 1, which counts the lines with this prefix.
        missingEmojiLines += line.rfind("Emoji prop not found at path: Emojis/Emoji", 0) == 0;
        missingSkinLines += line.rfind("Skin material not found at path: Skins/Skin", 0) == 0;
    }
    // Three characters with two emojis and one skin each give 6 and 3 lines.
    EXPECT_EQ(missingEmojiLines, 6);
    EXPECT_EQ(missingSkinLines, 3);
    for (const auto& c : Characters()) {
        EXPECT_FALSE(c->emojiOne);
        // A failed skin load leaves no material at all, not the configured one.
        EXPECT_EQ(MaterialOf(*c), "none");
        Grab(*c);
        EXPECT_FALSE(c->animator->enabled());
    }
    EXPECT_TRUE(log_.Errors().empty());
}

TEST_F(GrabableCharacterTest, WithoutManagersTheStepsThatNeedThemAreSkipped) {
    // A level copy outside the gameplay scene: no GameManager, no AudioManager.
    loader_.AddTemplate("LevelPrefabs/Level0", LevelJson(0, 2));
    auto level = engine().Instantiate(*loader_.LoadTemplate("LevelPrefabs/Level0"));
    ASSERT_TRUE(level);
    Frames(6);
    // A reference, unlike the copy from Characters(), so a removal by the release would show in
    // its size.
    auto& list = level->GetComponent<gameplay::Level>()->characters;
    const auto c = list[0];
    EXPECT_FALSE(c->emojiOne);
    Grab(*c);
    Release(*c);
    EXPECT_FALSE(c->animator->enabled());
    EXPECT_EQ(list.size(), 2u);
    // The LoadTemplate call above leaves no entry here, so an empty record means that no skin or
    // emoji was asked for.
    EXPECT_TRUE(loader_.requests().empty());
}

TEST_F(GrabableCharacterTest, DisabledCharacterHearsNoGrab) {
    loader_.AddTemplate("LevelPrefabs/Level0", LevelJson(0, 2));
    StartScene(1);
    ASSERT_TRUE(RunUntilLevelPlaced());
    const auto c = Characters()[0];
    c->SetEnabled(false);
    Grab(*c);
    Release(*c);
    EXPECT_TRUE(c->animator->enabled());
    // The release goes unheard too, so the character stays in the list until it is enabled and
    // released again.
    EXPECT_EQ(CurrentLevel()->characters.size(), 2u);
    c->SetEnabled(true);
    Grab(*c);
    Release(*c);
    EXPECT_EQ(CurrentLevel()->characters.size(), 1u);
}

TEST_F(GrabableCharacterTest, SoundsDrawFromTheirOwnListAndAnEmptyListIsSilent) {
    StartScene(1);
    auto manager = engine().FindObjectOfType<gameplay::AudioManager>();
    ASSERT_TRUE(manager);
    EXPECT_EQ(gameplay::AudioManager::instance, manager);
    std::set<std::string> webs;
    // With an even draw from two clips, the chance that 40 draws miss one of them is 2 / 2^40.
    for (int i = 0; i < 40; ++i) {
        manager->PlayRandomWebClip();
    }
    for (const std::string& p : audioSource_->played()) {
        webs.insert(p);
    }
    EXPECT_EQ(webs, (std::set<std::string>{"Audio/Web0", "Audio/Web1"}));
    manager->gruntClips.clear();
    manager->PlayRandomGrunt();
    // Still the 40 web clips: the grunt drawn from the empty list added nothing.
    EXPECT_EQ(audioSource_->played().size(), 40u);
}

}  // namespace
}  // namespace gameplay_test
