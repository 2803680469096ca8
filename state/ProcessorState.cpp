#include "engine/PluginProcessor.h"
#include "state/ExternalText.h"
#include "state/PresetFile.h"
#include "state/VarkelPresets.h"
#include "state/XmlText.h"

#include <cmath>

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

// Values read back from a saved state may differ from the defaults in the last bits.
constexpr float defaultTolerance = 1.0e-6f;

// The length field is read as unsigned, so a huge value is not mistaken for a negative one; the text ends
// at the end of the blob or at its first zero byte, whichever comes first. A text that is not well-formed
// UTF-8 is read as Windows-1252: kept as it is, a cut-off or malformed sequence would make the XML parser,
// which steps over a sequence by its first byte alone, read past the end of the text.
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
    return XmlText::parse (ExternalText::decode (text, juce::jmin (available, (size_t)storedLength)));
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

    const bool savedFresh = xml->getBoolAttribute (firstLoadAttribute, false);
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
    {
        restoringState = true;
        parameters.replaceState (restoredTree);
        restoringState = false;
    }

    presetManager->setPresetName (restoredName);

    // Hosts ask for the latency as they activate the plug-in, before its prepare reports it again.
    reportLookahead();

    // A state saved before its instance was first prepared says FirstLoad = 1, also when it was edited
    // meanwhile (earlier builds saved it so). It stays fresh, and gets "Init" at the first prepare, only
    // when it holds nothing but an untouched instance's values; anything else is someone's work and is kept.
    firstLoad = savedFresh && holdsOnlyDefaults();
}

bool HalvexAudioProcessor::holdsOnlyDefaults() const
{
    for (auto* parameter : getParameters())
        if (std::abs (parameter->getValue() - parameter->getDefaultValue()) > defaultTolerance)
            return false;
    return true;
}

void HalvexAudioProcessor::EditWatch::parameterValueChanged (int parameterIndex, float newValue)
{
    if (processor.restoringState.load())
        return;

    // Hosts may send every parameter's current value when they start; only a real change counts.
    if (auto* parameter = processor.getParameters()[parameterIndex])
        if (std::abs (newValue - parameter->getDefaultValue()) > defaultTolerance)
            processor.firstLoad.store (false);
}
