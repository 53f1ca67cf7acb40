/*
 * Simulates native alerts by keeping each one in a list until a button press or a timer closes it.
 * Showing an alert logs and records it, stores a shared popup and, with auto-dismissal on, arms a
 * timer that holds the popup weakly. Press and that timer meet in the private Close, which takes
 * the popup off the list before its handlers run, so whichever comes second finds nothing to
 * complete.
 */
#include "backends/sim/SimNativeAlert.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include <nlohmann/json.hpp>

#include "backends/sim/JsonLinesFile.h"
#include "backends/sim/SimRecord.h"
#include "backends/sim/SimTimers.h"
#include "engine/Log.h"

namespace platform::sim {

/// One simulated alert: what it shows and its completion subscribers, called once, at the
/// dismissal.
class SimNativeAlert::Popup final : public AlertPopup {
  public:
    explicit Popup(OnScreen shown) : shown_(std::move(shown)) {}

    void SubscribeCompletion(const AlertCompletionHandler& handler) override {
        // A closed alert never completes again, so a late handler is not kept.
        if (open_) {
            handlers_.push_back(handler);
        }
    }
    void UnsubscribeCompletion(const AlertCompletionHandler& handler) override {
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (*it == handler) {
                // base() of a reverse iterator points one element further on, hence the std::next:
                // removing a from {a, b, a} erases index 2 and leaves {a, b}.
                handlers_.erase(std::next(it).base());
                return;
            }
        }
    }

    const OnScreen& shown() const { return shown_; }

    // With open_ already false, a subscription made inside a handler is dropped; unsubscribing
    // there does not stop a handler already in the snapshot.
    void Close(int buttonIndex) {
        open_ = false;
        // A handler may unsubscribe itself or show a new alert: call the ones present now.
        const std::vector<AlertCompletionHandler> snapshot = std::move(handlers_);
        handlers_.clear();
        for (const AlertCompletionHandler& handler : snapshot) {
            handler(buttonIndex);
        }
    }

  private:
    OnScreen shown_;
    bool open_ = true;
    std::vector<AlertCompletionHandler> handlers_;
};

SimNativeAlert::SimNativeAlert(SimTimers& timers, JsonLinesFile& file, double dismissSeconds)
    : timers_(timers), file_(file), dismissSeconds_(dismissSeconds) {}

std::shared_ptr<AlertPopup> SimNativeAlert::ShowAlert(
    const std::string& title, const std::string& message,
    const std::vector<std::string>& buttonLabels) {
    // Auto-dismissal closes with index 0, so Close needs at least one label to look up.
    const std::vector<std::string> labels =
        buttonLabels.empty() ? std::vector<std::string>{"OK"} : buttonLabels;
    std::string buttons;
    for (const std::string& label : labels) {
        buttons += (buttons.empty() ? "" : ", ") + label;
    }
    engine::Log::Info("SimNativeAlert: shown \"" + title + "\": \"" + message + "\" [" + buttons +
                      "]");
    engine::serial::Json record = SimRecord::Call(timers_.engine(), "NativeAlert", "ShowAlert");
    record["title"] = title;
    record["message"] = message;
    record["buttons"] = labels;
    file_.Append(record);

    auto popup = std::make_shared<Popup>(OnScreen{nextId_++, title, message, labels});
    open_.push_back(popup);
    if (autoDismiss_) {
        // After an early press the caller may still hold the popup; lock() then succeeds, and
        // Close returns because the list no longer has it.
        std::weak_ptr<Popup> weak = popup;
        timers_.After(dismissSeconds_, [this, weak] {
            if (std::shared_ptr<Popup> closing = weak.lock()) {
                Close(closing, 0);
            }
        });
    }
    return popup;
}

std::vector<SimNativeAlert::OnScreen> SimNativeAlert::AlertsOnScreen() const {
    std::vector<OnScreen> out;
    out.reserve(open_.size());
    for (const auto& popup : open_) {
        out.push_back(popup->shown());
    }
    return out;
}

bool SimNativeAlert::Press(std::uint64_t id, int button) {
    const auto it = std::find_if(open_.begin(), open_.end(),
                                 [id](const auto& popup) { return popup->shown().id == id; });
    // With two buttons, 0 and 1 pass while 2 and -1 are refused, so Close can index the labels
    // directly.
    if (it == open_.end() || button < 0 ||
        static_cast<std::size_t>(button) >= (*it)->shown().buttons.size()) {
        return false;
    }
    // Kept alive through its completion, which may show (and store) a new alert.
    const std::shared_ptr<Popup> pressed = *it;
    Close(pressed, button);
    return true;
}

// `popup` must not refer to an element of open_, which the erase would shift or destroy while it
// is still in use here.
void SimNativeAlert::Close(const std::shared_ptr<Popup>& popup, int button) {
    const auto it = std::find(open_.begin(), open_.end(), popup);
    if (it == open_.end()) {
        // Closed already (pressed before its timer ran out).
        return;
    }
    open_.erase(it);
    const OnScreen& shown = popup->shown();
    engine::Log::Info("SimNativeAlert: dismissed \"" + shown.title + "\" with button " +
                      std::to_string(button));
    engine::serial::Json closed = SimRecord::Call(timers_.engine(), "NativeAlert", "AlertClosed");
    closed["title"] = shown.title;
    closed["button"] = button;
    closed["label"] = shown.buttons[static_cast<std::size_t>(button)];
    // Written before the handlers run, so an alert that one of them shows is recorded after this
    // closing.
    file_.Append(closed);
    popup->Close(button);
}

}  // namespace platform::sim
