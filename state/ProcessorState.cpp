#include "engine/PluginProcessor.h"

int HalvexAudioProcessor::getNumPrograms()
{
    return juce::jmax (1, programNames.size());
}

int HalvexAudioProcessor::getCurrentProgram()
{
    return 0;
}

void HalvexAudioProcessor::setCurrentProgram (int index)
{
    juce::ignoreUnused (index);
}

const juce::String HalvexAudioProcessor::getProgramName (int index)
{
    return programNames[index];
}

void HalvexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void HalvexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        if (xml->getTagName().equalsIgnoreCase (parameters.state.getType().toString()))
            parameters.replaceState (juce::ValueTree::fromXml (*xml));
}
