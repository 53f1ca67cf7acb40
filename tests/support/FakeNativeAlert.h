#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/NativeAlert.h"
#include "support/CallRecorder.h"
#include "support/FakeSubscribers.h"

namespace fakes {

/// One alert of FakeNativeAlert; the test closes it with Dismiss.
class FakeAlertPopup final : public platform::AlertPopup {
  public:
    FakeAlertPopup(std::string title, std::string message, std::vector<std::string> buttons)
        : title_(std::move(title)), message_(std::move(message)), buttons_(std::move(buttons)) {}

    const std::string& Title() const { return title_; }
    const std::string& Message() const { return message_; }
    /// The labels as given; empty means the platform's single dismiss button.
    const std::vector<std::string>& Buttons() const { return buttons_; }
    bool IsOpen() const { return open_; }
    int SubscriberCount() const { return completion_.Count(); }

    /// The user presses button `buttonIndex`: the alert closes and the completion fires, once,
    /// synchronously. Dismissing a closed alert is a test error.
    void Dismiss(int buttonIndex = 0) {
        if (!open_) {
            throw std::logic_error("FakeAlertPopup: the alert \"" + title_ +
                                   "\" was already dismissed; an alert closes once");
        }
        open_ = false;
        completion_.Fire(buttonIndex);
    }

    void SubscribeCompletion(const platform::AlertCompletionHandler& handler) override {
        // A closed alert never completes again, so a late handler is not kept.
        if (open_) {
            completion_.Subscribe(handler);
        }
    }
    void UnsubscribeCompletion(const platform::AlertCompletionHandler& handler) override {
        completion_.Unsubscribe(handler);
    }

  private:
    std::string title_;
    std::string message_;
    std::vector<std::string> buttons_;
    bool open_ = true;
    FakeSubscribers<void(int)> completion_;
};

/// Native alerts driven by the test. Every ShowAlert is recorded in `calls`
/// ("ShowAlert(title, message)", labels after the message); the fake keeps every popup it
/// handed out, as the platform keeps an alert alive while it is on screen. FailNextShows makes
/// ShowAlert answer null.
class FakeNativeAlert final : public platform::NativeAlert {
  public:
    CallRecorder calls;

    /// The next `count` ShowAlert calls return null (no alert can be shown).
    void FailNextShows(int count = 1) { failures_ = count; }

    /// Every popup handed out, oldest first.
    const std::vector<std::shared_ptr<FakeAlertPopup>>& Popups() const { return popups_; }
    /// The newest popup, or null when none was handed out.
    std::shared_ptr<FakeAlertPopup> Latest() const {
        return popups_.empty() ? nullptr : popups_.back();
    }
    int OpenCount() const {
        int n = 0;
        for (const auto& popup : popups_) {
            n += popup->IsOpen() ? 1 : 0;
        }
        return n;
    }
    /// Dismisses the newest popup with `buttonIndex`; a test error when there is none.
    void DismissLatest(int buttonIndex = 0) {
        if (popups_.empty()) {
            throw std::logic_error("FakeNativeAlert: no alert has been shown");
        }
        // Keep the popup alive: its completion may show (and store) a new one.
        std::shared_ptr<FakeAlertPopup> latest = popups_.back();
        latest->Dismiss(buttonIndex);
    }

    std::shared_ptr<platform::AlertPopup> ShowAlert(
        const std::string& title, const std::string& message,
        const std::vector<std::string>& buttonLabels) override {
        std::vector<std::string> args{title, message};
        args.insert(args.end(), buttonLabels.begin(), buttonLabels.end());
        calls.RecordArgs("ShowAlert", std::move(args));
        if (failures_ > 0) {
            --failures_;
            return nullptr;
        }
        popups_.push_back(std::make_shared<FakeAlertPopup>(title, message, buttonLabels));
        return popups_.back();
    }

  private:
    int failures_ = 0;
    std::vector<std::shared_ptr<FakeAlertPopup>> popups_;
};

}  // namespace fakes
