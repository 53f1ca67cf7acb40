/*
 * Forwards a star's click to the dialog, passing its own object so that starsClicked can read the
 * position from its name.
 */
#include "prompts/RateStarButton.h"

#include "engine/Describe.h"
#include "prompts/NativeAndroidRateDialogListener.h"

namespace prompts {

void RateStarButton::Describe(engine::TypeRegistry::Builder<RateStarButton>& t) {
    t.Field("dialog", &RateStarButton::dialog).Method<&RateStarButton::Clicked>("Clicked");
}

void RateStarButton::Clicked() {
    if (dialog) {
        dialog->starsClicked(gameObject());
    }
}

}  // namespace prompts
