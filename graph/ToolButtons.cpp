#include "graph/ToolButtons.h"

#include "engine/PluginProcessor.h"
#include "state/SettingsStore.h"

namespace ToolButtons
{
namespace
{
// The integer type selects the 0 to 255 form of withAlpha; 0xb2 is 178, about 70 % opaque.
constexpr juce::uint8 backgroundAlpha = 0xb2;

struct Setting
{
    const char* buttonName;
    const char* title;
    const char* tooltip;
    // A pointer to member rather than to an object, so one table serves every processor instance;
    // the instance is supplied at each use.
    std::atomic<float> HalvexAudioProcessor::*mirror;
    const char* key;
};

const std::array<Setting, toolCount> settings{{
    {"Pencil", "Pencil tool",
     "Pencil: a click adds a point, holding the button moves it (switches the Eraser off)",
     &HalvexAudioProcessor::pencil, SettingsStore::pencilKey},
    {"Eraser", "Eraser tool", "Eraser: a click on a point deletes it (switches the Pencil off)",
     &HalvexAudioProcessor::eraser, SettingsStore::eraserKey},
    {"Grid Snap", "Snap points to the grid", "Grid Snap: new and moved points land on the grid",
     &HalvexAudioProcessor::snap, SettingsStore::snapKey},
    {"Curve Snap", "Snap curve handles to the grid",
     "Curve Snap: curve handles land on the grid too (turns Grid Snap on)", &HalvexAudioProcessor::curveSnap,
     SettingsStore::curveSnapKey},
}};
} // namespace

void addTo (juce::Component& toolbar, const Buttons& buttons, juce::LookAndFeel& lookAndFeel,
            HalvexAudioProcessor& processor)
{
    for (std::size_t tool = 0; tool < toolCount; ++tool)
    {
        auto& button = *buttons[tool];
        toolbar.addAndMakeVisible (button);
        button.setClickingTogglesState (true);
        button.setName (settings[tool].buttonName);
        button.setTitle (settings[tool].title);
        button.setTooltip (settings[tool].tooltip);
        button.setLookAndFeel (&lookAndFeel);
    }
    showSettings (buttons, processor);
}

void showSettings (const Buttons& buttons, HalvexAudioProcessor& processor)
{
    for (std::size_t tool = 0; tool < toolCount; ++tool)
        buttons[tool]->setToggleState (isOn (processor, (Tool)tool), juce::dontSendNotification);
}

bool isOn (const HalvexAudioProcessor& processor, Tool tool)
{
    return (processor.*settings[tool].mirror).load() != 0.0f;
}

void storeSetting (HalvexAudioProcessor& processor, Tool tool, bool on)
{
    processor.writeSetting (&(processor.*settings[tool].mirror), settings[tool].key, on);

    // With both on, a press on a node would erase it while a press beside it drew: the user could not
    // tell which tool acts.
    const auto other = tool == pencil ? eraser : tool == eraser ? pencil : toolCount;
    if (on && other != toolCount && isOn (processor, other))
        processor.writeSetting (&(processor.*settings[other].mirror), settings[other].key, false);
}

void settleDrawingTools (HalvexAudioProcessor& processor)
{
    if (isOn (processor, pencil) && isOn (processor, eraser))
        storeSetting (processor, pencil, true);
}

void fillBackground (juce::Graphics& g, const juce::Component& toolbar)
{
    g.fillAll (toolbar.findColour (juce::PopupMenu::backgroundColourId).withAlpha (backgroundAlpha));
}

void releaseLookAndFeel (const Buttons& buttons)
{
    // A null look and feel makes the button fall back to the one it inherits from its parent.
    for (auto* button : buttons)
        button->setLookAndFeel (nullptr);
}
} // namespace ToolButtons
