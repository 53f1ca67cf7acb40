#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/FrameListener.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace platform::sim {
class SimNativeAlert;
}

namespace app {

/// Draws the simulated native alerts as dialogs in the scene's UI: for every alert on screen a
/// panel object (kDialogName) with the title, the message and one button per label; pressing
/// a button (with the pointer, the mouse or the bot) presses that button of the alert, which
/// closes it. Its dim layer covers the screen and takes the pointer, so a press beside the
/// alert reaches neither the game nor the HUD, as with a native alert. A dialog whose alert has
/// closed goes at the end of that frame; one that a scene load took away comes back over the new
/// scene. Register it as a frame listener; `alerts` outlives it. Main thread only.
class AlertDialogs final : public engine::FrameListener {
  public:
    /// The name of each dialog's root object; the bot looks for it.
    static constexpr const char* kDialogName = "NativeAlertDialog";

    explicit AlertDialogs(platform::sim::SimNativeAlert& alerts) : alerts_(alerts) {}

    /// Brings the dialogs in line with the alerts on screen; the frame's UI then draws them.
    void LateFrame(engine::Engine& engine) override;

    /// Dialogs in the scene now.
    std::size_t DialogCount() const { return dialogs_.size(); }

  private:
    engine::Ref<engine::GameObject> Build(engine::Engine& engine, std::uint64_t id,
                                          const std::string& title, const std::string& message,
                                          const std::vector<std::string>& buttons);

    platform::sim::SimNativeAlert& alerts_;
    std::map<std::uint64_t, engine::Ref<engine::GameObject>> dialogs_;
};

}  // namespace app
