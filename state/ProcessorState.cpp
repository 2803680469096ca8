#include "engine/PluginProcessor.h"
#include "state/PresetFile.h"
#include "state/VarkelPresets.h"

#include <cstring>

namespace
{
// The framework's wrapping of XML state: magic, text length, the text, a zero byte.
constexpr juce::uint32 stateMagic = 0x21324356;
constexpr int stateHeaderSize = 8;

const juce::Identifier presetAttribute ("Preset");
const juce::Identifier midiIdAttribute ("MIDIID");
const juce::Identifier firstLoadAttribute ("FirstLoad");
const juce::Identifier gridXAttribute ("GridX");
const juce::Identifier gridYAttribute ("GridY");

// The length field is read as unsigned, so a huge value is not mistaken for a negative one; the text ends
// at the end of the blob or at its first zero byte, whichever comes first.
std::unique_ptr<juce::XmlElement> unwrapState (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= stateHeaderSize)
        return {};

    if (juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    const auto storedLength = juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (storedLength == 0)
        return {};

    const auto available = (size_t)(sizeInBytes - stateHeaderSize);
    const auto* text = static_cast<const char*> (data) + stateHeaderSize;
    const auto length = ::strnlen (text, juce::jmin (available, (size_t)storedLength));
    return juce::parseXML (juce::String::fromUTF8 (text, (int)length));
}
} // namespace

int HalvexAudioProcessor::getNumPrograms()
{
    // Hosts expect at least one program.
    return juce::jmax (1, programNames.size());
}

int HalvexAudioProcessor::getCurrentProgram()
{
    const auto index = programNames.indexOf (presetManager->getPresetName());
    return juce::jmax (0, index);
}

void HalvexAudioProcessor::setCurrentProgram (int index)
{
    presetManager->loadPreset (programNames[index], false);
}

const juce::String HalvexAudioProcessor::getProgramName (int index)
{
    return programNames[index];
}

void HalvexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A parameter the host automated just before saving must already show in the saved name.
    presetManager->applyPendingModification();

    auto xml = parameters.copyState().createXml();
    if (xml == nullptr)
        return;

    xml->setAttribute (presetAttribute, presetManager->getPresetName());
    {
        const juce::ScopedLock lock (stateLock);
        xml->setAttribute (midiIdAttribute, midiId.toString());
    }
    xml->setAttribute (firstLoadAttribute, firstLoad.load() ? 1 : 0);
    xml->setAttribute (gridXAttribute, gridX.load());
    xml->setAttribute (gridYAttribute, gridY.load());

    copyXmlToBinary (*xml, destData);
}

void HalvexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = unwrapState (data, sizeInBytes);
    if (xml == nullptr)
        return;

    const auto restoredName = xml->getStringAttribute (presetAttribute);
    xml->removeAttribute (presetAttribute);

    firstLoad = xml->getBoolAttribute (firstLoadAttribute, false);
    xml->removeAttribute (firstLoadAttribute);

    if (xml->getStringAttribute (gridXAttribute).isNotEmpty())
    {
        gridX = xml->getIntAttribute (gridXAttribute);
        gridY = xml->getIntAttribute (gridYAttribute);
        xml->removeAttribute (gridXAttribute);
        xml->removeAttribute (gridYAttribute);
    }

    if (const auto idText = xml->getStringAttribute (midiIdAttribute); idText.isNotEmpty())
    {
        // Hex digits in pairs, anything else skipped, missing bytes zero.
        const juce::ScopedLock lock (stateLock);
        midiId = juce::Uuid (idText);
    }
    xml->removeAttribute (midiIdAttribute);

    // A blob from another plug-in still carries a name, grid and identifier, but no parameters of ours.
    if (auto restoredTree = PresetFile::toParameterTree (parameters, *xml); restoredTree.isValid())
        parameters.replaceState (restoredTree);

    presetManager->setPresetName (restoredName);
}
