#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/NativeAlert.h"

namespace platform::sim {

class JsonLinesFile;
class SimTimers;

/// Native alerts without a window: each alert is logged when it shows, and after
/// `dismissSeconds` of real time it is dismissed with its first button (index 0), on the main
/// thread, in a later frame, as if the user had pressed it. It keeps every alert alive while
/// it is on screen, as the platform does. Both moments are recorded in the record file
/// (SimRecord), the buttons as shown ("OK" when the caller gave none):
///
///   {"frame":40,"service":"NativeAlert","call":"ShowAlert","title":"No
///   Internet","message":"...","buttons":["OK"]}
///   {"frame":161,"service":"NativeAlert","call":"AlertClosed","title":"No
///   Internet","button":0,"label":"OK"}
///
/// Main thread only; the timers and the file outlive it.
class SimNativeAlert final : public NativeAlert {
  public:
    SimNativeAlert(SimTimers& timers, JsonLinesFile& file, double dismissSeconds);

    std::shared_ptr<AlertPopup> ShowAlert(const std::string& title, const std::string& message,
                                          const std::vector<std::string>& buttonLabels) override;

    /// Alerts on screen now.
    std::size_t OpenCount() const { return open_.size(); }

  private:
    class Popup;

    SimTimers& timers_;
    JsonLinesFile& file_;
    double dismissSeconds_;
    std::vector<std::shared_ptr<Popup>> open_;
};

}  // namespace platform::sim
