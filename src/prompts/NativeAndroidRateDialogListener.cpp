/*
 * Turns star clicks into a stored position and acts on it when the rating is confirmed. Awake
 * pauses the game and locks the rate button; starsClicked sets `index`, repaints the stars and
 * unlocks the button; rateInStoreClicked reads `index` to decide about the store review. Both ways
 * out end in laterBtnClicked, which resumes time and destroys the dialog.
 */
#include "prompts/NativeAndroidRateDialogListener.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

#include "adpolicy/AdConstants.h"
#include "ads/AdController.h"
#include "builtins/Ui.h"
#include "engine/Describe.h"
#include "engine/Engine.h"
#include "engine/serialization/JsonError.h"
#include "platform/DeviceInfo.h"
#include "prompts/InappReviewManager.h"

namespace prompts {
namespace {

/// Position of the star whose choice offers the store review (the fourth).
constexpr int kFinalPanelIndex = 3;

/// The whole of `name` as a decimal integer; std::invalid_argument otherwise.
int ParseStarIndex(const std::string& name) {
    int value = 0;
    const char* first = name.data();
    const char* last = first + name.size();
    // std::from_chars does not accept a leading plus sign, so it is skipped here: "+3" gives 3.
    if (first != last && *first == '+') {
        ++first;
    }
    const auto [end, error] = std::from_chars(first, last, value);
    // Comparing `end` with `last` rejects trailing characters: "3a" parses as 3 but stops before
    // the "a". A number too large for an int is reported through `error`.
    if (name.empty() || error != std::errc() || end != last) {
        throw std::invalid_argument("NativeAndroidRateDialogListener: the star object '" +
                                    engine::serial::Excerpt(name) +
                                    "' is not named by its position; name the stars \"0\", "
                                    "\"1\", ... in the order of the stars list");
    }
    return value;
}

}  // namespace

void NativeAndroidRateDialogListener::Describe(
    engine::TypeRegistry::Builder<NativeAndroidRateDialogListener>& t) {
    t.Field("passiveStar", &NativeAndroidRateDialogListener::passiveStar)
        .Field("activeStar", &NativeAndroidRateDialogListener::activeStar)
        .Field("title", &NativeAndroidRateDialogListener::title)
        .Field("stars", &NativeAndroidRateDialogListener::stars)
        .Field("finalPanel", &NativeAndroidRateDialogListener::finalPanel)
        .Field("rateButton", &NativeAndroidRateDialogListener::rateButton)
        .Field("exitButton", &NativeAndroidRateDialogListener::exitButton)
        .Method<&NativeAndroidRateDialogListener::rateInStoreClicked>("rateInStoreClicked")
        .Method<&NativeAndroidRateDialogListener::laterBtnClicked>("laterBtnClicked");
}

void NativeAndroidRateDialogListener::Awake() {
    engine().time().SetTimeScale(0.0f);
    if (rateButton) {
        rateButton->interactable = false;
    }
    if (title) {
        title->text =
            "Enjoying " + engine().services().Require<platform::DeviceInfo>().ProductName();
    }
}

void NativeAndroidRateDialogListener::starsClicked(engine::GameObject& star) {
    index = ParseStarIndex(star.name());
    for (std::size_t i = 0; i < stars.size(); ++i) {
        if (stars[i]) {
            // Choosing position 2 lights stars 0, 1 and 2. The cast keeps the comparison signed;
            // compared as unsigned, a negative `index` would become a huge number and light every
            // star.
            stars[i]->sprite = static_cast<long long>(i) <= index ? activeStar : passiveStar;
        }
    }
    if (rateButton) {
        rateButton->interactable = true;
    }
    if (index >= kFinalPanelIndex && finalPanel) {
        finalPanel->SetActive(true);
    }
}

void NativeAndroidRateDialogListener::rateInStoreClicked() {
    // Positions count from 0, so the fourth star gives 3 and passes, while the third gives 2 and
    // only closes the dialog.
    if (index >= kFinalPanelIndex) {
        // The return from the store review is no app-open moment.
        adpolicy::AdConstants::IsAdWasShowing = true;
        if (ads::AdController::instance && ads::AdController::instance->iapInstance) {
            ads::AdController::instance->iapInstance->showRateMenu();
        }
        adpolicy::AdConstants::userHasRatedApp();
    }
    // The review sequence belongs to the controller's review component, not to this dialog, so it
    // is started before the dialog's own object is destroyed.
    laterBtnClicked();
}

void NativeAndroidRateDialogListener::laterBtnClicked() {
    engine().time().SetTimeScale(1.0f);
    engine().Destroy(gameObject());
}

}  // namespace prompts
