#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

namespace prompts {

class NativeAndroidRateDialogListener;

/// Sits on a star of the rate dialog and hands the click of its button to the dialog with the
/// star's own object, whose name says which star it is (a button's listeners take no
/// arguments). Main thread only.
class RateStarButton : public engine::Component {
  public:
    engine::Ref<NativeAndroidRateDialogListener> dialog;

    static void Describe(engine::TypeRegistry::Builder<RateStarButton>& t);

    /// NativeAndroidRateDialogListener::starsClicked with this object; nothing without a dialog.
    void Clicked();
};

}  // namespace prompts
