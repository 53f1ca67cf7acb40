/*
 * Simulates native alerts by logging and recording each one, then closing it from a timer with its
 * first button. ShowAlert keeps the popup in open_ and hands the caller a shared pointer for
 * subscribing to the completion. The timer callback takes the popup out of open_, records the
 * closing and then calls the subscribers, in that order.
 */
#include "platform/sim/SimNativeAlert.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "engine/Log.h"
#include "platform/sim/JsonLinesFile.h"
#include "platform/sim/SimRecord.h"
#include "platform/sim/SimTimers.h"

namespace platform::sim {

/// One simulated alert: its completion subscribers, called once, at the dismissal.
class SimNativeAlert::Popup final : public AlertPopup {
  public:
    void SubscribeCompletion(const AlertCompletionHandler& handler) override {
        // A closed alert never completes again, so a late handler is not kept.
        if (open_) {
            handlers_.push_back(handler);
        }
    }
    void UnsubscribeCompletion(const AlertCompletionHandler& handler) override {
        // Searches from the back, so of equal handlers the one added last goes. For [A, B, A] and
        // A, the reverse iterator stands at index 2 but its base() is the end; stepping once more
        // before base() gives index 2.
        for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
            if (*it == handler) {
                handlers_.erase(std::next(it).base());
                return;
            }
        }
    }

    void Close(int buttonIndex) {
        // Set first, so a handler that subscribes again during the calls below is not kept.
        open_ = false;
        // A handler may unsubscribe itself or show a new alert: call the ones present now.
        const std::vector<AlertCompletionHandler> snapshot = std::move(handlers_);
        // A moved-from vector has unspecified content, so it is emptied explicitly.
        handlers_.clear();
        for (const AlertCompletionHandler& handler : snapshot) {
            handler(buttonIndex);
        }
    }

  private:
    bool open_ = true;
    std::vector<AlertCompletionHandler> handlers_;
};

SimNativeAlert::SimNativeAlert(SimTimers& timers, JsonLinesFile& file, double dismissSeconds)
    : timers_(timers), file_(file), dismissSeconds_(dismissSeconds) {}

std::shared_ptr<AlertPopup> SimNativeAlert::ShowAlert(
    const std::string& title, const std::string& message,
    const std::vector<std::string>& buttonLabels) {
    // Never empty, so labels.front() below has an element to read.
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

    auto popup = std::make_shared<Popup>();
    open_.push_back(popup);
    std::weak_ptr<Popup> weak = popup;
    timers_.After(dismissSeconds_, [this, weak, title, label = labels.front()] {
        std::shared_ptr<Popup> closing = weak.lock();
        if (!closing) {
            return;
        }
        // The local pointer keeps the popup alive after this erase. Both the erase and the record
        // come before Close, so a handler sees OpenCount without this alert.
        open_.erase(std::remove(open_.begin(), open_.end(), closing), open_.end());
        engine::Log::Info("SimNativeAlert: dismissed \"" + title + "\" with button 0");
        engine::serial::Json closed =
            SimRecord::Call(timers_.engine(), "NativeAlert", "AlertClosed");
        closed["title"] = title;
        closed["button"] = 0;
        closed["label"] = label;
        file_.Append(closed);
        closing->Close(0);
    });
    return popup;
}

}  // namespace platform::sim
