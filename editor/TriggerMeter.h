#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The level of the signal audio triggering listens to, so the threshold can be set by eye: a bar from -60 to
// 0 dB, lit in the envelope's colour where it rises over the threshold, a peak mark that holds a moment and
// then falls, and the threshold drawn as a line across it. A press or a drag on the meter moves the
// threshold there, as one gesture for the host.
class TriggerMeter : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr float floorDb = -60.0f, topDb = 0.0f;
    // How long a peak stays before it falls, and how fast the bar and the peak fall.
    static constexpr double peakHoldMs = 700.0, fallDbPerSecond = 40.0;

    explicit TriggerMeter (juce::RangedAudioParameter& thresholdParameter);

    // The newest level (in dBFS, clamped to the meter's range) and when it was read, in milliseconds. The
    // meter repaints only when what it draws moves by a pixel.
    void setLevel (float levelDb, double nowMs);

    float getShownLevel() const { return shownDb; }
    float getPeak() const { return peakDb; }
    float getThreshold() const { return thresholdDb; }
    // Where a level is drawn, in the meter's own pixels.
    float xOf (float db) const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    float dbAt (float x) const;
    void showThreshold (float db);
    // Repaints when the bar, the peak or the threshold lands on another pixel than last painted.
    void repaintIfMoved();

    juce::ParameterAttachment thresholdAttachment;
    float shownDb = floorDb, peakDb = floorDb, thresholdDb = floorDb;
    double lastLevelMs = -1.0, peakMs = 0.0;
    int paintedLevelX = -1, paintedPeakX = -1, paintedThresholdX = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TriggerMeter)
};
