#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The eight parameters of one graph point. Only pointers: the values live in the parameters, so sorting
// moves values between points and never reorders these records.
struct PointParams
{
    juce::RangedAudioParameter* nodeX = nullptr;
    juce::RangedAudioParameter* nodeY = nullptr;
    juce::RangedAudioParameter* cve1X = nullptr;
    juce::RangedAudioParameter* cve1Y = nullptr;
    juce::RangedAudioParameter* cve2X = nullptr;
    juce::RangedAudioParameter* cve2Y = nullptr;
    juce::RangedAudioParameter* en = nullptr;
    juce::RangedAudioParameter* cType = nullptr;
};
