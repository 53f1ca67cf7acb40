/*
 * Turns one look's keys and typed text into the inspector's next state, and puts a finished edit
 * into force. The first function works on its own copy of the view, calls no service and reports
 * through the step it returns. An edit takes effect only once the step's `applied` value is given
 * to the second function, which tells the backend first and then the analytics manager.
 */
#include "app/RemoteValueEditor.h"

#include "analytics/QZAnalysisManager.h"
#include "backends/sim/SimRemoteConfigService.h"
#include "engine/Log.h"

namespace app {

RemoteEditStep EditRemoteValues(AdInspectorView view, const std::vector<platform::Key>& keys,
                                const std::string& typed,
                                const analytics::FbRemoteValuesState& values) {
    using platform::Key;
    RemoteEditStep step;
    if (!view.visible) {
        view.editText.reset();
        step.view = view;
        step.unused = keys;
        return step;
    }
    // The window tells the text apart from the keys, not their order: the text comes first.
    if (view.editText) {
        for (const char c : typed) {
            // The cast matters where char is signed: bytes from 0x80 up, as in UTF-8 text, would
            // be negative there and be dropped as control characters.
            if (static_cast<unsigned char>(c) >= ' ' && c != '\x7f') {
                view.editText->push_back(c);
            }
        }
    }
    // The row steps below take a remainder by this count, so the key list must not be empty.
    const std::size_t count = RemoteKeys().size();
    for (const Key key : keys) {
        if (view.editText) {
            if (key == Key::F1 || key == Key::F11 || key == Key::F12) {
                // The window's own keys type nothing: the stats, full screen and screenshots
                // still answer while a value is edited.
                step.unused.push_back(key);
            } else if (key == Key::Escape) {
                view.editText.reset();
            } else if (key == Key::Backspace && !view.editText->empty()) {
                // With an empty text Backspace matches no branch and is swallowed; it does not
                // reach `unused`.
                view.editText->pop_back();
            } else if (key == Key::Enter) {
                if (!view.editText->empty()) {
                    step.applied = RemoteValueEdit{RemoteKeys()[view.remoteRow], *view.editText};
                }
                view.editText.reset();
            }
        } else if (key == Key::Up) {
            // The count is added first because the row is unsigned: with 5 rows, row 0 goes to (0
            // + 5 - 1) % 5 = 4 and does not wrap to a huge number.
            view.remoteRow = (view.remoteRow + count - 1) % count;
        } else if (key == Key::Down) {
            view.remoteRow = (view.remoteRow + 1) % count;
        } else if (key == Key::Enter) {
            // Later keys of the same look already act on this edit, so two Enters in one look open
            // the value and apply it unchanged.
            view.editText = RemoteValueText(values, RemoteKeys()[view.remoteRow]);
        } else {
            step.unused.push_back(key);
        }
    }
    step.view = view;
    return step;
}

void ApplyRemoteOverride(const RemoteValueEdit& edit,
                         platform::sim::SimRemoteConfigService& service) {
    const platform::RemoteValue value(edit.text);
    service.SetOverride(edit.key, value);
    engine::Log::Info("Remote value " + edit.key + " overridden in the ad inspector: " + edit.text);
    if (analytics::QZAnalysisManager* manager = analytics::QZAnalysisManager::Instance.Get()) {
        manager->ApplyRemoteValues({{edit.key, value}});
    }
}

}  // namespace app
