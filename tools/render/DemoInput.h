#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A few bars of a bright saw-wave chord over a kick and hi-hats at 120 bpm, made on the spot: material
// on which every factory preset's filter, gain and mix movements are easy to hear.
juce::AudioBuffer<float> synthesiseDemoInput (double sampleRate, double seconds);
