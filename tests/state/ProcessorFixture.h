#pragma once

#include "engine/PluginProcessor.h"
#include "state/ScopedUserFolders.h"
#include "state/VarkelPresets.h"

#include <gtest/gtest.h>

#include <vector>

// Plain-value access to parameters by ID, as a host or a preset sees them.
inline float plainValue (HalvexAudioProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

inline void setPlainValue (HalvexAudioProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline std::vector<float> allValues (HalvexAudioProcessor& processor)
{
    std::vector<float> values;
    for (auto* parameter : processor.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Everything the host state carries, to check that a call changed nothing or exactly what it should.
struct StateSnapshot
{
    explicit StateSnapshot (HalvexAudioProcessor& processor)
        : values (allValues (processor)), presetName (processor.presetManager->getPresetName()),
          gridX (processor.gridX), gridY (processor.gridY), firstLoad (processor.firstLoad),
          midiId (processor.midiId)
    {
    }

    bool operator== (const StateSnapshot& other) const
    {
        return values == other.values && presetName == other.presetName && gridX == other.gridX &&
               gridY == other.gridY && firstLoad == other.firstLoad && midiId == other.midiId;
    }

    std::vector<float> values;
    juce::String presetName;
    int gridX, gridY;
    bool firstLoad;
    juce::Uuid midiId;
};

// Each test gets its own user folders, so presets and settings never leak between tests.
class UserFoldersTest : public ::testing::Test
{
protected:
    ScopedUserFolders folders;
};
