#include "graph/TriggerMark.h"

#include "graph/ColourScheme.h"

namespace
{
// The bright line at the edge, as a part of the flash's width.
constexpr float lineProportion = 1.0f / 8.0f;
} // namespace

TriggerMark::TriggerMark()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

void TriggerMark::update (juce::uint32 triggersFired, double nowMs)
{
    if (lastCount != triggersFired)
    {
        const auto isFirstCount = !lastCount.has_value();
        lastCount = triggersFired;
        if (!isFirstCount)
        {
            startMs = nowMs;
            strength = 1.0f;
            setVisible (true);
            repaint();
            return;
        }
    }

    if (strength <= 0.0f)
        return;

    // Fast at first and slower towards the end, as the eye sees a light go out.
    const auto left = 1.0 - juce::jlimit (0.0, 1.0, (nowMs - startMs) / fadeMs);
    strength = (float)(left * left);
    if (strength <= 0.0f)
        setVisible (false);
    else
        repaint();
}

void TriggerMark::paint (juce::Graphics& g)
{
    if (strength <= 0.0f)
        return;

    const auto area = getLocalBounds().toFloat();
    const auto colour = ColourScheme::graphAccent.withMultipliedAlpha (strength);
    g.setGradientFill (juce::ColourGradient::horizontal (colour.withMultipliedAlpha (0.6f), area.getX(),
                                                         colour.withAlpha (0.0f), area.getRight()));
    g.fillRect (area);
    g.setColour (colour);
    g.fillRect (area.withWidth (juce::jmax (1.0f, area.getWidth() * lineProportion)));
}
