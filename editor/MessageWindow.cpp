#include "editor/MessageWindow.h"

namespace
{
constexpr int textAreaWidth = 250;
constexpr int textAreaHeight = 25;
constexpr int textAreaTop = 200;
constexpr int buttonWidth = 100;
constexpr int buttonHeight = 25;
constexpr int boxWidth = 290;
constexpr int messageHeight = 65;
constexpr float titleFontHeight = 20.0f;

bool hasNoModifiers (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    return !(modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown() ||
             modifiers.isCommandDown());
}
} // namespace

MessageWindow::MessageWindow()
{
    addAndMakeVisible (confirmButton);
    addAndMakeVisible (cancelButton);
    addAndMakeVisible (textField);

    confirmButton.onClick = [this] { exitModalState (1); };
    cancelButton.onClick = [this] { exitModalState (0); };

    // The window itself takes the focus when it becomes modal, so Return and Escape reach it rather than a
    // focused button that would treat Return as its own click.
    setWantsKeyboardFocus (true);
    confirmButton.setWantsKeyboardFocus (false);
    cancelButton.setWantsKeyboardFocus (false);

    textField.setMultiLine (false);
    textField.setSelectAllWhenFocused (true);
    textField.setEscapeAndReturnKeysConsumed (false);

    addKeyListener (this);
}

MessageWindow::~MessageWindow()
{
    removeKeyListener (this);
}

juce::Rectangle<int> MessageWindow::getBoxBounds() const
{
    const auto height = juce::jmax (0, 4 * margin + 75);
    return {textArea.getX() + textArea.getWidth() / 2 - boxWidth / 2,
            textArea.getY() + textArea.getHeight() / 2 - height / 2, boxWidth, height};
}

void MessageWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x80000000));

    const auto box = getBoxBounds();
    g.setColour (findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (box);
    g.setColour (findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (box.toFloat(), 1.0f);

    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.drawFittedText (message,
                      {textArea.getX(), textArea.getY() + textArea.getHeight() / 2 - 32, textArea.getWidth(),
                       messageHeight},
                      juce::Justification::centred, 5, 1.0f);

    g.setFont (g.getCurrentFont().withHeight (titleFontHeight));
    g.drawFittedText (title,
                      {textArea.getX(), textArea.getY() - textArea.getHeight() - margin, textArea.getWidth(),
                       textArea.getHeight()},
                      juce::Justification::centred, 1, 0.0f);
}

void MessageWindow::resized()
{
    // The box keeps its distance from the top edge whatever the editor's height.
    textArea = {getWidth() / 2 - textAreaWidth / 2, textAreaTop, textAreaWidth, textAreaHeight};
    textField.setBounds (textArea);

    const auto buttonTop = textArea.getBottom() + margin;
    cancelButton.setBounds (textArea.getX(), buttonTop, buttonWidth, buttonHeight);
    confirmButton.setBounds (textArea.getRight() - buttonWidth, buttonTop, buttonWidth, buttonHeight);
}

bool MessageWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (!hasNoModifiers (key))
        return false;

    // Posted clicks run after the key handling; a hidden button still takes the click, so Escape always
    // dismisses the window.
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        cancelButton.triggerClick();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        confirmButton.triggerClick();
        return true;
    }

    return false;
}

bool MessageWindow::keyStateChanged (bool, juce::Component*)
{
    return false;
}
