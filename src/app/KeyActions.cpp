/*
 * Turns the keys pressed into requests in two steps: ActionOfKey names the action of one key, and
 * RequestsOfKeys folds a whole list of them, in order, into one KeyRequests. Digits are recognised
 * by InspectorFilterOf, which both functions call, so the range of filters is set in one place.
 * Nothing is kept between calls, and no action is carried out here.
 */
#include "app/KeyActions.h"

#include <utility>

namespace app {

std::optional<KeyAction> ActionOfKey(platform::Key key) {
    using platform::CharacterKey;
    using platform::Key;
    static constexpr std::pair<Key, KeyAction> kTable[] = {
        {Key::Escape, KeyAction::Quit},
        {Key::F1, KeyAction::ToggleStats},
        {Key::F11, KeyAction::ToggleFullScreen},
        {Key::F12, KeyAction::Screenshot},
        {CharacterKey('t'), KeyAction::AdTestPanel},
        {CharacterKey('u'), KeyAction::RateDialog},
        {CharacterKey('i'), KeyAction::IosRateMenu},
        {CharacterKey('a'), KeyAction::AdInspector},
        {CharacterKey('j'), KeyAction::InspectorOlder},
        {CharacterKey('k'), KeyAction::InspectorNewer},
    };
    // The digits have no row in the table below. The test is whether there is a filter, not its
    // value: key 1 gives filter 0 and still counts.
    if (InspectorFilterOf(key)) {
        return KeyAction::InspectorFilter;
    }
    for (const auto& [k, action] : kTable) {
        if (k == key) {
            return action;
        }
    }
    return std::nullopt;
}

std::optional<int> InspectorFilterOf(platform::Key key) {
    for (char digit = '0'; digit <= '5'; ++digit) {
        if (platform::CharacterKey(digit) == key) {
            // '0' gives -1 and '3' gives 2.
            return digit - '0' - 1;
        }
    }
    return std::nullopt;
}

KeyRequests RequestsOfKeys(const std::vector<platform::Key>& keys) {
    KeyRequests requests;
    for (const platform::Key key : keys) {
        const std::optional<KeyAction> action = ActionOfKey(key);
        // A key without an action must be left out, as the optional is read without a check below.
        if (!action) {
            continue;
        }
        switch (*action) {
            case KeyAction::Quit:
                requests.quit = true;
                break;
            case KeyAction::ToggleStats:
                // Two presses in one list cancel out, three flip once.
                requests.toggleStats = !requests.toggleStats;
                break;
            case KeyAction::ToggleFullScreen:
                requests.toggleFullScreen = !requests.toggleFullScreen;
                break;
            case KeyAction::Screenshot:
                requests.screenshot = true;
                break;
            case KeyAction::AdTestPanel:
                requests.adTestPanel = true;
                break;
            case KeyAction::RateDialog:
                requests.rateDialog = true;
                break;
            case KeyAction::IosRateMenu:
                requests.iosRateMenu = true;
                break;
            case KeyAction::AdInspector:
                requests.toggleInspector = !requests.toggleInspector;
                break;
            case KeyAction::InspectorFilter:
                // Not empty here, as ActionOfKey answers InspectorFilter only when this same call
                // finds one; a later digit replaces an earlier one.
                requests.inspectorFilter = InspectorFilterOf(key);
                break;
            case KeyAction::InspectorOlder:
                // J, J, K in one list leaves 1.
                ++requests.inspectorScroll;
                break;
            case KeyAction::InspectorNewer:
                --requests.inspectorScroll;
                break;
        }
    }
    return requests;
}

}  // namespace app
