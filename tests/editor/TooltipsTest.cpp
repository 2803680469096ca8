#include "editor/EditorFixture.h"
#include "editor/TooltipPopup.h"
#include "support/MessageLoop.h"

#include <functional>

// Every control says what it does when the mouse rests on it.

namespace
{
bool isControl (juce::Component& component)
{
    return dynamic_cast<juce::Button*> (&component) != nullptr ||
           dynamic_cast<juce::Slider*> (&component) != nullptr ||
           dynamic_cast<juce::ComboBox*> (&component) != nullptr;
}

juce::String tipOf (juce::Component& component)
{
    auto* client = dynamic_cast<juce::TooltipClient*> (&component);
    return client != nullptr ? client->getTooltip() : juce::String();
}

juce::String describe (juce::Component& component)
{
    auto text = component.getTitle().isNotEmpty() ? component.getTitle() : component.getName();
    if (auto* button = dynamic_cast<juce::Button*> (&component); text.isEmpty() && button != nullptr)
        text = button->getButtonText();
    return text + " (" + typeid (component).name() + ")";
}

// Every visible control under `root`, however deep; a slider's own buttons show the slider's tip.
void forEachControl (juce::Component& root, const std::function<void (juce::Component&)>& check)
{
    for (auto* child : root.getChildren())
    {
        if (!child->isVisible())
            continue;
        if (isControl (*child))
        {
            check (*child);
            if (dynamic_cast<juce::Slider*> (child) != nullptr)
                continue;
        }
        forEachControl (*child, check);
    }
}
} // namespace

TEST_F (EditorTest, EveryVisibleControlHasATip)
{
    // The floating toolbar too.
    processor->showToolbar = 1.0f;
    editor = openEditor();
    // And the audio trigger panel, open.
    editor->getTriggerButton().triggerClick();
    ASSERT_TRUE (
        testing_support::runMessageLoopUntil ([this] { return editor->getTriggerPanel().isVisible(); }));

    int controls = 0;
    forEachControl (*editor,
                    [&controls] (juce::Component& control)
                    {
                        ++controls;
                        EXPECT_TRUE (tipOf (control).isNotEmpty()) << describe (control);
                    });
    // The preset box with its four buttons, undo and redo, settings, 2 mode boxes, the trigger button, 5
    // knobs, 4 depth bars, sync, 3 transform buttons, 4 tools on the floating toolbar and the trigger panel's
    // 3 boxes, 3 sliders and close button: a walk that found fewer missed some.
    EXPECT_GE (controls, 35);
    // The trigger meter, which is no control but is dragged to set the threshold.
    EXPECT_TRUE (editor->getTriggerPanel().getMeter().getTooltip().isNotEmpty());

    // The grip that drags the floating toolbar.
    EXPECT_TRUE (editor->getGraph().getToolbar().getTooltip().isNotEmpty());

    // The settings menu's rows, in the menu and its sub-menus.
    const std::function<void (const juce::PopupMenu&)> walk = [&] (const juce::PopupMenu& menu)
    {
        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        {
            const auto& item = items.getItem();
            if (item.subMenu != nullptr)
                walk (*item.subMenu);
            if (auto* row = item.customComponent.get())
                forEachControl (*row, [] (juce::Component& control)
                                { EXPECT_TRUE (tipOf (control).isNotEmpty()) << describe (control); });
        }
    };
    walk (editor->getSettingsMenu().getMenu());
}

TEST_F (EditorTest, TipsNameTheShortcutsAndShowInsideTheWindow)
{
    EXPECT_TRUE (child<juce::Button> ("Undo").getTooltip().containsIgnoreCase ("ctrl + Z"));
    const auto redo = child<juce::Button> ("Redo").getTooltip();
    EXPECT_TRUE (redo.containsIgnoreCase ("ctrl + Y"));
    EXPECT_TRUE (redo.containsIgnoreCase ("shift + Z"));

    // The window's tooltip window (there while the mouse is over the window).
    TooltipPopup tooltips (*editor);
    const auto* popup = &tooltips;

    // A part of a control without a tip of its own shows the control's: the knob's value box, the text of
    // a mode box.
    const auto tipShownFor = [popup] (juce::Component& component)
    {
        auto* owner = popup->findTipOwner (component);
        return owner != nullptr ? tipOf (*owner) : juce::String();
    };
    auto& cutoff = control ("CUTOFF").getKnob();
    ASSERT_GT (cutoff.getNumChildComponents(), 0);
    for (auto* part : cutoff.getChildren())
        EXPECT_EQ (tipShownFor (*part), cutoff.getTooltip());
    auto& filterMode = child<juce::ComboBox> ("Filter mode");
    ASSERT_GT (filterMode.getNumChildComponents(), 0);
    EXPECT_EQ (tipShownFor (*filterMode.getChildComponent (0)), filterMode.getTooltip());

    // A part made without a tip of its own inside a control shows the control's; nothing outside the
    // window lends it one.
    juce::Component part, loosePart;
    child<juce::Button> ("Save Button").addChildComponent (part);
    editor->addChildComponent (loosePart);
    EXPECT_EQ (tipShownFor (part), child<juce::Button> ("Save Button").getTooltip());
    EXPECT_EQ (popup->findTipOwner (loosePart), nullptr);
    part.getParentComponent()->removeChildComponent (&part);
    editor->removeChildComponent (&loosePart);
    auto& pencil = editor->getGraph().getToolbar().pencilButton;
    EXPECT_EQ (popup->findTipOwner (pencil), &pencil);
    // The graph has no tip: one would follow the mouse about while the user draws.
    EXPECT_EQ (popup->findTipOwner (editor->getGraph()), nullptr);
    EXPECT_EQ (popup->findTipOwner (editor->getGraph().getPoint (0).node), nullptr);
}
