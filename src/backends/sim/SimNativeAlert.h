#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/NativeAlert.h"

namespace platform::sim {

class JsonLinesFile;
class SimTimers;

/// Native alerts without an operating system: each alert is logged when it shows and stays on
/// screen (AlertsOnScreen, which the app draws as a dialog) until one of its buttons is pressed
/// (Press) or, while auto-dismissal is on, until `dismissSeconds` of real time have passed,
/// when it is dismissed with its first button (index 0) as if the user had pressed it: the
/// fallback of runs with nobody to press. The completion comes on the main thread, in a later
/// frame than the show. It keeps every alert alive while it is on screen, as the platform does.
/// Both moments are recorded in the record file (SimRecord), the buttons as shown ("OK" when
/// the caller gave none):
///
///   {"frame":40,"service":"NativeAlert","call":"ShowAlert","title":"No
///   Internet","message":"...","buttons":["OK"]}
///   {"frame":161,"service":"NativeAlert","call":"AlertClosed","title":"No
///   Internet","button":0,"label":"OK"}
///
/// Main thread only; the timers and the file outlive it.
class SimNativeAlert final : public NativeAlert {
  public:
    /// One alert on screen, as a dialog draws it.
    struct OnScreen {
        /// Names the alert for Press; never reused in a run.
        std::uint64_t id = 0;
        std::string title;
        std::string message;
        /// At least one ("OK" when the caller gave none).
        std::vector<std::string> buttons;
    };

    SimNativeAlert(SimTimers& timers, JsonLinesFile& file, double dismissSeconds);

    std::shared_ptr<AlertPopup> ShowAlert(const std::string& title, const std::string& message,
                                          const std::vector<std::string>& buttonLabels) override;

    /// Whether alerts shown from now on close by themselves after `dismissSeconds` (on by
    /// default). A window turns it off: there the player presses the buttons.
    void SetAutoDismiss(bool on) { autoDismiss_ = on; }

    /// Alerts on screen now, oldest first.
    std::vector<OnScreen> AlertsOnScreen() const;
    std::size_t OpenCount() const { return open_.size(); }

    /// The user presses button `button` of the alert `id`: it closes and its completion fires
    /// with that index. False, changing nothing, when that alert is not on screen or has no
    /// such button.
    bool Press(std::uint64_t id, int button);

  private:
    class Popup;

    void Close(const std::shared_ptr<Popup>& popup, int button);

    SimTimers& timers_;
    JsonLinesFile& file_;
    double dismissSeconds_;
    bool autoDismiss_ = true;
    std::uint64_t nextId_ = 1;
    std::vector<std::shared_ptr<Popup>> open_;
};

}  // namespace platform::sim
