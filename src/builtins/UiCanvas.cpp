/*
 * Gathers the UI elements by walking the object tree afresh on each call, adding an object's own
 * elements before those of its children.
 */
#include "builtins/UiCanvas.h"

#include "builtins/Ui.h"
#include "engine/Engine.h"

namespace builtins {
namespace {

void Walk(engine::GameObject& object, std::vector<UiElement*>& out) {
    // Returning here drops the whole subtree, so activeSelf is enough: an inactive ancestor has
    // already ended the walk.
    if (object.IsDestroyed() || !object.activeSelf()) {
        return;
    }
    for (const auto& component : object.components()) {
        if (component->IsDestroyed() || !component->enabled()) {
            continue;
        }
        if (auto* element = dynamic_cast<UiElement*>(component.get())) {
            out.push_back(element);
        }
    }
    for (engine::Transform* child : object.transform().children()) {
        Walk(child->gameObject(), out);
    }
}

}  // namespace

std::vector<UiElement*> UiElementsInDrawOrder(engine::Engine& engine) {
    std::vector<UiElement*> out;
    engine.ForEachObject([&out](engine::GameObject& object) {
        // Children are reached through their parents; starting from them too would list them
        // twice.
        if (!object.transform().parent()) {
            Walk(object, out);
        }
    });
    return out;
}

}  // namespace builtins
