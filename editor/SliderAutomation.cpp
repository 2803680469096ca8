#include "editor/SliderAutomation.h"

#include "editor/ParameterMenu.h"
#include "graph/ColourScheme.h"
#include "state/ValueText.h"

namespace
{
constexpr auto modulationIdSuffix = "Mod";
constexpr auto modulationValueSuffix = "%";
constexpr auto modulationSliderName = "mod"; // the look and feel draws a slider of this name as a bar
constexpr auto modulationTitleSuffix = " modulation";

const juce::Colour modulationTextColour (0xFFF4F6F9);

constexpr float arcRadiusScale = 0.9f;
constexpr float arcInnerRadiusProportion = 0.0f;

constexpr float labelHeight = 0.16f;
constexpr float knobTop = 0.17f;
constexpr float knobHeight = 0.66f;
constexpr float modulationTop = 0.85f;
constexpr float modulationHeight = 0.15f;
constexpr float sideMargin = 0.1f;
constexpr float innerWidth = 0.8f;
constexpr double textBoxHeightProportion = 0.15;
// The title's font at the default window size: the framework's label font.
constexpr float titleFontHeight = 15.0f;
constexpr int depthDragWidths = 2;
} // namespace

SliderAutomation::SliderAutomation (juce::AudioProcessorValueTreeState& parameterTree,
                                    juce::String controlName, juce::String valueParameterId,
                                    juce::String valueSuffix, bool isModulatedControl)
    : tree (parameterTree), modulated (isModulatedControl)
{
    addAndMakeVisible (label);

    // The knob's title carries the name for screen readers; the label is only its visible twin.
    label.setAccessible (false);
    mainKnob.setWantsKeyboardFocus (true);
    modulationSlider.setWantsKeyboardFocus (true);
    mainKnob.setExplicitFocusOrder (1);
    modulationSlider.setExplicitFocusOrder (2);

    // Each slider asks for the parameter it shows when the click comes, as the control may have been
    // pointed at another one meanwhile.
    mainKnob.onContextMenu = [this] (const juce::MouseEvent& click)
    { showParameterMenu (mainKnob, parameterId, click); };
    modulationSlider.onContextMenu = [this] (const juce::MouseEvent& click)
    { showParameterMenu (modulationSlider, modulationParameterId(), click); };

    setEffect (std::move (controlName), std::move (valueParameterId), std::move (valueSuffix));

    if (modulated)
    {
        addAndMakeVisible (view);
        addAndMakeVisible (modulationSlider);
    }
    // Added last so that it lies on top of the wedge.
    addAndMakeVisible (mainKnob);
}

juce::String SliderAutomation::modulationParameterId() const
{
    return parameterId + modulationIdSuffix;
}

std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>
SliderAutomation::attach (const juce::String& id, juce::Slider& slider)
{
    // Checked here because the attachment itself treats a missing parameter as a programming error.
    if (tree.getParameter (id) == nullptr)
        return nullptr;
    return std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (tree, id, slider);
}

void SliderAutomation::setEffect (juce::String newName, juce::String newParameterId, juce::String newSuffix)
{
    name = std::move (newName);
    parameterId = std::move (newParameterId);
    suffix = std::move (newSuffix);

    if (modulated)
    {
        view.setModulationParameter (tree.getParameter (modulationParameterId()));
        view.setArcColour (ColourScheme::graphAccent);
        view.setSlider (&mainKnob);
        view.setRadii (arcRadiusScale, arcInnerRadiusProportion);
        view.calcValues();
    }

    label.setText (name, juce::dontSendNotification);
    mainKnob.setTitle (name);
    modulationSlider.setTitle (name + modulationTitleSuffix);

    if (modulated)
    {
        // The old attachment goes first: while both listened to the knob, the new parameter's value
        // arriving at the knob would be written into the old parameter.
        valueAttachment.reset();
        valueAttachment = attach (parameterId, mainKnob);
        // A new range can move the knob without a value notification, so the wedge is worked out again.
        view.calcValues();
    }

    mainKnob.setTextValueSuffix (suffix);
    modulationSlider.setTextValueSuffix (modulationValueSuffix);
    modulationSlider.setTextBoxIsEditable (false);

    mainKnob.setColour (juce::Slider::textBoxTextColourId, ColourScheme::textGrey);
    modulationSlider.setColour (juce::Slider::textBoxTextColourId, modulationTextColour);
    modulationSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);

    label.setJustificationType (juce::Justification::centred);

    mainKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    modulationSlider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);

    modulationSlider.setName (modulationSliderName);
    modulationSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

    resetAttachments();
}

void SliderAutomation::resetAttachments()
{
    secondAttachment.reset();
    secondAttachment =
        modulated ? attach (modulationParameterId(), modulationSlider) : attach (parameterId, mainKnob);

    // Every attachment of the knob installs the parameter's own reading of text, which takes anything
    // that is not a number for 0; it is replaced once the knob's attachments are made.
    mainKnob.valueFromTextFunction = [this] (const juce::String& text) { return valueFromTypedText (text); };
}

double SliderAutomation::valueFromTypedText (const juce::String& text)
{
    const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (tree.getParameter (parameterId));
    const auto value =
        ValueText::parse (text, suffix, choice != nullptr ? choice->choices : juce::StringArray());
    if (!value.has_value())
        return mainKnob.getValue();
    return juce::jlimit (mainKnob.getMinimum(), mainKnob.getMaximum(), *value);
}

void SliderAutomation::showParameterMenu (juce::Slider& slider, const juce::String& id,
                                          const juce::MouseEvent& click)
{
    if (auto* parameter = tree.getParameter (id))
        ParameterMenu::show (slider, *parameter, click);
}

void SliderAutomation::setUiScale (float scale)
{
    label.setFont (juce::Font (titleFontHeight * scale));
}

void SliderAutomation::resized()
{
    // Proportions of this control's size, rounded as the framework's relative bounds are. They are worked
    // out here rather than by the children, because the view and the depth slider of a control without
    // modulation are not children and would measure themselves against the screen.
    const auto relative = [this] (float x, float y, float w, float h)
    {
        const juce::Point<float> size (static_cast<float> (getWidth()), static_cast<float> (getHeight()));
        return (juce::Rectangle<float> (x, y, w, h) * size).toNearestInt();
    };
    label.setBounds (relative (0.0f, 0.0f, 1.0f, labelHeight));
    mainKnob.setBounds (relative (sideMargin, knobTop, innerWidth, knobHeight));
    view.setBounds (relative (sideMargin, knobTop, innerWidth, knobHeight));
    modulationSlider.setBounds (relative (sideMargin, modulationTop, innerWidth, modulationHeight));

    const auto textBoxHeight = static_cast<int> (getHeight() * textBoxHeightProportion);
    view.setTextBoxHeight (textBoxHeight);
    // The bar fills from its middle, so a drag across its width takes the depth from the middle to one end,
    // 0 to 100 %: the whole range from -100 to 100 % is twice that. The framework needs at least one pixel.
    modulationSlider.setMouseDragSensitivity (
        juce::jmax (1, depthDragWidths * static_cast<int> (getWidth() * innerWidth)));
    mainKnob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, getWidth(), textBoxHeight);
}
