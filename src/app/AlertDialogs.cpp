/*
 * Keeps a map from alert id to dialog root in step with the list of alerts on screen. Each
 * LateFrame first builds a dialog for every listed id whose reference is empty, then destroys and
 * forgets the dialogs whose id is no longer listed. Build hangs all layers, texts and buttons
 * under one root object, so the map has to hold only that root. A press travels back to the alerts
 * by id and button index and leaves the dialog alone; a later LateFrame removes it once the alert
 * has dropped off the list.
 */
#include "app/AlertDialogs.h"

#include <algorithm>
#include <set>
#include <vector>

#include "backends/sim/SimNativeAlert.h"
#include "builtins/Ui.h"
#include "engine/Delegate.h"
#include "engine/Engine.h"

namespace app {
namespace {

// The dialog in reference pixels (720x1280, see builtins::UiElement), round the screen's centre.
constexpr float kPanelWidth = 660.0f;
constexpr float kPanelHeight = 340.0f;
// Together with the heights set in Build the rows stay apart: title 65 to 125, message -10 to 40,
// buttons -138 to -52, inside the panel's -170 to 170.
constexpr float kTitleY = 95.0f;
constexpr float kMessageY = 15.0f;
constexpr float kButtonsY = -95.0f;
constexpr float kButtonHeight = 86.0f;
constexpr float kButtonGap = 20.0f;
constexpr float kTitleSize = 38.0f;
constexpr float kMessageSize = 28.0f;
/// Average glyph width of the UI font as a share of its size, to shrink long texts to fit.
constexpr float kGlyphWidth = 0.56f;

const glm::vec4 kDim{0.0f, 0.0f, 0.0f, 0.5f};
const glm::vec4 kPanel{0.96f, 0.96f, 0.97f, 1.0f};
const glm::vec4 kTitle{0.08f, 0.08f, 0.1f, 1.0f};
const glm::vec4 kMessage{0.22f, 0.22f, 0.26f, 1.0f};
const glm::vec4 kButton{0.16f, 0.42f, 0.9f, 1.0f};

// Adds a child of `parent` carrying one T, anchored to the middle so that `offset` counts from the
// centre. The returned reference lets the caller set what only T has, such as a label or font
// size.
template <class T>
T& Element(engine::Engine& engine, engine::GameObject& parent, const std::string& name,
           glm::vec2 offset, glm::vec2 size, glm::vec4 color) {
    engine::GameObject& o = engine.CreateObject(name, &parent.transform());
    T& element = o.AddComponent<T>();
    element.anchor = {0.5f, 0.5f};
    element.offset = offset;
    element.size = size;
    element.color = color;
    return element;
}

/// The largest size up to `size` at which `text` fits in `width` reference pixels.
float Fitting(const std::string& text, float size, float width) {
    const float needed =
        kGlyphWidth * size * static_cast<float>(std::max<std::size_t>(text.size(), 1));
    // Needed width grows in proportion to the size, so one scaling is enough: a title of 30 chars
    // at 38 needs 638.4, and in 620 it gets about 36.9. There is no lower limit.
    return needed > width ? size * width / needed : size;
}

}  // namespace

void AlertDialogs::LateFrame(engine::Engine& engine) {
    const std::vector<platform::sim::SimNativeAlert::OnScreen> shown = alerts_.AlertsOnScreen();
    std::set<std::uint64_t> open;
    for (const auto& alert : shown) {
        open.insert(alert.id);
        // Indexing inserts an empty reference for a new id, so the one test below covers both a
        // new alert and a dialog whose object has gone.
        engine::Ref<engine::GameObject>& dialog = dialogs_[alert.id];
        if (!dialog) {
            dialog = Build(engine, alert.id, alert.title, alert.message, alert.buttons);
        }
    }
    for (auto it = dialogs_.begin(); it != dialogs_.end();) {
        if (open.contains(it->first)) {
            ++it;
            continue;
        }
        // The object may have gone before its alert closed; then only the map entry is left to
        // remove.
        if (it->second) {
            engine.Destroy(it->second);
        }
        // Erasing invalidates the iterator, so the loop goes on from the one returned.
        it = dialogs_.erase(it);
    }
}

engine::Ref<engine::GameObject> AlertDialogs::Build(engine::Engine& engine, std::uint64_t id,
                                                    const std::string& title,
                                                    const std::string& message,
                                                    const std::vector<std::string>& buttons) {
    engine::GameObject& root = engine.CreateObject(kDialogName);
    // The dim layer keeps the game visible but plainly behind the alert, and takes every press
    // that misses the alert's buttons: nothing behind a native alert can be touched.
    Element<builtins::Image>(engine, root, "Dim", {0.0f, 0.0f}, {6000.0f, 6000.0f}, kDim)
        .raycastTarget = true;
    Element<builtins::Image>(engine, root, "Panel", {0.0f, 0.0f}, {kPanelWidth, kPanelHeight},
                             kPanel)
        .raycastTarget = true;
    const float textWidth = kPanelWidth - 2.0f * kButtonGap;
    auto& titleText =
        Element<builtins::Text>(engine, root, "Title", {0.0f, kTitleY}, {textWidth, 60.0f}, kTitle);
    titleText.text = title;
    titleText.fontSize = Fitting(title, kTitleSize, textWidth);
    auto& messageText = Element<builtins::Text>(engine, root, "Message", {0.0f, kMessageY},
                                                {textWidth, 50.0f}, kMessage);
    messageText.text = message;
    messageText.fontSize = Fitting(message, kMessageSize, textWidth);

    const auto count = static_cast<float>(buttons.size());
    // The buttons share the text width evenly: two get (620 - 20) / 2 = 300 each, centred at -160
    // and 160; a single one gets all 620, centred at 0.
    const float width = (textWidth - (count - 1.0f) * kButtonGap) / count;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const float x =
            -0.5f * textWidth + 0.5f * width + static_cast<float>(i) * (width + kButtonGap);
        auto& button = Element<builtins::Button>(engine, root, "Button" + std::to_string(i),
                                                 {x, kButtonsY}, {width, kButtonHeight}, kButton);
        button.label = buttons[i];
        button.fontSize = 40.0f;
        const int index = static_cast<int>(i);
        // The id and index are copied because the listener runs long after this loop; `this` is
        // held as a pointer, so the object must outlive its dialogs' buttons.
        button.onClick.AddListener(
            engine::Delegate<void()>::Lambda([this, id, index] { alerts_.Press(id, index); }));
    }
    return root.GetRef();
}

}  // namespace app
