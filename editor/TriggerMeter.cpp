#include "editor/TriggerMeter.h"

#include "graph/ColourScheme.h"

#include <cmath>

namespace
{
const juce::Colour meterBackground{0xff0b0b0c};
// The bar below the threshold: quieter than the text, so what crosses the threshold stands out.
const juce::Colour quietBar{0xff6b6e75};
// A tick every 12 dB along the bottom edge.
constexpr float tickStepDb = 12.0f;
// As parts of the meter's height: the ticks, the threshold's notch.
constexpr float tickProportion = 0.25f, notchProportion = 0.3f;
} // namespace

TriggerMeter::TriggerMeter (juce::RangedAudioParameter& thresholdParameter)
    : thresholdAttachment (thresholdParameter, [this] (float db) { showThreshold (db); })
{
    setTitle ("Trigger level meter");
    setDescription ("The level of the signal that triggers the envelope, with the threshold across it");
    setRepaintsOnMouseActivity (false);
    thresholdAttachment.sendInitialUpdate();
}

float TriggerMeter::xOf (float db) const
{
    return (float)getWidth() * (juce::jlimit (floorDb, topDb, db) - floorDb) / (topDb - floorDb);
}

float TriggerMeter::dbAt (float x) const
{
    if (getWidth() <= 0)
        return floorDb;
    return juce::jlimit (floorDb, topDb, floorDb + (topDb - floorDb) * x / (float)getWidth());
}

void TriggerMeter::setLevel (float levelDb, double nowMs)
{
    const auto level = std::isfinite (levelDb) ? juce::jlimit (floorDb, topDb, levelDb) : floorDb;
    const auto seconds = lastLevelMs < 0.0 ? 0.0 : juce::jmax (0.0, nowMs - lastLevelMs) / 1000.0;
    const auto fall = (float)(fallDbPerSecond * seconds);
    lastLevelMs = nowMs;

    shownDb = juce::jmax (level, shownDb - fall);
    if (level >= peakDb)
    {
        peakDb = level;
        peakMs = nowMs;
    }
    else if (nowMs - peakMs > peakHoldMs)
    {
        peakDb = juce::jmax (shownDb, peakDb - fall);
    }
    repaintIfMoved();
}

void TriggerMeter::showThreshold (float db)
{
    thresholdDb = db;
    repaintIfMoved();
}

void TriggerMeter::repaintIfMoved()
{
    const auto levelX = juce::roundToInt (xOf (shownDb)), peakX = juce::roundToInt (xOf (peakDb)),
               thresholdX = juce::roundToInt (xOf (thresholdDb));
    if (levelX == paintedLevelX && peakX == paintedPeakX && thresholdX == paintedThresholdX)
        return;
    paintedLevelX = levelX;
    paintedPeakX = peakX;
    paintedThresholdX = thresholdX;
    repaint();
}

void TriggerMeter::resized()
{
    paintedLevelX = paintedPeakX = paintedThresholdX = -1;
    repaintIfMoved();
}

void TriggerMeter::paint (juce::Graphics& g)
{
    const auto area = getLocalBounds().toFloat();
    if (area.isEmpty())
        return;
    const auto h = area.getHeight();

    g.setColour (meterBackground);
    g.fillRect (area);

    // The bar, grey up to the threshold and in the envelope's colour over it.
    const auto levelX = xOf (shownDb), thresholdX = xOf (thresholdDb);
    g.setColour (quietBar);
    g.fillRect (area.withRight (juce::jmin (levelX, thresholdX)));
    if (levelX > thresholdX)
    {
        g.setColour (ColourScheme::graphAccent);
        g.fillRect (area.withLeft (thresholdX).withRight (levelX));
    }

    g.setColour (ColourScheme::dimGrey);
    for (auto db = floorDb + tickStepDb; db < topDb; db += tickStepDb)
        g.fillRect (juce::Rectangle<float> (xOf (db), area.getBottom() - h * tickProportion, 1.0f,
                                            h * tickProportion));

    // The peak, lit like the bar it stands for.
    const auto peakX = xOf (peakDb);
    if (peakDb > floorDb)
    {
        g.setColour (peakDb > thresholdDb ? ColourScheme::graphAccent.brighter (0.4f)
                                          : ColourScheme::textGrey);
        g.fillRect (juce::Rectangle<float> (juce::jmin (peakX, area.getRight() - 2.0f), 0.0f, 2.0f, h));
    }

    // The threshold: a white line across the meter with a notch above it.
    const auto lineWidth = juce::jmax (2.0f, h / 10.0f);
    const auto lineX = juce::jlimit (0.0f, area.getRight() - lineWidth, thresholdX - lineWidth / 2.0f);
    g.setColour (juce::Colours::white);
    g.fillRect (juce::Rectangle<float> (lineX, 0.0f, lineWidth, h));
    juce::Path notch;
    const auto notchHalf = h * notchProportion;
    notch.addTriangle (thresholdX - notchHalf, 0.0f, thresholdX + notchHalf, 0.0f, thresholdX, notchHalf);
    g.fillPath (notch);
}

void TriggerMeter::mouseDown (const juce::MouseEvent& e)
{
    thresholdAttachment.beginGesture();
    thresholdAttachment.setValueAsPartOfGesture (dbAt (e.position.x));
}

void TriggerMeter::mouseDrag (const juce::MouseEvent& e)
{
    thresholdAttachment.setValueAsPartOfGesture (dbAt (e.position.x));
}

void TriggerMeter::mouseUp (const juce::MouseEvent&)
{
    thresholdAttachment.endGesture();
}
