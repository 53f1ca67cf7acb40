#include "builtins/UiEventSystem.h"

#include "builtins/Screen.h"
#include "builtins/Ui.h"
#include "builtins/UiCanvas.h"
#include "engine/Engine.h"
#include "engine/Guard.h"
#include "platform/PointerInput.h"

namespace builtins {

UiElement* UiEventSystem::PointerTargetAt(engine::Engine& engine, const glm::vec2& point,
                                          const glm::vec2& screen) {
    const std::vector<UiElement*> elements = UiElementsInDrawOrder(engine);
    // The last one drawn is on top.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if ((*it)->raycastTarget && (*it)->Contains(point, screen)) {
            return *it;
        }
    }
    return nullptr;
}

engine::Ref<Button> UiEventSystem::ButtonAt(engine::Engine& engine, const glm::vec2& point,
                                            const glm::vec2& screen) {
    // A button that is not interactable still takes the press, and clicks nothing.
    auto* button = dynamic_cast<Button*>(PointerTargetAt(engine, point, screen));
    if (button && button->interactable) {
        return button->GetRef<Button>();
    }
    return {};
}

void UiEventSystem::EarlyFrame(engine::Engine& engine) {
    const platform::PointerState state = pointer_.Primary();
    if (!state.pressedThisFrame && !state.releasedThisFrame) {
        if (!state.held) {
            pressOverUi_ = false;
        }
        return;
    }
    const glm::vec2 screen = ScreenPixelSize(engine);
    if (state.pressedThisFrame) {
        pressOverUi_ = PointerTargetAt(engine, state.position, screen) != nullptr;
        pressed_ = ButtonAt(engine, state.position, screen);
        return;
    }
    // The release frame still belongs to the press: pressOverUi_ holds until the next frame.
    engine::Ref<Button> armed = pressed_;
    pressed_.Reset();
    if (armed && ButtonAt(engine, state.position, screen) == armed) {
        // A listener that throws ends only this click, as any other step of the frame.
        engine::RunGuarded("Button.onClick", [&armed] { armed->Click(); });
    }
}

}  // namespace builtins
