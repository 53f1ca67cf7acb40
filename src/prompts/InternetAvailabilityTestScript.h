#pragma once

#include <memory>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

namespace platform {
class AlertPopup;
}  // namespace platform

namespace prompts {

/// Watches the device's network reachability (platform::DeviceInfo) once per frame and, when
/// there is no route, writes "No internet connection" and stops the player with a native alert
/// (platform::NativeAlert) that asks to check the connection. Closing the alert, with any
/// button, checks again: offline brings the alert straight back, online resumes the watching.
/// It sends nothing over the network.
///
/// When no alert can be shown the checks stop until Retry_Btn_Clicked. Each check that finds
/// the network schedules exactly one more, so every extra CheckConnection while watching adds
/// a chain of per-frame checks. Main thread only.
class InternetAvailabilityTestScript : public engine::Component {
  public:
    /// The component created last; a destroyed one reads as none.
    static inline engine::Ref<InternetAvailabilityTestScript> instance;

    /// One check: offline shows the alert, online schedules the next check for the next frame.
    void CheckConnection();
    /// For a retry button of the scene: one check.
    void Retry_Btn_Clicked();

    static void Describe(engine::TypeRegistry::Builder<InternetAvailabilityTestScript>& t);

  protected:
    void Awake() override;
    /// Schedules the first check for the next frame.
    void Start() override;

  private:
    /// The target of the delayed calls: one check.
    void Internet();
    void ShowNativeAlert();
    /// Any button: unsubscribes from the alert and checks again. `obj` is not used.
    void OnAlertCompleteHandler(int obj);

    /// The alert shown last; none before the first. The platform keeps it alive while it is on
    /// screen; this handle keeps it for the unsubscription.
    std::shared_ptr<platform::AlertPopup> alert;
};

}  // namespace prompts
