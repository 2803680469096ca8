#include "editor/DesignCanvas.h"
#include "editor/PluginEditor.h"
#include "engine/PluginProcessor.h"
#include "graph/UiScale.h"

// The window's part in audio triggering: the header's trigger button beside the restart mode box, the panel
// it opens over the knobs (so the graph, where the restarts show, stays in sight), the panel's meter and the
// mark on the graph when a trigger fires.
namespace
{
namespace design
{
// In the header between the restart mode box and the preset bar, as large as the preset arrows.
const juce::Rectangle<float> triggerButton (1300, 27, 115, 115);
// Over the knobs' panel, below the header.
const juce::Rectangle<float> triggerPanel (70, 160, 1130, 1100);
} // namespace design
} // namespace

void HalvexAudioProcessorEditor::addTriggerControls()
{
    addAndMakeVisible (triggerButton);
    triggerPanel = std::make_unique<TriggerPanel> (valueTreeState);
    addChildComponent (*triggerPanel);
    // Over the graph, which it lets every click through to.
    addChildComponent (triggerMark);

    triggerButton.onClick = [this] { triggerPanel->setVisible (triggerButton.getToggleState()); };
    triggerPanel->onClose = [this]
    {
        const auto hadFocus = triggerPanel->hasKeyboardFocus (true);
        triggerButton.setToggleState (false, juce::sendNotificationSync);
        if (hadFocus)
            triggerButton.grabKeyboardFocus();
    };
    triggerPanel->onAudioTriggeringChanged = [this] (bool audioCanTrigger)
    { triggerButton.setAudioTriggering (audioCanTrigger); };
    triggerButton.setAudioTriggering (triggerPanel->isAudioTriggering());
}

bool HalvexAudioProcessorEditor::showTriggering()
{
    const auto now = juce::Time::getMillisecondCounterHiRes();
    // The meter is fed only while it is on screen; it repaints only when what it draws moves.
    const auto metering = triggerPanel->isVisible();
    if (metering)
        triggerPanel->getMeter().setLevel (audioProcessor.triggerLevelDb.load(), now);
    triggerMark.update (audioProcessor.audioTriggersFired.load(), now);
    return metering || triggerMark.getStrength() > 0.0f;
}

void HalvexAudioProcessorEditor::layOutTriggering (const DesignCanvas& canvas)
{
    const auto uiScale = canvas.getUiScale();
    triggerButton.setBounds (canvas.map (design::triggerButton));
    triggerPanel->setUiScale (uiScale);
    triggerPanel->setBounds (canvas.map (design::triggerPanel));
    triggerMark.setBounds (graphArea.withWidth (UiScale::pixels (TriggerMark::widthAtDefaultSize, uiScale)));
}
