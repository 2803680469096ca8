#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A modal panel drawn inside the editor instead of an operating-system dialog: it dims the editor and
// shows a title, a message and up to two buttons. Its modal state ends with 1 (confirm button or Return)
// or 0 (cancel button or Escape). The caller fills in the texts, adds it to the editor with bounds
// relative (0, 0, 1, 1) and enters the modal state, deleting it when dismissed.
class MessageWindow : public juce::Component, public juce::KeyListener
{
public:
    MessageWindow();
    ~MessageWindow() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    int margin = 20;
    juce::Rectangle<int> textArea;
    juce::TextButton cancelButton;
    juce::TextButton confirmButton;
    juce::TextEditor textField;
    juce::String title;
    juce::String message;

    // Shows a window over the whole of `parent` with the given texts and makes it modal; `onResult` gets its
    // result when it closes (1 confirmed, 0 cancelled) and the window deletes itself. An empty cancel text
    // shows the confirm button alone.
    static void show (juce::Component& parent, const juce::String& title, const juce::String& message,
                      const juce::String& confirmText, const juce::String& cancelText,
                      std::function<void (int)> onResult);

    // Shows a window with a text field holding `initialText`, all of it selected for typing over, and makes
    // it modal; `onText` gets the field's text only if the window closes confirmed (button or Return).
    static void askForText (juce::Component& parent, const juce::String& title,
                            const juce::String& initialText, const juce::String& confirmText,
                            const juce::String& cancelText, std::function<void (const juce::String&)> onText);

    // The box the title, message and buttons sit in, for the current size.
    juce::Rectangle<int> getBoxBounds() const;

private:
    void layOutRoomy();
    void layOutCompact();
    // A length at the default window size, at the scale of the window shown in.
    int scaled (int length) const;

    juce::Rectangle<int> boxArea, titleArea, messageArea;
    float uiScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageWindow)
};
