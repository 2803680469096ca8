#include "editor/EditorFixture.h"
#include "support/MessageLoop.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

// The ring that shows which control has the keyboard focus, read back from the painted window.

using testing_support::runMessageLoop;

namespace
{
bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

// The editor's accent colour, in which the ring is drawn.
const juce::Colour ringColour (0xff8c87fc);

bool isRingColour (juce::Colour pixel)
{
    return std::abs (pixel.getRed() - ringColour.getRed()) <= 8 &&
           std::abs (pixel.getGreen() - ringColour.getGreen()) <= 8 &&
           std::abs (pixel.getBlue() - ringColour.getBlue()) <= 8;
}

// A window on the screen, which keyboard focus needs, with the floating toolbar showing.
class FocusRingTest : public EditorTest
{
protected:
    void SetUp() override
    {
        if (!hasDisplay())
            GTEST_SKIP() << "keyboard focus needs a display (the test script starts a virtual one)";
        processor->showToolbar = 1.0f;
        editor = openEditor();
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        runMessageLoop (50);
    }

    // Ring pixels of a control as the window paints them: the middle of the top edge and of the left edge
    // of a 2-pixel ring that stands 2 pixels off the control, or lies just inside it where its parent ends.
    std::vector<juce::Colour> ringPixels (juce::Component& control)
    {
        auto* parent = control.getParentComponent();
        const auto ring = editor->getLocalArea (
            parent, control.getBounds().expanded (2).getIntersection (parent->getLocalBounds()));
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
        return {image.getPixelAt (ring.getCentreX(), ring.getY() + 1),
                image.getPixelAt (ring.getX() + 1, ring.getCentreY())};
    }

    // Whether the control's ring pixels come to be (or stop being) the ring's colour. The framework draws
    // the outline a moment after the focus moves, later still on a loaded machine: the window is read again
    // until it shows what is expected, for up to two seconds.
    bool ringShows (juce::Component& control, bool shown)
    {
        for (int wait = 0; wait < 100; ++wait)
        {
            const auto pixels = ringPixels (control);
            if (std::all_of (pixels.begin(), pixels.end(),
                             [shown] (juce::Colour pixel) { return isRingColour (pixel) == shown; }))
                return true;
            runMessageLoop (20);
        }
        return false;
    }

    void focus (juce::Component& control)
    {
        // Another window on the display (a test running beside this one) may hold the display's focus for
        // a moment: the window asks for it again until its control has it.
        for (int attempt = 0; attempt < 50 && !control.hasKeyboardFocus (false); ++attempt)
        {
            editor->toFront (true);
            control.grabKeyboardFocus();
            if (!control.hasKeyboardFocus (false))
                runMessageLoop (20);
        }
        ASSERT_TRUE (control.hasKeyboardFocus (false));
        // The framework draws the outline a moment after the focus moves.
        runMessageLoop (60);
    }

    // Whether the ring shows once the keyboard moves the focus to the control. Should another window take
    // the display's focus before the ring is read, the focus goes elsewhere and comes back, so that the
    // ring is decided afresh for the control.
    bool ringsWhenFocused (juce::Component& control)
    {
        auto& elsewhere = child<juce::Button> ("Settings");
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            if (attempt > 0)
                focus (elsewhere);
            focus (control);
            if (ringShows (control, true))
                return true;
        }
        const auto pixels = ringPixels (control);
        ADD_FAILURE() << "no ring: focused " << control.hasKeyboardFocus (false) << ", pixels "
                      << pixels[0].toDisplayString (true) << " " << pixels[1].toDisplayString (true);
        return false;
    }
};
} // namespace

TEST_F (FocusRingTest, FocusedControlIsRingedInTheAccentColourAndOnlyWhileFocused)
{
    auto& graphToolbar = editor->getGraph().getToolbar();
    const std::pair<const char*, std::function<juce::Component&()>> controls[] = {
        {"undo button", [this]() -> juce::Component& { return child<juce::Button> ("Undo"); }},
        {"preset box", [this]() -> juce::Component& { return child<juce::ComboBox> ("Presets"); }},
        {"filter mode box", [this]() -> juce::Component& { return child<juce::ComboBox> ("Filter mode"); }},
        {"cutoff knob", [this]() -> juce::Component& { return control ("CUTOFF").getKnob(); }},
        {"cutoff depth bar",
         [this]() -> juce::Component& { return control ("CUTOFF").getModulationSlider(); }},
        {"sync button", [this]() -> juce::Component& { return child<juce::Button> ("Sync"); }},
        {"repeat button", [this]() -> juce::Component& { return child<juce::Button> ("/2"); }},
        {"floating toolbar's pencil",
         [&graphToolbar]() -> juce::Component& { return graphToolbar.pencilButton; }},
    };

    for (const auto& [name, find] : controls)
    {
        SCOPED_TRACE (name);
        auto& control = find();
        ASSERT_TRUE (control.isShowing());

        EXPECT_TRUE (ringsWhenFocused (control));

        // Gone once the focus moves on (to a control far from all of the above).
        focus (child<juce::Button> ("Settings"));
        EXPECT_TRUE (ringShows (control, false));
    }
}

TEST_F (FocusRingTest, FocusTakenWithTheMouseShowsNoRing)
{
    auto& undo = child<juce::Button> ("Undo");
    const auto modifiers = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    focus (undo);
    juce::ModifierKeys::currentModifiers = modifiers;

    for (const auto& pixel : ringPixels (undo))
        EXPECT_FALSE (isRingColour (pixel)) << pixel.toDisplayString (true);

    // The keyboard moving the focus on rings the next control.
    auto& redo = child<juce::Button> ("Redo");
    EXPECT_TRUE (ringsWhenFocused (redo));
}
