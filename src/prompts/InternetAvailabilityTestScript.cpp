/*
 * Polls reachability through a loop of delayed calls. Start schedules Internet, which runs
 * CheckConnection, which schedules Internet again while there is a network. Offline, the loop
 * pauses and the alert's completion handler takes over, calling CheckConnection once the player
 * has closed the alert.
 */
#include "prompts/InternetAvailabilityTestScript.h"

#include "engine/Delegate.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/DeviceInfo.h"
#include "platform/NativeAlert.h"

namespace prompts {
namespace {

constexpr const char* kInternetMethod = "Internet";

}  // namespace

using Self = InternetAvailabilityTestScript;

void Self::Describe(engine::TypeRegistry::Builder<Self>& t) {
    t.Method<&Self::CheckConnection>("CheckConnection")
        .Method<&Self::Retry_Btn_Clicked>("Retry_Btn_Clicked")
        .Method<&Self::Internet>(kInternetMethod);
}

void Self::Awake() {
    instance = GetRef<Self>();
}

void Self::Start() {
    Invoke(kInternetMethod, 0.0);
}

void Self::Retry_Btn_Clicked() {
    CheckConnection();
}

void Self::Internet() {
    CheckConnection();
}

void Self::CheckConnection() {
    const platform::NetworkReachability reachability =
        engine().services().Require<platform::DeviceInfo>().InternetReachability();
    if (reachability == platform::NetworkReachability::NotReachable) {
        engine::Log::Info("No internet connection");
        ShowNativeAlert();
        // Returning without an Invoke is what stops the polling while the alert is up;
        // OnAlertCompleteHandler starts it again.
        return;
    }
    // Carrier or local network: the next check runs on the next frame.
    Invoke(kInternetMethod, 0.0);
}

void Self::ShowNativeAlert() {
    alert = engine().services().Require<platform::NativeAlert>().ShowAlert(
        "No Internet Connection", "Check Your Internet Connection And Try Again.", {});
    if (alert) {
        alert->SubscribeCompletion(
            platform::AlertCompletionHandler::Bind<&Self::OnAlertCompleteHandler>(this, Life()));
    }
}

void Self::OnAlertCompleteHandler(int /*obj*/) {
    if (alert) {
        // This has to come before CheckConnection: if the device is still offline, that call
        // stores a new popup in `alert`, and the old one could no longer be unsubscribed through
        // it.
        alert->UnsubscribeCompletion(
            platform::AlertCompletionHandler::Bind<&Self::OnAlertCompleteHandler>(this, Life()));
    }
    CheckConnection();
}

}  // namespace prompts
