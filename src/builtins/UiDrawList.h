#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "platform/UiDraw.h"

namespace engine {
class Engine;
}

namespace builtins {

/// The scene's UI as it draws this frame laid out on `canvas`: every shown element
/// (UiElementsInDrawOrder) as the render backend's items, in drawing order, where its anchor
/// puts it. A text is centred with a shadow, or wrapped from the top left; an image without a
/// sprite is a rounded box; the button the UiEventSystem holds pressed (when there is one) is
/// drawn pressed, and a button that is not interactable as not enabled.
std::vector<platform::UiItem> CollectUi(engine::Engine& engine, const platform::UiCanvas& canvas);

}  // namespace builtins
