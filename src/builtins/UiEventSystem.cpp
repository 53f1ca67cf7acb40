#include "builtins/UiEventSystem.h"

#include "builtins/Screen.h"
#include "builtins/Ui.h"
#include "builtins/UiCanvas.h"
#include "engine/Engine.h"
#include "engine/Guard.h"
#include "platform/PointerInput.h"

namespace builtins {
namespace {

/// The element that takes the pointer as a button that clicks: none unless it is an
/// interactable button. A button that is not interactable still takes the press, and clicks
/// nothing.
engine::Ref<Button> InteractableButton(UiElement* target) {
    auto* button = dynamic_cast<Button*>(target);
    if (button && button->interactable) {
        return button->GetRef<Button>();
    }
    return {};
}

}  // namespace

UiElement* UiEventSystem::PointerTargetAt(engine::Engine& engine, const glm::vec2& point,
                                          const platform::UiCanvas& canvas) {
    const std::vector<UiElement*> elements = UiElementsInDrawOrder(engine);
    // The last one drawn is on top.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if ((*it)->raycastTarget && (*it)->Contains(point, canvas)) {
            return *it;
        }
    }
    return nullptr;
}

engine::Ref<Button> UiEventSystem::ButtonAt(engine::Engine& engine, const glm::vec2& point,
                                            const platform::UiCanvas& canvas) {
    return InteractableButton(PointerTargetAt(engine, point, canvas));
}

void UiEventSystem::EarlyFrame(engine::Engine& engine) {
    const platform::PointerState state = pointer_.Primary();
    if (!state.pressedThisFrame && !state.releasedThisFrame) {
        if (!state.held) {
            pressOverUi_ = false;
        }
        return;
    }
    const platform::UiCanvas screen = UiCanvasOf(engine);
    if (state.pressedThisFrame) {
        // One look at the UI answers both: whether the UI takes the press, and which button.
        UiElement* target = PointerTargetAt(engine, state.position, screen);
        pressOverUi_ = target != nullptr;
        pressed_ = InteractableButton(target);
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
