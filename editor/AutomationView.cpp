#include "editor/AutomationView.h"

#include <cmath>

namespace
{
// The knob's rotary angles are single-precision values, so the wedge's angles use pi at that precision too.
constexpr double singlePrecisionPi = static_cast<double> (juce::MathConstants<float>::pi);
} // namespace

AutomationView::AutomationView() : changeCallback ([this] (float) { calcValues(); })
{
    // Only decoration: the knob in front of it carries the value for screen readers.
    setAccessible (false);
}

AutomationView::~AutomationView()
{
    if (slider != nullptr)
        slider->removeListener (this);
    parameterAttachment.reset();
}

void AutomationView::sliderValueChanged (juce::Slider*)
{
    calcValues();
}

void AutomationView::setSlider (juce::Slider* knob)
{
    if (knob == slider)
        return;
    if (slider != nullptr)
        slider->removeListener (this);
    slider = knob;
    if (slider != nullptr)
        slider->addListener (this);
}

void AutomationView::setModulationParameter (juce::RangedAudioParameter* parameter)
{
    modulationParameter = parameter;
    parameterAttachment.reset();
    if (parameter != nullptr)
        parameterAttachment =
            std::make_unique<juce::ParameterAttachment> (*parameter, changeCallback, nullptr);
}

void AutomationView::setRadii (float newRadiusScale, float newInnerRadiusProportion)
{
    radiusScale = newRadiusScale;
    innerRadiusProportion = newInnerRadiusProportion;
}

void AutomationView::calcValues()
{
    if (slider == nullptr || modulationParameter == nullptr)
        return;

    auto amount = 2.0f * modulationParameter->getValue() - 1.0f;

    // On a skewed knob the amount is bent by the inverse skew: once the ends are mapped back through the
    // skew below, an amount then covers the same fraction of the knob's travel from either end of the range.
    const auto skew = slider->getSkewFactor();
    if (skew != 1.0)
    {
        const auto magnitude = std::abs (amount);
        const auto x = amount < 0.0f ? 1.0f - magnitude : magnitude;
        const auto y = static_cast<float> (std::pow (x, 1.0 / skew));
        amount = amount >= 0.0f ? y : -(1.0f - y);
    }

    const auto up = amount > 0.0f ? amount : 0.0f;
    const auto down = amount > 0.0f ? 0.0f : amount;

    const auto length = slider->getMaximum() - slider->getMinimum();
    const auto fromStart = static_cast<float> (slider->getValue() - slider->getMinimum());
    const auto low = fromStart + down * fromStart;
    const auto high = fromStart + up * (static_cast<float> (length) - fromStart);

    startProportion = static_cast<float> (std::pow (static_cast<float> (low / length), skew));
    endProportion = static_cast<float> (std::pow (static_cast<float> (high / length), skew));
    repaint();
}

double AutomationView::angleOf (float proportion) const
{
    const auto rotary = slider->getRotaryParameters();
    const auto start = static_cast<double> (rotary.startAngleRadians);
    const auto end = static_cast<double> (rotary.endAngleRadians);
    return (proportion + 0.5) * (end - start) + singlePrecisionPi - 0.5 * start;
}

void AutomationView::paint (juce::Graphics& g)
{
    if (slider == nullptr || modulationParameter == nullptr)
        return;
    if (std::isnan (startProportion) || std::isnan (endProportion))
        return;

    // The knob's circle sits in its area above the text box.
    const auto knobHeight = getHeight() - textBoxHeight;
    const auto radius = static_cast<float> (juce::jmin (knobHeight / 2, getWidth() / 2)) * radiusScale;

    juce::Path wedge;
    wedge.addPieSegment (static_cast<float> (getWidth() / 2) - radius + 1.0f,
                         static_cast<float> (knobHeight / 2) - radius + 1.0f, 2.0f * radius - 2.0f,
                         2.0f * radius - 2.0f, static_cast<float> (angleOf (startProportion)),
                         static_cast<float> (angleOf (endProportion)), innerRadiusProportion);
    g.setColour (colour);
    g.fillPath (wedge);
}
