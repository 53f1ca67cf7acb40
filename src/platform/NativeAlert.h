#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/Delegate.h"

// Native operating-system alert dialogs: a title, a message and one or more buttons, over the
// game. The alert reports which button closed it.
//
// Threads: called on the main thread; the completion is delivered on the main thread (the
// backend posts it there), never inside ShowAlert.
//
// What it does not do: it does not pause the game, queue alerts or stop several from showing
// at once, and it never closes an alert by itself.

namespace platform {

/// Index of the button that closed the alert, counted from 0 in the order of the labels.
using AlertCompletionHandler = engine::Delegate<void(int)>;

/// One alert on screen.
class AlertPopup {
  public:
    virtual ~AlertPopup() = default;

    /// The completion fires once, when the user closes the alert, and calls the subscribers in
    /// subscription order. A handler may unsubscribe itself (or show a new alert) while it
    /// runs. A handler subscribed after the alert has closed is never called.
    virtual void SubscribeCompletion(const AlertCompletionHandler& handler) = 0;
    /// Removes one registration; a handler that is not subscribed changes nothing.
    virtual void UnsubscribeCompletion(const AlertCompletionHandler& handler) = 0;
};

class NativeAlert {
  public:
    virtual ~NativeAlert() = default;

    /// Shows an alert. With no labels the platform gives its single dismiss button ("OK").
    /// Returns the popup, or null when no alert can be shown (no window, no dialog service).
    /// The platform keeps the popup alive while it is on screen, so its completion still
    /// fires when the caller has dropped the handle.
    virtual std::shared_ptr<AlertPopup> ShowAlert(const std::string& title,
                                                  const std::string& message,
                                                  const std::vector<std::string>& buttonLabels) = 0;
};

}  // namespace platform
