/*
 * Places UI elements on a 360x640 screen and checks the items CollectUi makes of them: kind, pixel
 * box, style and button state. Elements are described in reference pixels with y going up, while
 * items come out in screen pixels with y going down. The fixture registers the screen and the
 * event system as services and lets the engine drive the pointer and the event system each frame.
 * A scripted press therefore needs a Frame before a new collection can show the button as pressed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builtins/ScriptedPointer.h"
#include "builtins/Ui.h"
#include "builtins/UiDrawList.h"
#include "builtins/UiEventSystem.h"
#include "platform/RenderBackend.h"
#include "support/EngineFixture.h"

namespace {

using Kind = platform::UiItem::Kind;

/// A screen of half the reference size: one reference pixel is half a pixel.
class HalfScreen final : public platform::RenderBackend {
  public:
    // Nothing is drawn here; the tests read the collected items directly.
    void Render(const platform::DrawFrame&) override {}
    int ViewportWidth() const override { return 360; }
    int ViewportHeight() const override { return 640; }
};

class UiDrawListTest : public testing_support::EngineFixture {
  protected:
    UiDrawListTest() {
        engine().services().Set<platform::RenderBackend>(&screen_);
        engine().services().Set<builtins::UiEventSystem>(&events_);
        engine().AddFrameListener(&pointer_);
        engine().AddFrameListener(&events_);
    }
    ~UiDrawListTest() override {
        // Both listeners are members of this class and are destroyed before the base fixture, so
        // the engine has to let go of their addresses first.
        engine().RemoveFrameListener(&events_);
        engine().RemoveFrameListener(&pointer_);
    }

    /// An element of 100x50 reference pixels centred 100 right of and 200 up from the bottom
    /// left: (25, 527.5)..(75, 552.5) in pixels from the top left.
    template <class T>
    T& Make(const char* name) {
        // T needs anchor, offset, size and color members. At scale 0.5 the centre is 50 across and
        // 100 up, which is 640 - 100 = 540 down from the top; half the size is 25 by 12.5, giving
        // the box above.
        auto& e = engine().CreateObject(name).AddComponent<T>();
        e.anchor = {0.0f, 0.0f};
        e.offset = {100.0f, 200.0f};
        e.size = {100.0f, 50.0f};
        e.color = {0.2f, 0.4f, 0.6f, 1.0f};
        return e;
    }
    std::vector<platform::UiItem> Collect() {
        // The size has to agree with the one screen_ reports, because pointer positions are judged
        // on that screen and boxes are laid out on this one.
        return builtins::CollectUi(engine(), glm::vec2(360.0f, 640.0f));
    }

    HalfScreen screen_;
    builtins::ScriptedPointer pointer_;
    // Declared after pointer_ because it is built from a reference to it, and members are built in
    // the order of their declaration.
    builtins::UiEventSystem events_{pointer_};
};

TEST_F(UiDrawListTest, EachElementBecomesItsItemWhereItsAnchorPutsIt) {
    struct Case {
        const char* name;
        Kind kind;
        bool shadow;
        bool wrap;
        float padding;
        float corner;
        float outline;
        float textPixels;
    };
    // Text 36 and button 40 reference pixels; the button's label fits its height (25 * 1.1).
    const Case cases[] = {
        {"centred text", Kind::Text, true, false, 0.0f, 0.0f, 0.0f, 18.0f},
        {"wrapped text", Kind::Text, false, true, 5.0f, 0.0f, 0.0f, 18.0f},
        {"plain image", Kind::Box, false, false, 0.0f, 8.0f, 0.0f, 0.0f},
        {"sprite image", Kind::Picture, false, false, 0.0f, 0.0f, 0.0f, 0.0f},
        {"button", Kind::Button, false, false, 0.0f, 7.0f, 1.0f, 13.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held as a string so that the comparisons below look at the text; comparing the char
        // pointers would compare addresses.
        const std::string name = c.name;
        // Remembers the object whichever branch creates it, so the end of the loop can destroy it
        // without knowing its type.
        engine::GameObject* made = nullptr;
        if (name == "centred text" || name == "wrapped text") {
            auto& text = Make<builtins::Text>(c.name);
            text.text = "hello";
            text.wrap = c.wrap;
            made = &text.gameObject();
        } else if (name == "plain image" || name == "sprite image") {
            auto& image = Make<builtins::Image>(c.name);
            // Naming a sprite is what turns the item from a Box into a Picture.
            image.sprite = name == "sprite image" ? "checker" : "";
            made = &image.gameObject();
        } else {
            auto& button = Make<builtins::Button>(c.name);
            button.label = "PLAY";
            button.fontSize = 40.0f;
            // Covers the item's disabled state; the other test sees a button that is enabled.
            button.interactable = false;
            made = &button.gameObject();
        }
        const std::vector<platform::UiItem> items = Collect();
        ASSERT_EQ(items.size(), 1u);
        const platform::UiItem& item = items[0];
        EXPECT_EQ(item.kind, c.kind);
        EXPECT_FLOAT_EQ(item.box.min.x, 25.0f);
        EXPECT_FLOAT_EQ(item.box.min.y, 527.5f);
        EXPECT_FLOAT_EQ(item.box.max.x, 75.0f);
        EXPECT_FLOAT_EQ(item.box.max.y, 552.5f);
        // The colour is passed on unchanged, so it is compared exactly, unlike the scaled numbers
        // around it.
        EXPECT_EQ(item.color, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
        EXPECT_EQ(item.shadow, c.shadow);
        EXPECT_EQ(item.wrap, c.wrap);
        EXPECT_FLOAT_EQ(item.padding, c.padding);
        EXPECT_FLOAT_EQ(item.corner, c.corner);
        EXPECT_FLOAT_EQ(item.outline, c.outline);
        EXPECT_FLOAT_EQ(item.textPixels, c.textPixels);
        if (c.kind == Kind::Picture) {
            EXPECT_EQ(item.picture, "checker");
        }
        if (c.kind == Kind::Button) {
            EXPECT_EQ(item.text, "PLAY");
            EXPECT_FALSE(item.enabled);
            EXPECT_FALSE(item.pressed);
        }
        // Every case uses the same place and expects a single item, so an element left over would
        // fail the next one.
        engine().Destroy(*made);
        Frame();
    }
}

TEST_F(UiDrawListTest, TheHeldButtonIsPressedAndHiddenElementsAreLeftOut) {
    Make<builtins::Image>("panel");
    auto& button = Make<builtins::Button>("button");
    auto& hidden = Make<builtins::Text>("hidden");
    hidden.gameObject().SetActive(false);
    Frame();
    std::vector<platform::UiItem> items = Collect();
    ASSERT_EQ(items.size(), 2u) << "the hidden text is left out";
    EXPECT_EQ(items[0].kind, Kind::Box) << "in creation order, the panel under the button";
    EXPECT_FALSE(items[1].pressed);

    // Held on the button (its centre, from the bottom left), it draws pressed until released.
    pointer_.Press({50.0f, 100.0f});
    Frame();
    // Checks the source of the pressed flag first, so a failure here points at the event system
    // and not at the collection.
    ASSERT_TRUE(events_.pressedButton() == &button);
    items = Collect();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(items[1].pressed);
    EXPECT_TRUE(items[1].enabled);
    pointer_.Release();
    // The release takes effect when the frame runs, not when the pointer is told to let go.
    Frame();
    EXPECT_FALSE(Collect()[1].pressed);
}

}  // namespace
