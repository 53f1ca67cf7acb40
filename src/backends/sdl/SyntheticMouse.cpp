/*
 * Turns screen points into window coordinates and queues SDL mouse events for them, and does the
 * same for key and text input. Presses and releases share one path, which first queues a motion
 * when the pointer was last elsewhere. The last point and the button state carry over between
 * calls and change only once SDL has accepted the matching event. The key and text functions keep
 * no state.
 */
#include "backends/sdl/SyntheticMouse.h"

#include <SDL.h>

#include <cmath>

namespace platform::sdl {

// Works in two steps: flip the row, then scale drawable pixels to window units, which differ on
// high-density displays. With an 800 x 600 window and a 1600 x 1200 drawable, screen (400, 300)
// becomes pixel (400, 900) and window point (200, 450).
bool SyntheticMouse::ToWindow(const glm::vec2& screen, glm::ivec2& window) const {
    SDL_Window* w = SDL_GetWindowFromID(windowId_);
    if (!w) {
        return false;
    }
    int width = 0;
    int height = 0;
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GetWindowSize(w, &width, &height);
    SDL_GL_GetDrawableSize(w, &drawableWidth, &drawableHeight);
    if (width <= 0 || height <= 0 || drawableWidth <= 0 || drawableHeight <= 0) {
        return false;
    }
    // Screen rows go up from the bottom; window rows go down from the top.
    const glm::vec2 pixel(screen.x, static_cast<float>(drawableHeight) - screen.y);
    const glm::vec2 units = pixel * glm::vec2(static_cast<float>(width) / drawableWidth,
                                              static_cast<float>(height) / drawableHeight);
    window =
        glm::ivec2(static_cast<int>(std::floor(units.x)), static_cast<int>(std::floor(units.y)));
    // Screen row 0 flips to the full drawable height and so lands on `height`, one past the last
    // window row; the clamp brings it back to `height - 1`. Points outside the window end on its
    // edge.
    window = glm::clamp(window, glm::ivec2(0), glm::ivec2(width - 1, height - 1));
    return true;
}

bool SyntheticMouse::Button(bool down, const glm::vec2& screen) {
    glm::ivec2 at;
    if (!ToWindow(screen, at)) {
        return false;
    }
    // The pointer has to arrive before the button changes, so a motion goes into the queue first;
    // without it, nothing is queued for the button either.
    if (at != last_ && !MoveTo(screen)) {
        return false;
    }
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = SDL_GetTicks();
    e.button.windowID = windowId_;
    e.button.which = 0;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = at.x;
    e.button.y = at.y;
    if (SDL_PushEvent(&e) != 1) {
        return false;
    }
    // Later motions read this to report the left button as held, which makes them a drag.
    down_ = down;
    return true;
}

bool SyntheticMouse::Press(const glm::vec2& screen) {
    return Button(true, screen);
}

bool SyntheticMouse::Release(const glm::vec2& screen) {
    return Button(false, screen);
}

bool SyntheticMouse::MoveTo(const glm::vec2& screen) {
    glm::ivec2 at;
    if (!ToWindow(screen, at)) {
        return false;
    }
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.timestamp = SDL_GetTicks();
    e.motion.windowID = windowId_;
    e.motion.which = 0;
    e.motion.state = down_ ? SDL_BUTTON_LMASK : 0;
    e.motion.x = at.x;
    e.motion.y = at.y;
    e.motion.xrel = at.x - last_.x;
    e.motion.yrel = at.y - last_.y;
    if (SDL_PushEvent(&e) != 1) {
        return false;
    }
    // Kept only for a queued motion, so the next relative step is measured from the last point
    // that was delivered.
    last_ = at;
    return true;
}

namespace {

/// A key-down of `code` (a repeat when `repeat`) and, unless it repeats, its key-up.
bool PushKeyEvents(std::uint32_t windowId, SDL_Keycode code, SDL_Scancode scancode, bool repeat) {
    SDL_Event e{};
    e.key.timestamp = SDL_GetTicks();
    e.key.windowID = windowId;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = code;
    e.key.keysym.scancode = scancode;
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    if (SDL_PushEvent(&e) != 1) {
        return false;
    }
    if (repeat) {
        return true;
    }
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    return SDL_PushEvent(&e) == 1;
}

}  // namespace

bool PushLetterKey(std::uint32_t windowId, char letter, bool repeat) {
    if (letter < 'a' || letter > 'z') {
        return false;
    }
    // SDL's letter keycodes are their lowercase ASCII values and its letter scancodes run in
    // alphabetical order: 'c' gives keycode 'c' and scancode A + 2.
    return PushKeyEvents(windowId, static_cast<SDL_Keycode>(letter),
                         static_cast<SDL_Scancode>(SDL_SCANCODE_A + (letter - 'a')), repeat);
}

bool PushFunctionKey(std::uint32_t windowId, int number) {
    if (number < 1 || number > 12) {
        return false;
    }
    // F1 to F12 are consecutive in both of SDL's numberings, so an offset from F1 is enough; F13
    // does not follow F12 there.
    return PushKeyEvents(windowId, SDLK_F1 + (number - 1),
                         static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (number - 1)), false);
}

bool PushEditingKey(std::uint32_t windowId, bool enter) {
    return enter ? PushKeyEvents(windowId, SDLK_RETURN, SDL_SCANCODE_RETURN, false)
                 : PushKeyEvents(windowId, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, false);
}

bool PushTypedText(std::uint32_t windowId, const std::string& text) {
    SDL_Event e{};
    // The strict limit keeps one byte of SDL's fixed buffer for the terminating zero.
    if (text.size() >= sizeof(e.text.text)) {
        return false;
    }
    e.type = SDL_TEXTINPUT;
    e.text.timestamp = SDL_GetTicks();
    e.text.windowID = windowId;
    text.copy(e.text.text, text.size());
    return SDL_PushEvent(&e) == 1;
}

}  // namespace platform::sdl
