/*
 * Exercises MessageWindow without the plug-in's editor: where its box, text field and buttons go
 * at different sizes, which pixels it paints, and how keys and the confirm button end its modal
 * state. Layout and painting are checked directly on a local window. The modal tests put a
 * heap-allocated window into a plain parent component and run the message loop, since results and
 * deletion arrive through it.
 */
#include "editor/MessageWindow.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

using testing_support::runMessageLoop;

namespace
{
// The alert colours the plug-in's look and feel uses.
struct AlertColours : juce::LookAndFeel_V4
{
    // Fixed colours let the paint test compare exact pixel values. Outline and text share one
    // colour, so that test has to keep the outline out of the areas where it counts text.
    AlertColours()
    {
        setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff292a2d));
        setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xffb3b7bf));
        setColour (juce::AlertWindow::textColourId, juce::Colour (0xffb3b7bf));
    }
};

// Counts exact matches only, so the blended edge pixels of smoothed text are left out. The right
// and bottom edges of the area are exclusive.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y) == colour ? 1 : 0;
    return count;
}
} // namespace

TEST (MessageWindow, LayoutKeepsTheBoxNearTheTopCentre)
{
    // One set of rectangles for three heights shows that the layout does not depend on height from
    // 300 up. The text area is centred, (600 - 250) / 2 = 175, and the buttons line up with its
    // edges at 175 and 425. The box leaves 20 pixels beside them and below: 270 + 20 = 290.
    for (int height : {300, 400, 1000})
    {
        SCOPED_TRACE (height);
        MessageWindow window;
        window.setSize (600, height);

        EXPECT_EQ (window.textArea, juce::Rectangle<int> (175, 200, 250, 25));
        EXPECT_EQ (window.textField.getBounds(), window.textArea);
        EXPECT_EQ (window.cancelButton.getBounds(), juce::Rectangle<int> (175, 245, 100, 25));
        EXPECT_EQ (window.confirmButton.getBounds(), juce::Rectangle<int> (325, 245, 100, 25));
        EXPECT_EQ (window.getBoxBounds(), juce::Rectangle<int> (155, 135, 290, 155));
    }

    // An odd width has no exact centre: 601 / 2 rounds down to 300, so the text area starts at
    // 175, just as at width 600.
    MessageWindow odd;
    odd.setSize (601, 300);
    EXPECT_EQ (odd.textArea.getX(), 300 - 125);
}

TEST (MessageWindow, SmallEditorsKeepTheBoxAndButtonsInsideTheWindow)
{
    // The smallest editor and a few sizes between it and the roomy layout.
    for (const auto size :
         {juce::Point<int> (350, 116), juce::Point<int> (600, 200), juce::Point<int> (400, 299)})
    {
        SCOPED_TRACE (size.toString());
        MessageWindow window;
        window.setSize (size.x, size.y);
        const auto bounds = window.getLocalBounds();

        // The roomy box is 155 high and ends at y 290, so it cannot fit heights of 116 or 200
        // unchanged; 299 is one pixel below the smallest roomy height tested.
        EXPECT_TRUE (bounds.contains (window.getBoxBounds()));
        for (auto* button : {&window.cancelButton, &window.confirmButton})
        {
            EXPECT_TRUE (window.getBoxBounds().contains (button->getBounds()));
            // Buttons may become narrower than their usual 100 pixels, but not lower than 25.
            EXPECT_GE (button->getWidth(), 60);
            EXPECT_EQ (button->getHeight(), 25);
        }
        EXPECT_LT (window.cancelButton.getRight(), window.confirmButton.getX());
        EXPECT_LE (window.textArea.getBottom(), window.cancelButton.getY());
        // The strip of more than 20 pixels above the text area leaves room for the title.
        EXPECT_GT (window.textArea.getY(), window.getBoxBounds().getY() + 20);
    }
}

TEST (MessageWindow, PaintsDimmedEditorOutlinedBoxAndTexts)
{
    // Declared before the window so that it outlives it: setLookAndFeel does not take ownership.
    AlertColours lookAndFeel;
    MessageWindow window;
    window.setLookAndFeel (&lookAndFeel);
    window.setSize (600, 400);
    window.title = "Delete Preset";
    window.message = "Are you sure you want to delete 'Mine'?";

    juce::Image image (juce::Image::ARGB, 600, 400, true);
    {
        // The inner scope ends the drawing before pixels are read. Calling paint directly leaves
        // out the child components, so the buttons and text field cannot cover what is checked.
        juce::Graphics g (image);
        window.paint (g);
    }

    // The image starts out transparent, so the half-transparent black of the dimming is found
    // unchanged outside the box.
    EXPECT_EQ (image.getPixelAt (10, 10), juce::Colour (0x80000000));
    EXPECT_EQ (image.getPixelAt (599, 399), juce::Colour (0x80000000));
    EXPECT_EQ (image.getPixelAt (160, 140), juce::Colour (0xff292a2d));
    EXPECT_EQ (image.getPixelAt (440, 285), juce::Colour (0xff292a2d));

    // One-pixel outline on all four edges of (155, 135, 290, 155).
    for (auto [x, y] : {std::pair{155, 200}, {444, 200}, {300, 135}, {300, 289}})
        EXPECT_EQ (image.getPixelAt (x, y), juce::Colour (0xffb3b7bf)) << x << ", " << y;
    // The box spans x 155 to 444, which makes 154 and 445 the first pixels outside it; they must
    // show the dimming, not a thicker outline.
    EXPECT_EQ (image.getPixelAt (154, 200), juce::Colour (0x80000000));
    EXPECT_EQ (image.getPixelAt (445, 200), juce::Colour (0x80000000));

    // Title between y 155 and 180, message between 180 and 245, both inside the text column.
    const auto textColour = juce::Colour (0xffb3b7bf);
    EXPECT_GT (countPixels (image, {175, 155, 250, 25}, textColour), 20);
    EXPECT_GT (countPixels (image, {175, 181, 250, 64}, textColour), 20);
    // The margin left of the text column must stay free of text. The strip starts two pixels
    // inside the box to miss the outline.
    EXPECT_EQ (countPixels (image, {157, 137, 17, 150}, textColour), 0);

    window.setLookAndFeel (nullptr);
}

TEST (MessageWindow, KeysEndTheModalStateWithTheirResults)
{
    struct Case
    {
        const char* what;
        juce::KeyPress key;
        bool cancelVisible;
        bool handled;
        int result; // -1: still open
    };
    const Case cases[] = {
        {"Return confirms", juce::KeyPress (juce::KeyPress::returnKey), true, true, 1},
        {"Escape cancels", juce::KeyPress (juce::KeyPress::escapeKey), true, true, 0},
        {"Escape cancels a notice without cancel button", juce::KeyPress (juce::KeyPress::escapeKey), false,
         true, 0},
        {"Return with command does nothing",
         juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0), true, false, -1},
        {"Escape with shift does nothing",
         juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), true, false, -1},
        {"Other keys do nothing", juce::KeyPress ('a'), true, false, -1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component editor;
        editor.setSize (600, 400);
        // Not deleted here: the last argument of enterModalState hands the window over for
        // deletion when it is dismissed.
        auto* window = new MessageWindow();
        editor.addAndMakeVisible (window);
        window->cancelButton.setVisible (c.cancelVisible);
        window->textField.setVisible (false);
        window->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);

        int result = -1;
        window->enterModalState (
            true, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), true);

        EXPECT_EQ (window->keyPressed (c.key, window), c.handled);
        // The modal callback runs from the message loop, so the result is still -1 until the loop
        // has run.
        runMessageLoop (30);
        EXPECT_EQ (result, c.result);

        // Keys that do nothing leave the window open; it is closed here so that it gets deleted
        // too. The callback then sets result to 0, which is why the check comes first.
        if (result == -1)
            window->exitModalState (0);
        runMessageLoop (10);
        EXPECT_EQ (editor.getNumChildComponents(), 0); // deleted once dismissed
    }
}

TEST (MessageWindow, TextFieldLeavesReturnAndEscapeToTheWindow)
{
    MessageWindow window;
    window.setSize (600, 400);
    // Returning false passes the key on to the parent, where the window's own keyPressed can act
    // on it.
    EXPECT_FALSE (window.textField.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (window.textField.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (window.textField.isMultiLine());

    // Buttons click through the modal result too.
    int result = -1;
    juce::Component editor;
    auto* shown = new MessageWindow();
    editor.addAndMakeVisible (shown);
    shown->enterModalState (true, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }),
                            true);
    // triggerClick only posts the click, so the loop has to run before the result is there. By
    // then the window may be deleted, and `shown` must not be used again.
    shown->confirmButton.triggerClick();
    runMessageLoop (30);
    EXPECT_EQ (result, 1);
}
