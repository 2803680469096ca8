#include "graph/PositionReadout.h"

#include "engine/CycleTiming.h"
#include "graph/ColourScheme.h"
#include "graph/UiScale.h"

namespace
{
// At the default window size.
constexpr float fontHeight = 13.0f, cornerSize = 4.0f;
constexpr int paddingX = 6, height = 20, gap = 4;
constexpr double quartersPerBar = 4.0;
// At 60 bpm a quarter note lasts exactly a second.
constexpr double secondsTempo = 60.0;

juce::String withUnit (double amount, const char* singular, const char* plural)
{
    return juce::String (amount, 2) + " " + (amount == 1.0 ? singular : plural);
}
} // namespace

PositionReadout::PositionReadout() : font (fontHeight)
{
    // Clicks pass through to whatever lies beneath, so the label cannot take the mouse from a
    // handle it overlaps.
    setInterceptsMouseClicks (false, false);
    setVisible (false);
}

juce::String PositionReadout::describe (float x, float y, const Cycle& cycle)
{
    x = juce::jlimit (0.0f, 1.0f, x);
    juce::String time;
    if (cycle.synced)
    {
        // At this tempo milliseconds divided by 1000 are quarters. A 2000 ms cycle has 2 quarters,
        // so x = 0.375 reads "0.75 beats"; an 8000 ms cycle has 8, so x = 0.5 reads "1.00 bar".
        const auto quarters =
            (double)CycleTiming::syncedLengthMs ((float)cycle.syncIndex, secondsTempo) / 1000.0;
        if (quarters >= quartersPerBar)
            time = withUnit (x * quarters / quartersPerBar, "bar", "bars");
        else
            time = withUnit (x * quarters, "beat", "beats");
    }
    else
    {
        const auto ms = (double)x * cycle.timeMs;
        time = juce::String (ms, ms < 100.0 ? 1 : 0) + " ms";
    }

    const auto level = juce::roundToInt (juce::jlimit (0.0f, 1.0f, y) * 100.0f);
    return time + juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 ")) + juce::String (level) + " %";
}

void PositionReadout::setUiScale (float scale)
{
    uiScale = scale;
    font = juce::Font (fontHeight * scale);
    repaint();
}

void PositionReadout::showBeside (const juce::String& newText, juce::Rectangle<int> handleBounds,
                                  juce::Rectangle<int> area)
{
    text = newText;
    const auto scaled = [this] (int length) { return UiScale::pixels (length, uiScale); };
    const auto boxHeight = scaled (height), boxGap = scaled (gap);
    const auto width = juce::roundToInt (font.getStringWidthFloat (text)) + 2 * scaled (paddingX);

    // Above and to the right of the handle, or wherever it fits instead.
    auto bounds = juce::Rectangle<int> (handleBounds.getRight() + boxGap,
                                        handleBounds.getY() - boxHeight - boxGap, width, boxHeight);
    if (bounds.getRight() > area.getRight())
        bounds.setX (handleBounds.getX() - boxGap - width);
    if (bounds.getY() < area.getY())
        bounds.setY (handleBounds.getBottom() + boxGap);

    setBounds (bounds.constrainedWithin (area));
    setVisible (true);
    toFront (false);
    repaint();
}

void PositionReadout::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat();
    g.setColour (ColourScheme::panel.withAlpha (0.9f));
    g.fillRoundedRectangle (box, cornerSize * uiScale);
    g.setColour (ColourScheme::textGrey);
    g.setFont (font);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, false);
}
