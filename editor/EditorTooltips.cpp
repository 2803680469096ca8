#include "editor/PluginEditor.h"

// The tips the window's controls show when the mouse rests on them. The tool buttons carry theirs from
// where both toolbars make them, the settings menu's rows from the menu.
namespace
{
juce::String withShortcut (const juce::String& text, std::initializer_list<juce::KeyPress> keys)
{
    juce::StringArray descriptions;
    for (const auto& key : keys)
        descriptions.add (key.getTextDescription());
    return text + " (" + descriptions.joinIntoString (" or ") + ")";
}
} // namespace

void HalvexAudioProcessorEditor::setUpTooltips()
{
    constexpr int command = juce::ModifierKeys::commandModifier, shift = juce::ModifierKeys::shiftModifier;

    midiModeBox.setTooltip ("What a MIDI note or an audio trigger does: One-Shot plays the envelope once, "
                            "Retrigger restarts its cycle");
    triggerButton.setTooltip (
        "Audio trigger: restart the envelope on the hits of the sidechain or the input");
    presetBox->setTooltip ("Presets: pick one to load it; a name followed by * has been changed");
    previousPresetButton.setTooltip ("Load the previous preset");
    nextPresetButton.setTooltip ("Load the next preset");
    deletePresetButton.setTooltip ("Delete this user preset");
    savePresetButton.setTooltip ("Save the settings as a user preset");
    undoButton.setTooltip (withShortcut ("Undo the last edit", {juce::KeyPress ('z', command, 0)}));
    redoButton.setTooltip (
        withShortcut ("Redo the edit undone last",
                      {juce::KeyPress ('y', command, 0), juce::KeyPress ('z', command | shift, 0)}));
    settingsButton.setTooltip (
        "Settings: tools, grid, smoothing, MIDI output, graphics, sidechain and envelope "
        "files");
    filterModeBox.setTooltip ("Filter mode: off, low-pass, band-pass or high-pass");

    struct Knob
    {
        SliderAutomation* control;
        const char *value, *depth;
    };
    const Knob knobs[] = {
        {cutoffControl.get(), "Filter cutoff", "the cutoff"},
        {resonanceControl.get(), "Filter resonance", "the resonance"},
        {ampControl.get(), "Output gain", "the gain"},
        {mixControl.get(), "Mix of the effect with the dry input", "the mix"},
    };
    for (const auto& [control, value, depth] : knobs)
    {
        control->getKnob().setTooltip (juce::String (value) + "; the pink wedge shows how far the envelope "
                                                              "takes it");
        control->getModulationSlider().setTooltip ("How far the envelope moves " + juce::String (depth) +
                                                   ", from -100 % to +100 %");
    }
    syncControl->getKnob().setTooltip (
        "The envelope's cycle: a note value with Sync on, milliseconds with it off");
    syncButton.setTooltip ("Sync: the cycle follows the host's tempo (on) or runs in free time (off)");

    halveButton.setTooltip ("Repeat the envelope twice within the cycle");
    doubleButton.setTooltip ("Stretch the envelope's first half over the whole cycle");
    clearButton.setTooltip ("Clear the envelope to one flat point");
}
