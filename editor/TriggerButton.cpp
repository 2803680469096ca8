#include "editor/TriggerButton.h"

#include "graph/ColourScheme.h"

namespace
{
// The icon's share of the button's height, and its stroke as a share of the icon's height.
constexpr float iconProportion = 0.6f, strokeProportion = 0.11f;
} // namespace

TriggerButton::TriggerButton() : juce::Button ("Trigger")
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (true);
}

void TriggerButton::setAudioTriggering (bool audioCanTrigger)
{
    if (audioTriggering == audioCanTrigger)
        return;
    audioTriggering = audioCanTrigger;
    repaint();
}

void TriggerButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto side = juce::jmin (bounds.getWidth(), bounds.getHeight());
    if (side <= 0.0f)
        return;

    // Open: a quiet pill behind the icon, as a pressed button.
    if (getToggleState() || isDown)
    {
        g.setColour (ColourScheme::panelHighlight);
        g.fillRoundedRectangle (bounds.withSizeKeepingCentre (side, side).reduced (side * 0.05f),
                                side * 0.2f);
    }

    const auto icon = bounds.withSizeKeepingCentre (side * iconProportion, side * iconProportion);
    const auto x = icon.getX(), w = icon.getWidth(), top = icon.getY(), bottom = icon.getBottom();
    juce::Path hit;
    hit.startNewSubPath (x, bottom);
    hit.lineTo (x + w * 0.25f, bottom);
    hit.lineTo (x + w * 0.32f, top);
    hit.quadraticTo (x + w * 0.45f, bottom - 0.05f * icon.getHeight(), x + w, bottom);

    auto colour = audioTriggering ? ColourScheme::graphAccent : ColourScheme::textGrey;
    if (isHighlighted && !isDown)
        colour = colour.brighter (0.3f);
    g.setColour (colour);
    g.strokePath (hit, juce::PathStrokeType (juce::jmax (1.0f, icon.getHeight() * strokeProportion),
                                             juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
