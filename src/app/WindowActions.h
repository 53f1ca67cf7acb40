#pragma once

#include <optional>
#include <string_view>

namespace app {

class Game;

/// What a window does to the game between its frames, besides the pointer: the player's
/// press on a full-screen ad's close button, the keys that open the rate dialog (U), place
/// the iOS rate menu (I) and open or leave the ad test panel (T), and the window going to the
/// background (minimised) and coming back. A capture of a window run records each with its
/// frame (RunCapture); a replay does them again at the same frames (RunReplay).
enum class WindowAction { AdClose, RateDialog, IosRateMenu, AdTestPanel, Pause, Resume };

/// "ad-close", "rate-dialog", "ios-rate-menu", "ad-test-panel", "pause", "resume".
const char* ToString(WindowAction action);
/// The action of one of those names; none for another text.
std::optional<WindowAction> WindowActionNamed(std::string_view name);

/// Does `action` to `game`, with the line the window logs for it. The ad's close button closes
/// the sandbox network's ad on screen, as the window's AdScreenBridge does; the T key goes from the
/// menu to the ad test panel and back, and elsewhere only says where it works.
void ApplyWindowAction(Game& game, WindowAction action);

}  // namespace app
