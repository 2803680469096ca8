#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The manual's pictures, each taken from the plug-in's real window in a scene set up the way a user would
// get there: a preset loaded, an envelope drawn, a point held mid-drag, the settings menu clicked open.
struct ManualPicture
{
    juce::String fileName;
    juce::Image image;
};

std::vector<ManualPicture> takeManualPictures();
