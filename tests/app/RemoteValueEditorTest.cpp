// The ad inspector's remote value editor: its keys, its rows, and an applied edit reaching the
// game's next decision in a headless run of the shipped game.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "adpolicy/AdConstants.h"
#include "ads/AdsTypes.h"
#include "analytics/AnalyticsTypes.h"
#include "analytics/FbRemoteValues.h"
#include "app/AdLayerChecks.h"
#include "app/Bot.h"
#include "app/Game.h"
#include "app/Options.h"
#include "app/PlatformServices.h"
#include "app/RemoteValueEditor.h"
#include "backends/sim/SimMediationSdk.h"
#include "backends/sim/SimRemoteConfigService.h"
#include "builtins/PhysicsSystem.h"
#include "engine/Clock.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using app::AdInspectorView;
using app::RemoteValueEdit;
using platform::CharacterKey;
using platform::Key;

AdInspectorView Shown() {
    AdInspectorView view;
    view.visible = true;
    return view;
}

TEST(RemoteValueEditor, KeysPickEditAndApplyAValueAndTakeEveryKeyWhileEditing) {
    const analytics::FbRemoteValuesState values;
    const auto step = [&values](AdInspectorView view, std::vector<Key> keys,
                                const std::string& typed = {}) {
        return app::EditRemoteValues(view, keys, typed, values);
    };

    // Down, the inspector: nothing is the editor's, and no edit stays open.
    AdInspectorView hidden;
    hidden.editText = "7";
    app::RemoteEditStep s = step(hidden, {Key::Down, Key::Enter, CharacterKey('a')}, "x");
    EXPECT_EQ(s.view.remoteRow, 0u);
    EXPECT_EQ(s.view.editText, std::nullopt);
    EXPECT_EQ(s.unused, (std::vector<Key>{Key::Down, Key::Enter, CharacterKey('a')}));

    // Up from the first row wraps to the last; Down comes back round. Other keys pass on.
    s = step(Shown(), {Key::Up, CharacterKey('3'), Key::Escape});
    EXPECT_EQ(s.view.remoteRow, app::RemoteKeys().size() - 1);
    EXPECT_EQ(s.unused, (std::vector<Key>{CharacterKey('3'), Key::Escape}));
    s = step(s.view, {Key::Down, Key::Down});
    EXPECT_EQ(s.view.remoteRow, 1u);

    // Enter edits from the value as it reads; text typed in that same look is not the value's.
    s = step(Shown(), {Key::Enter}, "q");
    EXPECT_EQ(s.view.editText, "5");
    EXPECT_TRUE(s.unused.empty());

    // While editing, the inspector's and the window's keys are typing, not actions.
    s = step(s.view, {Key::Backspace, CharacterKey('a'), CharacterKey('2'), Key::F12, Key::Escape},
             "a2");
    EXPECT_EQ(s.view.editText, std::nullopt) << "Escape drops the edit";
    EXPECT_EQ(s.applied, std::nullopt);
    EXPECT_EQ(s.unused, std::vector<Key>{Key::F12})
        << "not one key toggles, filters or quits; a screenshot is still taken";

    s = step(step(Shown(), {Key::Enter}).view, {Key::Backspace},
             "\x1b"
             "1");
    EXPECT_EQ(s.view.editText, "5") << "the text goes first, control characters left out";
    s = step(s.view, {Key::Backspace, Key::Backspace, Key::Enter}, "");
    EXPECT_EQ(s.applied, std::nullopt) << "an empty text applies nothing";
    EXPECT_EQ(s.view.editText, std::nullopt);

    s = step(step(Shown(), {Key::Down, Key::Enter}).view, {Key::Backspace, Key::Enter}, "3");
    EXPECT_EQ(s.applied, (RemoteValueEdit{"interGap10Onward", "2"}))
        << "typed 3 then Backspace in one look: the text comes before the keys";
    s = step(step(Shown(), {Key::Enter}).view, {Key::Backspace}, "");
    s = step(s.view, {Key::Enter}, "1");
    EXPECT_EQ(s.applied, (RemoteValueEdit{"interstitialLevelGap", "1"}));
    EXPECT_EQ(s.view.editText, std::nullopt);
}

TEST(RemoteValueEditor, RowsMarkThePickedValueAndShowTheTextBeingTyped) {
    app::AdInspectorInput input;
    AdInspectorView view = Shown();
    view.remoteRow = 2;
    std::vector<std::string> rows = app::RemoteEditRows(input, view);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], "  interstitialLevelGap 5 (default)");
    EXPECT_EQ(rows[2], "> bannerAdEnabled true (default)");
    view.editText = "fal";
    rows = app::RemoteEditRows(input, view);
    EXPECT_EQ(rows[2], "> bannerAdEnabled = fal_ (Enter applies, Esc drops)");
    EXPECT_EQ(rows[3], "  openAdEnabled true (default)");
}

/// The shipped game, headless on the virtual clock, its bot playing a few levels from a fresh
/// data folder.
class RemoteOverrideRunTest : public ::testing::Test {
  protected:
    RemoteOverrideRunTest() { ResetStatics(); }
    ~RemoteOverrideRunTest() override {
        bot.reset();
        game.reset();
        ResetStatics();
    }

    static void ResetStatics() {
        adpolicy::AdConstants::ResetToInitialValues();
        ads::ResetStatics();
        analytics::ResetStatics();
    }

    /// A launch on a data folder of its own, `name`.
    void Launch(const std::string& name, int levels) {
        app::Options options;
        options.headless = true;
        options.seed = 5;
        options.dataDir = data.Path() / name;
        game = std::make_unique<app::Game>(options, clock, fs::path(WEBGRAB_SOURCE_DIR) / "assets");
        bot = std::make_unique<app::Bot>(game->engine(), game->pointer(), options.seed, levels,
                                         [](const std::string&) {});
        platform::sim::SimMediationSdk& network = game->platformServices().mediation();
        bot->SetScreenCovered([&network] { return network.AdOnScreen().has_value(); });
        game->Boot();
    }

    /// Plays frames until `done` or the bot's budget runs out; returns whether `done`.
    template <class F>
    bool PlayUntil(F done) {
        for (std::int64_t i = 0; i < bot->FrameBudget(); ++i) {
            if (done()) {
                return true;
            }
            bot->BeforeFrame();
            clock.Advance(1.0 / 60.0);
            game->engine().Tick();
            bot->AfterFrame();
        }
        return done();
    }

    /// The level-break decisions of the run so far, as the timeline has them.
    int LevelBreaks() const {
        int count = 0;
        for (const app::AdTimelineEntry& e : game->adChecks().timeline().Entries()) {
            count += e.kind == app::AdTimelineEntry::Kind::Decision &&
                     e.text.rfind("level_break ", 0) == 0;
        }
        return count;
    }

    engine::VirtualClock clock;
    test::TempFolder data;
    testing_support::LogCapture log;
    std::unique_ptr<app::Game> game;
    std::unique_ptr<app::Bot> bot;
};

TEST_F(RemoteOverrideRunTest, AnEditAppliedInTheInspectorStepsTheNextLevelBreaks) {
    struct Case {
        const char* typed;
        /// Level-break decisions over the three levels: the default gap of 5 has none.
        int levelBreaks;
    };
    for (const Case& c : {Case{nullptr, 0}, Case{"1", 3}, Case{"2", 1}}) {
        SCOPED_TRACE(c.typed ? c.typed : "no edit");
        log.Clear();
        Launch(c.typed ? c.typed : "none", 3);
        // After the run's fetch has made its values current, so that the edit is what changes
        // them, not the fetch.
        ASSERT_TRUE(PlayUntil([this] { return log.Contains("Custom Firebase Fetched"); }));
        ASSERT_EQ(LevelBreaks(), 0);
        if (c.typed) {
            // Enter on the first row, Backspace over its "5", the new gap typed, Enter.
            const analytics::FbRemoteValuesState& now = analytics::FbRemoteValues::state_;
            app::RemoteEditStep s = app::EditRemoteValues(Shown(), {Key::Enter}, {}, now);
            s = app::EditRemoteValues(s.view, {Key::Backspace}, {}, now);
            s = app::EditRemoteValues(s.view, {Key::Enter}, c.typed, now);
            ASSERT_TRUE(s.applied.has_value());
            app::ApplyRemoteOverride(*s.applied, game->platformServices().remoteConfig());

            app::AdInspectorInput input;
            input.remote = analytics::FbRemoteValues::state_;
            input.remoteOverrides = game->platformServices().remoteConfig().overrides();
            EXPECT_EQ(app::RemoteRows(input)[0],
                      std::string("interstitialLevelGap ") + c.typed + " (overridden)");
        }
        ASSERT_TRUE(PlayUntil([this] { return bot->Done(); }));
        EXPECT_EQ(LevelBreaks(), c.levelBreaks);
        bot.reset();
        game.reset();
        ResetStatics();
    }
}

}  // namespace
