#pragma once

#include <cstdint>
#include <string>

#include <glm/glm.hpp>

namespace platform::sdl {

/// Puts mouse events for one window on SDL's event queue, as the window system would deliver
/// them, so that a scripted run goes through the window's own event path (the frontend's event
/// pump, the pointer feed, the game's pointer, the UI). Points are screen points as the game
/// sees them: drawable pixels from the bottom left. The events are read at the next
/// DesktopFrontend::PumpEvents. Main thread only.
class SyntheticMouse {
  public:
    /// `windowId`: DesktopFrontend::windowId().
    explicit SyntheticMouse(std::uint32_t windowId) : windowId_(windowId) {}

    /// Each returns false when SDL refuses the event (no such window, or the queue is full).
    bool Press(const glm::vec2& screen);
    bool MoveTo(const glm::vec2& screen);
    bool Release(const glm::vec2& screen);

  private:
    /// The window point (window units from the top left) of a screen point; false without the
    /// window.
    bool ToWindow(const glm::vec2& screen, glm::ivec2& window) const;
    bool Button(bool down, const glm::vec2& screen);

    std::uint32_t windowId_;
    bool down_ = false;
    glm::ivec2 last_{0};
};

/// Puts a key press of a letter ('a'..'z') for the window on SDL's event queue, as the window
/// system would deliver it: a key-down (a repeat of a held key when `repeat`) and, unless it
/// repeats, its key-up. False when SDL refuses an event or the key is not a letter.
bool PushLetterKey(std::uint32_t windowId, char letter, bool repeat = false);
/// The same for a press of the function key F`number` (1..12); false for another number.
bool PushFunctionKey(std::uint32_t windowId, int number);
/// The same for a press of Enter (`enter`) or of Backspace.
bool PushEditingKey(std::uint32_t windowId, bool enter);
/// Text typed into the window (at most 31 bytes), as the window system delivers it to a window
/// that takes text input; false when SDL refuses it or the text is too long.
bool PushTypedText(std::uint32_t windowId, const std::string& text);

}  // namespace platform::sdl
