#include "editor/MessageWindow.h"

#include "editor/DesignCanvas.h"
#include "graph/UiScale.h"

namespace
{
constexpr int textAreaWidth = 250;
constexpr int textAreaHeight = 25;
constexpr int textAreaTop = 200;
constexpr int buttonWidth = 100;
constexpr int buttonHeight = 25;
constexpr int boxWidth = 290;
constexpr int messageHeight = 65;
// How far above the text column's centre the message starts.
constexpr int messageRise = 32;
constexpr float titleFontHeight = 20.0f, messageFontHeight = 14.0f, textFieldFontHeight = 15.0f;
constexpr int titleHeight = 25;

// All of these are sizes at the default window size, laid out at the scale of the window shown in.
// Below this height the box would reach past the window's bottom edge (it ends at y 290 in the roomy
// layout), so the box is centred and packed instead, keeping its buttons inside the window.
constexpr int roomyHeight = 300;
constexpr int compactPadding = 4;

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

void MessageWindow::show (juce::Component& parent, const juce::String& title, const juce::String& message,
                          const juce::String& confirmText, const juce::String& cancelText,
                          std::function<void (int)> onResult)
{
    auto* window = new MessageWindow();
    parent.addAndMakeVisible (window);
    window->title = title;
    window->message = message;
    window->confirmButton.setButtonText (confirmText);
    window->cancelButton.setButtonText (cancelText);
    window->cancelButton.setVisible (cancelText.isNotEmpty());
    window->textField.setVisible (false);
    window->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);
    window->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onResult)), true);
}

void MessageWindow::askForText (juce::Component& parent, const juce::String& title,
                                const juce::String& initialText, const juce::String& confirmText,
                                const juce::String& cancelText,
                                std::function<void (const juce::String&)> onText)
{
    auto* window = new MessageWindow();
    parent.addAndMakeVisible (window);
    window->title = title;
    window->confirmButton.setButtonText (confirmText);
    window->cancelButton.setButtonText (cancelText);
    window->textField.setText (initialText, false);
    window->setBoundsRelative (0.0f, 0.0f, 1.0f, 1.0f);

    // The text is read when the answer comes, before the window is deleted.
    const juce::Component::SafePointer<MessageWindow> safeWindow (window);
    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [safeWindow, onText = std::move (onText)] (int result)
                                 {
                                     if (result != 0 && safeWindow != nullptr && onText != nullptr)
                                         onText (safeWindow->textField.getText());
                                 }),
                             true);
    // Typing goes into the field at once; Return and Escape still reach the window through it.
    window->textField.grabKeyboardFocus();
    window->textField.selectAll();
}

juce::Rectangle<int> MessageWindow::getBoxBounds() const
{
    return boxArea;
}

void MessageWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x80000000));

    g.setColour (findColour (juce::AlertWindow::backgroundColourId));
    g.fillRect (boxArea);
    g.setColour (findColour (juce::AlertWindow::outlineColourId));
    g.drawRect (boxArea.toFloat(), 1.0f);

    g.setColour (findColour (juce::AlertWindow::textColourId));
    g.setFont (messageFontHeight * uiScale);
    g.drawFittedText (message, messageArea, juce::Justification::centred, 5, 1.0f);

    g.setFont (g.getCurrentFont().withHeight (titleFontHeight * uiScale));
    g.drawFittedText (title, titleArea, juce::Justification::centred, 1, 0.0f);
}

int MessageWindow::scaled (int length) const
{
    return UiScale::pixels (length, uiScale);
}

void MessageWindow::resized()
{
    uiScale = DesignCanvas::uiScaleFor (*this);
    if (getHeight() >= scaled (roomyHeight))
        layOutRoomy();
    else
        layOutCompact();

    textField.setBounds (textArea);
    textField.applyFontToAllText (juce::Font (textFieldFontHeight * uiScale));
}

void MessageWindow::layOutRoomy()
{
    // The box keeps its distance from the top edge whatever the editor's height.
    textArea = {getWidth() / 2 - scaled (textAreaWidth) / 2, scaled (textAreaTop), scaled (textAreaWidth),
                scaled (textAreaHeight)};

    const auto gap = scaled (margin);
    const auto width = scaled (boxWidth);
    const auto boxHeight = juce::jmax (0, scaled (4 * margin + 75));
    boxArea = {textArea.getCentreX() - width / 2, textArea.getY() + textArea.getHeight() / 2 - boxHeight / 2,
               width, boxHeight};
    messageArea = {textArea.getX(), textArea.getY() + textArea.getHeight() / 2 - scaled (messageRise),
                   textArea.getWidth(), scaled (messageHeight)};
    titleArea = {textArea.getX(), textArea.getY() - textArea.getHeight() - gap, textArea.getWidth(),
                 textArea.getHeight()};

    const auto buttonTop = textArea.getBottom() + gap;
    const auto buttonW = scaled (buttonWidth), buttonH = scaled (buttonHeight);
    cancelButton.setBounds (textArea.getX(), buttonTop, buttonW, buttonH);
    confirmButton.setBounds (textArea.getRight() - buttonW, buttonTop, buttonW, buttonH);
}

void MessageWindow::layOutCompact()
{
    // A small editor: the box takes the window's height (up to its usual size), with the title at its top,
    // the buttons at its bottom and the message between them.
    const auto boxHeight = juce::jmin (scaled (4 * margin + 75), getHeight());
    boxArea = getLocalBounds().withSizeKeepingCentre (juce::jmin (scaled (boxWidth), getWidth()), boxHeight);

    auto inside = boxArea.reduced (scaled (compactPadding));
    titleArea = inside.removeFromTop (scaled (titleHeight));
    const auto buttonRow = inside.removeFromBottom (scaled (buttonHeight));
    messageArea = inside;
    textArea =
        messageArea.withSizeKeepingCentre (juce::jmin (scaled (textAreaWidth), messageArea.getWidth()),
                                           juce::jmin (scaled (textAreaHeight), messageArea.getHeight()));

    const auto width = juce::jmin (scaled (buttonWidth), buttonRow.getWidth() / 2);
    const auto row = buttonRow.withSizeKeepingCentre (
        juce::jmin (scaled (textAreaWidth), buttonRow.getWidth()), buttonRow.getHeight());
    cancelButton.setBounds (row.withWidth (width));
    confirmButton.setBounds (row.withTrimmedLeft (row.getWidth() - width));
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
