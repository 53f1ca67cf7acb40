#pragma once

#include <vector>

namespace engine {
class Engine;
}

namespace builtins {

class UiElement;

/// The UI elements that show this frame, in drawing order: objects active in the hierarchy,
/// components enabled, walked depth first from the roots in creation order, so that a child
/// draws over its parent and a later sibling over an earlier one. The pointers hold until the
/// engine releases destroyed objects at the end of the frame.
std::vector<UiElement*> UiElementsInDrawOrder(engine::Engine& engine);

}  // namespace builtins
