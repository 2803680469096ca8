#pragma once

#include <juce_core/juce_core.h>

class HalvexAudioProcessor;

// The plug-in's window at its default size, painted in software without a display, as a PNG file's bytes.
juce::MemoryBlock drawWindowPng (HalvexAudioProcessor& processor);
