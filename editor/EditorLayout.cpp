#include "editor/DesignCanvas.h"
#include "editor/MessageWindow.h"
#include "editor/PluginEditor.h"

// The window's layout: every control's place on the design canvas, scaled to the window.
namespace
{
// Where everything sits on the design canvas (x, y, width, height).
namespace design
{
const juce::Rectangle<float> logo (75, 29, 400, 110);
const juce::Rectangle<float> graph (1274, 166, 2550, 1106);
const juce::Rectangle<float> syncControl (86, 809, 298, 438);
const juce::Rectangle<float> ampControl (882, 320, 298, 438);
const juce::Rectangle<float> resonanceControl (485, 320, 298, 438);
const juce::Rectangle<float> cutoffControl (86, 320, 298, 438);
const juce::Rectangle<float> mixControl (485, 809, 298, 438);
const juce::Rectangle<float> presetBox (1444, 27, 952, 115);
const juce::Rectangle<float> settings (3415, 49, 350, 70);
const juce::Rectangle<float> savePreset (2573, 50, 65, 65);
const juce::Rectangle<float> deletePreset (2458, 46, 57, 68);
const juce::Rectangle<float> undo (2696, 50, 65, 65);
const juce::Rectangle<float> redo (2811, 50, 65, 65);
// The two arrows lie inside the ends of presetBox, which spans x 1444 to 2396 (2281 + 115 = 2396),
// so they have to stay above it in the child order.
const juce::Rectangle<float> previousPreset (1444, 27, 115, 115);
const juce::Rectangle<float> nextPreset (2281, 27, 115, 115);
const juce::Rectangle<float> midiMode (641, 27, 630, 115);
const juce::Rectangle<float> filterMode (86, 176, 697, 115);
const juce::Rectangle<float> syncButton (116, 1183, 238, 66);

// The transform buttons sit on half design units, one above the other.
constexpr float transformX = 968, transformWidth = 126, transformHeight = 111;
// The rows are 141 units apart and 111 high, which leaves a gap of 30 between buttons.
constexpr double transformRows[] = {831.5, 972.5, 1113.5};
} // namespace design
} // namespace

void HalvexAudioProcessorEditor::resized()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const DesignCanvas canvas (getWidth(), getHeight());

    // Everything drawn in pixels follows the window's size: handed down before the controls are placed,
    // so that they lay themselves out at the new scale.
    const auto uiScale = canvas.getUiScale();
    graph->setUiScale (uiScale);
    for (auto* control :
         {syncControl.get(), ampControl.get(), resonanceControl.get(), cutoffControl.get(), mixControl.get()})
        control->setUiScale (uiScale);

    graphArea = canvas.map (design::graph);
    graph->setBounds (graphArea);
    const std::pair<juce::Component*, juce::Rectangle<float>> placements[] = {
        {syncControl.get(), design::syncControl},
        {ampControl.get(), design::ampControl},
        {resonanceControl.get(), design::resonanceControl},
        {cutoffControl.get(), design::cutoffControl},
        {mixControl.get(), design::mixControl},
        {presetBox.get(), design::presetBox},
        {&settingsButton, design::settings},
        {&savePresetButton, design::savePreset},
        {&deletePresetButton, design::deletePreset},
        {&undoButton, design::undo},
        {&redoButton, design::redo},
        {&previousPresetButton, design::previousPreset},
        {&nextPresetButton, design::nextPreset},
        {&midiModeBox, design::midiMode},
        {&filterModeBox, design::filterMode},
        {&syncButton, design::syncButton},
    };
    for (const auto& [component, area] : placements)
        component->setBounds (canvas.map (area));

    layOutTriggering (canvas);

    juce::TextButton* transformButtons[] = {&halveButton, &doubleButton, &clearButton};
    for (size_t row = 0; row < std::size (transformButtons); ++row)
        transformButtons[row]->setBounds (canvas.mapWithPreciseY (
            design::transformX, design::transformRows[row], design::transformWidth, design::transformHeight));

    // A question open in the window keeps covering all of it, laid out at the new scale.
    for (auto* component : getChildren())
        if (auto* window = dynamic_cast<MessageWindow*> (component))
            window->setBounds (getLocalBounds());

    const auto content = canvas.getContentArea();
    if (background != nullptr && content.getWidth() > 0.0f && content.getHeight() > 0.0f)
        background->setTransformToFit (content, juce::RectanglePlacement::centred);

    const auto logoArea = canvas.map (design::logo);
    if (logo != nullptr && logoArea.getWidth() > 0 && logoArea.getHeight() > 0)
        logo->setTransformToFit (logoArea.toFloat(),
                                 juce::RectanglePlacement (juce::RectanglePlacement::xLeft));
}
