#include "builtins/UiEventSystem.h"

#include "builtins/Screen.h"
#include "builtins/Ui.h"
#include "builtins/UiCanvas.h"
#include "engine/Engine.h"
#include "engine/Guard.h"
#include "platform/PointerInput.h"

namespace builtins {

engine::Ref<Button> UiEventSystem::ButtonAt(engine::Engine& engine, const glm::vec2& point,
                                            const glm::vec2& screen) {
    const std::vector<UiElement*> elements = UiElementsInDrawOrder(engine);
    // The last one drawn is on top.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        auto* button = dynamic_cast<Button*>(*it);
        if (button && button->interactable && button->Contains(point, screen)) {
            return button->GetRef<Button>();
        }
    }
    return {};
}

void UiEventSystem::EarlyFrame(engine::Engine& engine) {
    const platform::PointerState state = pointer_.Primary();
    if (!state.pressedThisFrame && !state.releasedThisFrame) {
        return;
    }
    const glm::vec2 screen = ScreenPixelSize(engine);
    if (state.pressedThisFrame) {
        pressed_ = ButtonAt(engine, state.position, screen);
        return;
    }
    engine::Ref<Button> armed = pressed_;
    pressed_.Reset();
    if (armed && ButtonAt(engine, state.position, screen) == armed) {
        // A listener that throws ends only this click, as any other step of the frame.
        engine::RunGuarded("Button.onClick", [&armed] { armed->Click(); });
    }
}

}  // namespace builtins
