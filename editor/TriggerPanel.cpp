#include "editor/TriggerPanel.h"

#include "engine/ParameterIds.h"
#include "graph/ColourScheme.h"
#include "graph/UiScale.h"
#include "state/ValueText.h"

namespace
{
namespace id = ParameterIds;

// At the window's default size: the panel's margins, its title row, its rows and the gaps between them,
// the labels' column, the sliders' value boxes, the meter's height and the fonts.
constexpr int margin = 10, titleHeight = 22, rowHeight = 28, rowGap = 6, meterHeight = 16, meterGap = 2;
constexpr int labelWidth = 80, valueBoxWidth = 64;
constexpr float labelFontHeight = 15.0f, titleFontHeight = 16.0f, cornerSize = 6.0f;

enum Row
{
    title,
    sourceRow,
    inputRow,
    bandRow,
    thresholdRow,
    holdRow,
    lookaheadRow
};
const char* const rowTexts[] = {"AUDIO TRIGGER", "Trigger", "Input",    "Band",
                                "Threshold",     "Hold",    "Lookahead"};

const juce::Colour panelOutline{0xff3d3e41};
const juce::Colour trackBackground{0xff0b0b0c};
} // namespace

TriggerPanel::TriggerPanel (juce::AudioProcessorValueTreeState& tree)
    : parameters (tree), meter (*tree.getParameter (id::triggerThreshold))
{
    setUpLabels();
    setUpBox (sourceBox, id::trigger, sourceAttachment);
    setUpBox (inputBox, id::triggerInput, inputAttachment);
    setUpBox (bandBox, id::triggerBand, bandAttachment);
    setUpSlider (thresholdSlider, id::triggerThreshold, "dB", thresholdAttachment);
    addAndMakeVisible (meter);
    setUpSlider (holdSlider, id::triggerHold, "ms", holdAttachment);
    setUpSlider (lookaheadSlider, id::lookahead, "ms", lookaheadAttachment);

    addAndMakeVisible (closeButton);
    closeButton.onClick = [this]
    {
        if (onClose != nullptr)
            onClose();
    };

    sourceBox.setTitle ("Trigger source");
    inputBox.setTitle ("Trigger input");
    bandBox.setTitle ("Trigger band");
    thresholdSlider.setTitle ("Trigger threshold");
    holdSlider.setTitle ("Trigger hold");
    lookaheadSlider.setTitle ("Lookahead");
    closeButton.setTitle ("Close audio trigger panel");
    setTitle ("Audio trigger");

    // Tab goes down the panel as it reads, and the close button last.
    int order = 1;
    for (juce::Component* control : std::initializer_list<juce::Component*>{
             &sourceBox, &inputBox, &bandBox, &thresholdSlider, &holdSlider, &lookaheadSlider, &closeButton})
        control->setExplicitFocusOrder (order++);

    setUpTooltips();
    sourceBox.onChange = [this] { showSource(); };
    showSource();
}

TriggerPanel::~TriggerPanel() = default;

void TriggerPanel::setUpLabels()
{
    for (size_t row = 0; row < labels.size(); ++row)
    {
        auto& label = labels[row];
        label.setText (rowTexts[row], juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centredLeft);
        // The controls carry the names for screen readers.
        label.setAccessible (false);
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    }
    labels[title].setColour (juce::Label::textColourId, ColourScheme::textGrey);
}

void TriggerPanel::setUpBox (juce::ComboBox& box, const char* parameterId,
                             std::unique_ptr<ComboBoxAttachment>& attachment)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters.getParameter (parameterId)))
        box.addItemList (choice->choices, 1);
    addAndMakeVisible (box);
    attachment = std::make_unique<ComboBoxAttachment> (parameters, parameterId, box);
}

void TriggerPanel::setUpSlider (juce::Slider& slider, const char* parameterId, const juce::String& unit,
                                std::unique_ptr<SliderAttachment>& attachment)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, valueBoxWidth, rowHeight);
    slider.setTextValueSuffix (unit);
    slider.setWantsKeyboardFocus (true);
    slider.setColour (juce::Slider::backgroundColourId, trackBackground);
    slider.setColour (juce::Slider::trackColourId, ColourScheme::accent);
    slider.setColour (juce::Slider::thumbColourId, ColourScheme::textGrey);
    slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (slider);
    attachment = std::make_unique<SliderAttachment> (parameters, parameterId, slider);

    // Typed values go through the one parser every value box uses (the attachment installs the parameter's
    // own reading, which takes anything that is no number for 0); text that is no value changes nothing.
    slider.valueFromTextFunction = [&slider, unit] (const juce::String& text)
    {
        const auto value = ValueText::parse (text, unit);
        if (!value.has_value())
            return slider.getValue();
        return juce::jlimit (slider.getMinimum(), slider.getMaximum(), *value);
    };
}

void TriggerPanel::setUpTooltips()
{
    sourceBox.setTooltip ("What restarts the envelope: MIDI notes, hits in the audio, or both");
    inputBox.setTooltip ("Where hits are listened for: the sidechain input or the track's own input");
    bandBox.setTooltip ("The band listened to: the whole signal, the lows (a kick) or the highs (a snare, "
                        "hats)");
    thresholdSlider.setTooltip ("How loud a hit must be to trigger, in dB; the meter below shows the signal "
                                "against it");
    meter.setTooltip ("The level listened to, with the threshold as a white line: click or drag to move it");
    holdSlider.setTooltip ("The shortest time between two triggers: a second hit sooner is let pass");
    lookaheadSlider.setTooltip ("Delays the audio by this time so that the envelope restarts on the hit "
                                "itself; the host makes up for the delay");
    closeButton.setTooltip ("Close the audio trigger panel (Escape)");
}

bool TriggerPanel::isAudioTriggering() const
{
    return sourceBox.getSelectedItemIndex() != id::triggerFromMidi;
}

void TriggerPanel::showSource()
{
    const auto alpha = isAudioTriggering() ? 1.0f : dimmedAlpha;
    for (juce::Component* audioOnly : std::initializer_list<juce::Component*>{
             &inputBox, &bandBox, &thresholdSlider, &meter, &holdSlider, &lookaheadSlider, &labels[inputRow],
             &labels[bandRow], &labels[thresholdRow], &labels[holdRow], &labels[lookaheadRow]})
        audioOnly->setAlpha (alpha);
    if (onAudioTriggeringChanged != nullptr)
        onAudioTriggeringChanged (isAudioTriggering());
}

void TriggerPanel::setUiScale (float scale)
{
    if (scale == uiScale)
        return;
    uiScale = scale;
    resized();
}

void TriggerPanel::resized()
{
    const auto px = [this] (int length) { return UiScale::pixels (length, uiScale); };

    labels[title].setFont (juce::Font (titleFontHeight * uiScale));
    for (size_t row = 1; row < labels.size(); ++row)
        labels[row].setFont (juce::Font (labelFontHeight * uiScale));

    auto area = getLocalBounds().reduced (px (margin));
    auto titleArea = area.removeFromTop (px (titleHeight));
    closeButton.setBounds (titleArea.removeFromRight (px (titleHeight)));
    labels[title].setBounds (titleArea);
    area.removeFromTop (px (rowGap));

    const auto nextRow = [&] (Row row, int gapAfter = rowGap)
    {
        auto rowArea = area.removeFromTop (px (rowHeight));
        labels[(size_t)row].setBounds (rowArea.removeFromLeft (px (labelWidth)));
        area.removeFromTop (px (gapAfter));
        return rowArea;
    };
    sourceBox.setBounds (nextRow (sourceRow));
    inputBox.setBounds (nextRow (inputRow));
    bandBox.setBounds (nextRow (bandRow));

    for (auto* slider : {&thresholdSlider, &holdSlider, &lookaheadSlider})
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, px (valueBoxWidth), px (rowHeight));
    thresholdSlider.setBounds (nextRow (thresholdRow, meterGap));

    // The meter lies under the threshold slider's track, so a level on the meter is right under the slider
    // position that sets the threshold to it.
    const auto indent = getLookAndFeel().getSliderThumbRadius (thresholdSlider);
    const auto track = thresholdSlider.getBounds().withTrimmedRight (thresholdSlider.getTextBoxWidth());
    meter.setBounds (track.getX() + indent, area.getY(), juce::jmax (1, track.getWidth() - 2 * indent),
                     px (meterHeight));
    area.removeFromTop (px (meterHeight) + px (rowGap));

    holdSlider.setBounds (nextRow (holdRow));
    lookaheadSlider.setBounds (nextRow (lookaheadRow));
}

void TriggerPanel::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (ColourScheme::panel);
    g.fillRoundedRectangle (area, cornerSize * uiScale);
    g.setColour (panelOutline);
    g.drawRoundedRectangle (area, cornerSize * uiScale, 1.0f);
}

bool TriggerPanel::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey && onClose != nullptr)
    {
        onClose();
        return true;
    }
    return false;
}
