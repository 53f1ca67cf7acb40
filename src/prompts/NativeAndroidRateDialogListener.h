#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "engine/TypeRegistry.h"

namespace builtins {
class Button;
class Image;
class Text;
}  // namespace builtins

namespace prompts {

/// The star dialog that asks the player for a rating: it pauses the game while it lives, lights
/// the stars up to the one clicked and, when four stars or more are confirmed, hands over to the
/// store review (the InappReviewManager of the ad controller) and records the rating, so that
/// the prompt never opens again. It sits on the root of its dialog asset, which sets every field
/// but `index`; the star objects are named "0", "1", ... in the order of `stars`. Main thread
/// only.
class NativeAndroidRateDialogListener : public engine::Component {
  public:
    /// Sprite of an unlit star.
    std::string passiveStar;
    /// Sprite of a lit star.
    std::string activeStar;
    engine::Ref<builtins::Text> title;
    /// The star images, in display order.
    std::vector<engine::Ref<builtins::Image>> stars;
    /// The panel offering the store review; shown once four or more stars are chosen.
    engine::Ref<engine::GameObject> finalPanel;
    /// Confirms the rating; not interactable until a star is clicked.
    engine::Ref<builtins::Button> rateButton;
    /// Closes the dialog; the asset wires it.
    engine::Ref<builtins::Button> exitButton;
    /// Position (from 0) of the last star clicked.
    int index = 1;

    static void Describe(engine::TypeRegistry::Builder<NativeAndroidRateDialogListener>& t);

    /// The position of the clicked star is its object's name, in decimal. Raises
    /// std::invalid_argument for a name that is not a decimal integer, before anything changes.
    void starsClicked(engine::GameObject& star);
    /// Four stars or more: the store review starts on the ad controller's review component and
    /// the rating is recorded. In every case the dialog then closes.
    void rateInStoreClicked();
    /// Resumes the game (time scale 1) and destroys the dialog.
    void laterBtnClicked();

  protected:
    void Awake() override;
};

}  // namespace prompts
