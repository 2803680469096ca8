#include "editor/SettingsMenu.h"

#include "editor/DesignCanvas.h"
#include "editor/MessageWindow.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "graph/Graph.h"
#include "graph/GraphMenuToolbar.h"
#include "graph/UiScale.h"
#include "state/SettingsStore.h"

namespace
{
namespace id = ParameterIds;

// At the default window size: the rows, a slider's value box (the framework's) and the rows' label font.
constexpr int rowWidth = 150, toggleHeight = 30, sliderHeight = 40, twoLineHeight = 36;
constexpr int valueBoxWidth = 80, valueBoxHeight = 20;
constexpr float labelFontHeight = 15.0f;
// Where the switches' boxes start in their rows.
constexpr int textInset = 6;

// A row showing a label set in from its left edge.
class InsetRow : public juce::Component
{
public:
    explicit InsetRow (juce::Label& labelToShow) : label (labelToShow) { addAndMakeVisible (label); }
    void resized() override { label.setBounds (getLocalBounds().withTrimmedLeft (textInset)); }

private:
    juce::Label& label;
};

// Recurses because the mouse may land on a nested child, such as a slider's increment button. Only
// children present at the time of the call are reached, so a row must be filled before it comes
// here.
void leaveFocusAlone (juce::Component& component)
{
    component.setMouseClickGrabsKeyboardFocus (false);
    for (auto* child : component.getChildren())
        leaveFocusAlone (*child);
}
} // namespace

SettingsMenu::SettingsMenu (HalvexAudioProcessor& processorToUse, juce::AudioProcessorValueTreeState& tree,
                            Graph& graphToUse, GraphMenuToolbar& toolbar, juce::Component& windowToUse,
                            std::function<void()> exportAction, std::function<void()> importAction)
    : processor (processorToUse), parameters (tree), graph (graphToUse), toolToolbar (toolbar),
      window (windowToUse), exportEnvelope (std::move (exportAction)),
      importEnvelope (std::move (importAction))
{
    setUpToggles();

    setUpSlider (ccSlider, ccLabel, ccRow, "CC Value: ");
    ccAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        parameters, id::midiCC, ccSlider);
    setUpSlider (channelSlider, channelLabel, channelRow, "Channel: ");
    channelAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        parameters, id::midiChannel, channelSlider);
    setUpSlider (smoothingSlider, smoothingLabel, smoothingRow, "Smoothing: ");
    smoothingAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        parameters, id::smooth, smoothingSlider);
    smoothingSlider.setTextValueSuffix ("ms");

    setUpGrid();
    setUpTooltips();
    buildMenu();
}

void SettingsMenu::setUpTooltips()
{
    // A row's label and the slider's buttons show the tip of the control they belong to.
    const std::pair<juce::SettableTooltipClient*, const char*> tips[] = {
        {&xGridSlider, "Columns of the grid, 2 to 32"},
        {&yGridSlider, "Rows of the grid, 2 to 32"},
        {&smoothingSlider, "Smooths the envelope's steps and corners, in milliseconds"},
        {&showToolbarToggle, "Show the tool buttons over the graph, where they can be dragged about"},
        {&midiToggle, "Send the envelope out as a MIDI controller"},
        {&ccSlider, "The controller number the envelope is sent as"},
        {&channelSlider, "The MIDI channel the envelope is sent on"},
        {&visualiserToggle, "Light up the path at the play position and show the levels of the last cycle"},
        {&openGLToggle, "Draw the window through OpenGL (takes effect the next time the window opens)"},
        {&sidechainToggle, "Take the sidechain input in place of the main input"},
    };
    for (const auto& [control, tip] : tips)
        control->setTooltip (tip);
}

SettingsMenu::~SettingsMenu() = default;

void SettingsMenu::setUpSlider (juce::Slider& slider, juce::Label& label, SettingsSlider& row,
                                const juce::String& text)
{
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setIncDecButtonsMode (juce::Slider::incDecButtonsDraggable_AutoDirection);
    // Cuts the label text at its colon to name the slider for accessibility: "CC Value: " becomes
    // "CC Value".
    slider.setTitle (text.upToLastOccurrenceOf (":", false, false));
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredRight);
    label.attachToComponent (&slider, true);
    row.addAndMakeVisible (slider);
    row.setControl (&slider, &label);
}

void SettingsMenu::setUpToggles()
{
    // A click flips the state before onClick runs, so the handlers below read the new state, not
    // the old one.
    for (auto* toggle : {&showToolbarToggle, &midiToggle, &visualiserToggle, &openGLToggle, &sidechainToggle})
        toggle->setClickingTogglesState (true);

    // The stored flag is a float, and any non-zero value counts as on. Loading it without a
    // notification keeps the initial display from counting as a change.
    visualiserToggle.setToggleState (processor.visualiser != 0.0f, juce::dontSendNotification);
    visualiserToggle.onClick = [this]
    {
        processor.writeSetting (&processor.visualiser, SettingsStore::visualiserKey,
                                visualiserToggle.getToggleState());
    };

    showToolbarToggle.setToggleState (processor.showToolbar != 0.0f, juce::dontSendNotification);
    showToolbarToggle.onClick = [this]
    {
        const auto show = showToolbarToggle.getToggleState();
        processor.writeSetting (&processor.showToolbar, SettingsStore::showToolbarKey, show);
        graph.setShowToolbar (show);
    };

    // Without a settings store the toggle starts off, and a click stores nothing.
    openGLToggle.setToggleState (processor.settings != nullptr &&
                                     processor.settings->getBoolValue (SettingsStore::openGLKey, false),
                                 juce::dontSendNotification);
    openGLToggle.onClick = [this]
    {
        if (processor.settings != nullptr)
            processor.settings->setValue (SettingsStore::openGLKey, openGLToggle.getToggleState());
        // The open window keeps drawing the way it started.
        MessageWindow::show (window, "OpenGL Setting Changed",
                             "For this change to take effect, please restart the plugin.", "OK", {}, nullptr);
    };

    midiAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        parameters, id::midiEnable, midiToggle);
    sidechainAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        parameters, id::chain, sidechainToggle);
}

void SettingsMenu::setUpGrid()
{
    setUpSlider (xGridSlider, xGridLabel, xGridRow, "X Grid: ");
    setUpSlider (yGridSlider, yGridLabel, yGridRow, "Y Grid: ");
    for (auto* slider : {&xGridSlider, &yGridSlider})
    {
        // The range must be set before the values below: a slider's default range ends at 10, so a
        // stored grid of 24 would be cut to 10.
        slider->setRange (smallestGrid, largestGrid, 1.0);
        slider->setNumDecimalPlacesToDisplay (0);
    }
    // The slider clamps what it is given: a stored 40 shows as 32 and a stored 1 as 2. No
    // notification is sent, so the processor keeps its own number until the user moves the slider.
    xGridSlider.setValue (processor.gridX, juce::dontSendNotification);
    yGridSlider.setValue (processor.gridY, juce::dontSendNotification);

    xGridSlider.onValueChange = [this]
    {
        processor.gridX = (int)xGridSlider.getValue();
        applyGrid();
    };
    yGridSlider.onValueChange = [this]
    {
        processor.gridY = (int)yGridSlider.getValue();
        applyGrid();
    };

    // The graph shows what the sliders show from the start, a size from an old project that the sliders
    // cannot show included.
    applyGrid();
}

void SettingsMenu::applyGrid()
{
    // Reads both sliders rather than the processor's fields, so the graph receives sizes within
    // the limits even when a stored one lies outside them.
    graph.setGrid ((int)xGridSlider.getValue(), (int)yGridSlider.getValue());
}

void SettingsMenu::buildMenu()
{
    for (auto* each : {&menu, &midiMenu, &graphicsMenu, &audioMenu})
        each->clear();

    int itemId = 0;
    const auto addRow = [this, &itemId] (juce::PopupMenu& target, juce::Component& control, int height)
    {
        // The menu's rows live in the menu's own window while it is open; a click there must leave the
        // keyboard with the plug-in's window, where the undo keys work.
        leaveFocusAlone (control);
        target.addCustomItem (++itemId, control, UiScale::pixels (rowWidth, uiScale),
                              UiScale::pixels (height, uiScale), false, nullptr, {});
    };

    // The entries that open sub-menus come first, in the left-hand column, and GENERAL follows in a column
    // of its own on the right. The menu opens under the settings button at the window's right edge, so a
    // sub-menu opens to the left of the entry it belongs to: beside the whole menu, never over GENERAL.
    midiMenu.addSectionHeader ("MIDI");
    addRow (midiMenu, midiToggle, toggleHeight);
    addRow (midiMenu, ccRow, sliderHeight);
    addRow (midiMenu, channelRow, sliderHeight);
    menu.addSubMenu ("MIDI", midiMenu);

    graphicsMenu.addSectionHeader ("GRAPHICS");
    addRow (graphicsMenu, visualiserToggle, toggleHeight);
    addRow (graphicsMenu, openGLToggle, toggleHeight);
    renderingLabel.setJustificationType (juce::Justification::centredLeft);
    renderingLabel.setMinimumHorizontalScale (0.7f);
    // Quieter than the controls: it only tells.
    renderingLabel.setAlpha (0.75f);
    renderingLabel.setInterceptsMouseClicks (false, false);
    renderingRow = std::make_unique<InsetRow> (renderingLabel);
    addRow (graphicsMenu, *renderingRow, twoLineHeight);
    menu.addSubMenu ("Graphics", graphicsMenu);

    audioMenu.addSectionHeader ("AUDIO");
    addRow (audioMenu, sidechainToggle, sliderHeight);
    menu.addSubMenu ("Audio", audioMenu);

    menu.addSeparator();
    menu.addItem (juce::CharPointer_UTF8 ("Export envelope\xe2\x80\xa6"), exportEnvelope);
    menu.addItem (juce::CharPointer_UTF8 ("Import envelope\xe2\x80\xa6"), importEnvelope);

    menu.addColumnBreak();
    menu.addSectionHeader ("GENERAL");
    addRow (menu, toolToolbar, toggleHeight);
    addRow (menu, xGridRow, sliderHeight);
    addRow (menu, yGridRow, sliderHeight);
    addRow (menu, smoothingRow, sliderHeight);
    addRow (menu, showToolbarToggle, toggleHeight);

    // Which build this is, for a bug report or a look at the changelog; it does nothing when clicked.
    menu.addSeparator();
    menu.addItem (juce::PopupMenu::Item (aboutLine()).setEnabled (false));
}

juce::String SettingsMenu::aboutLine()
{
    return juce::String (JucePlugin_Name) + " " + JucePlugin_VersionString;
}

void SettingsMenu::applyUiScale (float scale)
{
    if (scale == uiScale)
        return;

    uiScale = scale;
    for (auto* label : {&xGridLabel, &yGridLabel, &smoothingLabel, &ccLabel, &channelLabel, &renderingLabel})
        label->setFont (juce::Font (labelFontHeight * scale));
    for (auto* slider : {&xGridSlider, &yGridSlider, &smoothingSlider, &ccSlider, &channelSlider})
        slider->setTextBoxStyle (slider->getTextBoxPosition(), !slider->isTextBoxEditable(),
                                 UiScale::pixels (valueBoxWidth, scale),
                                 UiScale::pixels (valueBoxHeight, scale));
    toolToolbar.setUiScale (scale);
    buildMenu();
}

void SettingsMenu::showFor (juce::Button& settingsButton)
{
    applyUiScale (DesignCanvas::uiScaleFor (window));
    if (describeRendering)
        renderingLabel.setText (describeRendering(), juce::dontSendNotification);
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&settingsButton).withParentComponent (&window));
    settingsButton.setState (juce::Button::buttonNormal);
}
