#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/NativeAlert.h"

namespace platform::sim {

class SimTimers;

/// Native alerts without a window: each alert is logged when it shows, and after
/// `dismissSeconds` of real time it is dismissed with its first button (index 0), on the main
/// thread, in a later frame, as if the user had pressed it. It keeps every alert alive while
/// it is on screen, as the platform does. Main thread only.
class SimNativeAlert final : public NativeAlert {
  public:
    SimNativeAlert(SimTimers& timers, double dismissSeconds);

    std::shared_ptr<AlertPopup> ShowAlert(const std::string& title, const std::string& message,
                                          const std::vector<std::string>& buttonLabels) override;

    /// Alerts on screen now.
    std::size_t OpenCount() const { return open_.size(); }

  private:
    class Popup;

    SimTimers& timers_;
    double dismissSeconds_;
    std::vector<std::shared_ptr<Popup>> open_;
};

}  // namespace platform::sim
