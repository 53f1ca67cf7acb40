/*
 * Checks how key presses become actions: ActionOfKey gives one key at most one action, and
 * RequestsOfKeys folds a list of presses into one set of flags. Both are called with fixed keys,
 * so no window is needed.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "app/KeyActions.h"

namespace {

using app::KeyAction;
using platform::CharacterKey;
using platform::Key;

TEST(KeyActions, EachKnownKeyHasItsActionAndOtherKeysNone) {
    struct Case {
        Key key;
        std::optional<KeyAction> action;
    };
    const Case cases[] = {
        {Key::Escape, KeyAction::Quit},
        {Key::F1, KeyAction::ToggleStats},
        {Key::F11, KeyAction::ToggleFullScreen},
        {Key::F12, KeyAction::Screenshot},
        {CharacterKey('t'), KeyAction::AdTestPanel},
        {CharacterKey('T'), KeyAction::AdTestPanel},
        {CharacterKey('u'), KeyAction::RateDialog},
        {CharacterKey('i'), KeyAction::IosRateMenu},
        {CharacterKey('r'), std::nullopt},
        {CharacterKey('a'), KeyAction::AdInspector},
        {CharacterKey('3'), KeyAction::InspectorFilter},
        {CharacterKey('7'), std::nullopt},
        {Key::None, std::nullopt},
    };
    for (const Case& c : cases) {
        // The key is printed as its number when a case fails.
        EXPECT_EQ(app::ActionOfKey(c.key), c.action) << static_cast<int>(c.key);
    }
    // A character without a key of its own becomes Key::None, which has no action in the table
    // above.
    EXPECT_EQ(CharacterKey('-'), Key::None);
}

TEST(KeyActions, ARequestIsOneHoweverOftenAndAToggleFlipsPerPress) {
    // Neither letter has an action, so no flag may be set.
    const app::KeyRequests none = app::RequestsOfKeys({CharacterKey('r'), CharacterKey('x')});
    EXPECT_FALSE(none.quit || none.toggleStats || none.toggleFullScreen || none.screenshot ||
                 none.adTestPanel || none.rateDialog || none.iosRateMenu);

    // The two presses of t leave one request, the single F1 turns its flag on, and the two of F11
    // turn theirs on and off again.
    const app::KeyRequests some = app::RequestsOfKeys(
        {CharacterKey('t'), Key::F1, CharacterKey('t'), Key::F11, Key::F11, Key::F12});
    EXPECT_TRUE(some.adTestPanel);
    EXPECT_TRUE(some.toggleStats);
    EXPECT_FALSE(some.toggleFullScreen) << "pressed twice, full screen flips back";
    EXPECT_TRUE(some.screenshot);
    EXPECT_FALSE(some.quit || some.rateDialog || some.iosRateMenu);
}

}  // namespace
