/*
 * Shows simulated native alerts as dialogs in the game's own UI and follows a tap from the pointer
 * to the alert's completion handler. The pointer, the UI event system and the dialogs work as
 * frame listeners, so a new alert gets its dialog, and a press its effect, only when a frame runs.
 * The open state lies with the alerts and the dialogs follow it: a press closes the alert, its
 * dialog then goes, and a dialog lost while its alert is open is built again.
 */
#include "app/AlertDialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backends/sim/SimNativeAlert.h"
#include "builtins/Screen.h"
#include "builtins/ScriptedPointer.h"
#include "builtins/Ui.h"
#include "builtins/UiCanvas.h"
#include "builtins/UiEventSystem.h"
#include "engine/Delegate.h"
#include "support/SimFixture.h"

namespace {

using app::AlertDialogs;

/// The simulated alerts drawn as dialogs, pressed with the pointer.
class AlertDialogsTest : public testing_support::SimFixture {
  public:
    // Public because the tests name it as &AlertDialogsTest::Pressed. A test body belongs to a
    // derived class, which may not form that pointer to a protected member through the base's
    // name.
    void Pressed(int button) { pressed.push_back(button); }

  protected:
    // Auto-dismiss is off from the start, so an alert stays open until a test presses it or turns
    // the timer on.
    AlertDialogsTest() {
        alerts.SetAutoDismiss(false);
        engine().AddFrameListener(&pointer);
        engine().AddFrameListener(&uiEvents);
        engine().AddFrameListener(&dialogs);
    }
    // These members die before the base fixture does, so they leave the engine here. Otherwise it
    // would be left with pointers to destroyed listeners.
    ~AlertDialogsTest() override {
        engine().RemoveFrameListener(&dialogs);
        engine().RemoveFrameListener(&uiEvents);
        engine().RemoveFrameListener(&pointer);
    }

    /// The labels of the dialog buttons on screen that a tap would reach, in drawing order.
    std::vector<std::string> VisibleButtons() {
        std::vector<std::string> out;
        const glm::vec2 screen = builtins::ScreenPixelSize(engine());
        for (builtins::UiElement* element : builtins::UiElementsInDrawOrder(engine())) {
            auto* button = dynamic_cast<builtins::Button*>(element);
            // A button counts if it belongs to the dialog's root object and a hit test at its
            // centre finds that same button. One covered by something else is therefore left out.
            if (button &&
                button->transform().root().gameObject().name() == AlertDialogs::kDialogName &&
                builtins::UiEventSystem::ButtonAt(engine(), button->ScreenRect(screen).centre,
                                                  screen) == button) {
                out.push_back(button->label);
            }
        }
        return out;
    }

    /// Taps the visible dialog button labelled `label`.
    void Tap(const std::string& label) {
        const glm::vec2 screen = builtins::ScreenPixelSize(engine());
        for (builtins::UiElement* element : builtins::UiElementsInDrawOrder(engine())) {
            auto* button = dynamic_cast<builtins::Button*>(element);
            if (button && button->label == label) {
                pointer.Press(button->ScreenRect(screen).centre);
                Frame();
                pointer.Release();
                Frame();
                return;
            }
        }
        FAIL() << "no button " << label;
    }

    platform::sim::SimNativeAlert alerts{timers, file, 2.0};
    builtins::ScriptedPointer pointer;
    // Declared after the pointer it is built on, as dialogs is after alerts; members are
    // constructed in this order.
    builtins::UiEventSystem uiEvents{pointer};
    AlertDialogs dialogs{alerts};
    std::vector<int> pressed;
};

TEST_F(AlertDialogsTest, TheAlertWaitsOnScreenUntilItsButtonIsTapped) {
    auto popup =
        alerts.ShowAlert("No Internet Connection", "Check Your Internet Connection And Try Again.",
                         {"Retry", "Settings"});
    popup->SubscribeCompletion(
        platform::AlertCompletionHandler::Bind<&AlertDialogsTest::Pressed>(this));
    Frame();
    EXPECT_EQ(VisibleButtons(), (std::vector<std::string>{"Retry", "Settings"}));
    // With nobody to press it closes never by itself.
    RunFor(10.0);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(dialogs.DialogCount(), 1u);

    Tap("Settings");
    // Buttons are numbered from 0, so "Settings", the second, reports 1.
    EXPECT_EQ(pressed, std::vector<int>{1});
    EXPECT_EQ(alerts.OpenCount(), 0u);
    EXPECT_TRUE(VisibleButtons().empty());
    EXPECT_EQ(dialogs.DialogCount(), 0u);
    const auto records = RecordsWithoutFrames();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1]["call"], "AlertClosed");
    EXPECT_EQ(records[1]["button"], 1);
    EXPECT_EQ(records[1]["label"], "Settings");
}

TEST_F(AlertDialogsTest, AnAlertShownByTheCompletionComesUpInItsPlace) {
    // As the connectivity check does while the device stays offline.
    int shown = 0;
    std::shared_ptr<platform::AlertPopup> current;
    // The handler calls show again, so the next alert opens while the first is still reporting its
    // press. An empty button list gives a single "OK".
    std::function<void()> show = [&] {
        ++shown;
        current = alerts.ShowAlert("Offline", "Still offline.", {});
        current->SubscribeCompletion(
            platform::AlertCompletionHandler::Lambda([&](int) { show(); }));
    };
    show();
    Frame();
    Tap("OK");
    Frame();
    // One alert comes from the direct call and one from the tap. A tap that also reached the new
    // dialog would make it three.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(VisibleButtons(), std::vector<std::string>{"OK"});
    EXPECT_EQ(dialogs.DialogCount(), 1u);
}

TEST_F(AlertDialogsTest, WithAutoDismissTheAlertStillClosesAloneAndOnce) {
    alerts.SetAutoDismiss(true);
    auto popup = alerts.ShowAlert("Try Later", "Ad is Not Available right now.", {});
    popup->SubscribeCompletion(
        platform::AlertCompletionHandler::Bind<&AlertDialogsTest::Pressed>(this));
    Frame();
    Tap("OK");
    EXPECT_EQ(pressed, std::vector<int>{0});
    // The timer that runs out later finds it closed.
    RunFor(3.0);
    // The 3.0 s run past the alert's 2.0 s delay, and no second report is added.
    EXPECT_EQ(pressed, std::vector<int>{0});

    // Left untouched, an alert is gone after 2.1 s, together with its dialog.
    alerts.ShowAlert("Try Later", "Ad is Not Available right now.", {});
    RunFor(2.1);
    EXPECT_EQ(alerts.OpenCount(), 0u);
    EXPECT_EQ(dialogs.DialogCount(), 0u);
}

TEST_F(AlertDialogsTest, PressOfAnAlertOrButtonThatIsNotThereChangesNothing) {
    alerts.ShowAlert("One", "First.", {"A", "B"});
    const std::uint64_t id = alerts.AlertsOnScreen().front().id;
    EXPECT_FALSE(alerts.Press(id + 1, 0));
    // Two buttons allow the indices 0 and 1, so 2 is just past the end and -1 just below the
    // start. Press returns whether it closed an alert, hence the false when the same press is
    // repeated at the end.
    EXPECT_FALSE(alerts.Press(id, 2));
    EXPECT_FALSE(alerts.Press(id, -1));
    EXPECT_EQ(alerts.OpenCount(), 1u);
    EXPECT_TRUE(alerts.Press(id, 0));
    EXPECT_FALSE(alerts.Press(id, 0));
}

TEST_F(AlertDialogsTest, ADialogTakenByASceneLoadComesBack) {
    alerts.ShowAlert("One", "First.", {});
    Frame();
    // Destroying the dialog object has the effect of a scene load; the alert itself stays open.
    engine().Destroy(engine().Find(AlertDialogs::kDialogName));
    Frame();
    EXPECT_EQ(VisibleButtons(), std::vector<std::string>{"OK"});
}

TEST_F(AlertDialogsTest, APressBesideTheAlertReachesNothingBehindIt) {
    // A HUD button at the top right, as RESTART is.
    int behindClicks = 0;
    auto& hud = engine().CreateObject("Restart").AddComponent<builtins::Button>();
    hud.anchor = {1.0f, 1.0f};
    hud.offset = {-110.0f, -90.0f};
    hud.size = {180.0f, 80.0f};
    hud.onClick.AddListener(engine::Delegate<void()>::Lambda([&behindClicks] { ++behindClicks; }));
    alerts.ShowAlert("No Internet Connection", "Check Your Internet Connection And Try Again.",
                     {"Retry"});
    Frame();
    const glm::vec2 screen = builtins::ScreenPixelSize(engine());
    // One point lies on the HUD button and one near a screen corner where no button is, so the dim
    // layer is checked beyond the dialog and the button.
    for (const glm::vec2 at : {hud.ScreenRect(screen).centre, glm::vec2(5.0f, 5.0f)}) {
        pointer.Press(at);
        Frame();
        EXPECT_TRUE(uiEvents.PressBeganOverUi()) << "the dim layer takes the press";
        pointer.Release();
        Frame();
    }
    EXPECT_EQ(behindClicks, 0);
    EXPECT_EQ(alerts.OpenCount(), 1u);
}

}  // namespace
