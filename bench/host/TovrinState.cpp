#include "TovrinState.h"

namespace TovrinState
{
namespace
{
// Written as text with a few significant digits and read back as float.
constexpr float tolerance = 1.0e-4f;

// JUCE's VST3 host keeps the plug-in's component state, base64-encoded, in a child of its own XML.
constexpr auto hostRootTag = "VST3PluginState";
constexpr auto componentStateTag = "IComponent";

const juce::Identifier presetAttribute ("Preset");
const juce::Identifier parameterTag ("PARAM");
const juce::Identifier idAttribute ("id");
const juce::Identifier valueAttribute ("value");
} // namespace

std::optional<Saved> read (juce::AudioPluginInstance& instance, juce::String& error)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    const auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize());
    const auto* component = host != nullptr && host->hasTagName (hostRootTag)
                                ? host->getChildByName (componentStateTag)
                                : nullptr;
    juce::MemoryBlock pluginState;
    if (component == nullptr || !pluginState.fromBase64Encoding (component->getAllSubText()))
    {
        error = "the host saved no readable state of the plug-in";
        return std::nullopt;
    }

    // The plug-in's state comes first; the VST3 wrapper's own data that follows it is not read.
    const auto plugin =
        juce::AudioProcessor::getXmlFromBinary (pluginState.getData(), (int)pluginState.getSize());
    if (plugin == nullptr)
    {
        error = "the plug-in's saved state is not the XML it writes";
        return std::nullopt;
    }

    Saved saved;
    saved.preset = plugin->getStringAttribute (presetAttribute);
    for (const auto* parameter : plugin->getChildWithTagNameIterator (parameterTag.toString()))
        saved.values[parameter->getStringAttribute (idAttribute)] =
            (float)parameter->getDoubleAttribute (valueAttribute);
    return saved;
}

bool holds (const Saved& saved, const std::vector<Expected>& expected, juce::String& error)
{
    for (const auto& [id, plain] : expected)
    {
        const auto found = saved.values.find (id);
        if (found == saved.values.end())
        {
            error = "the plug-in's saved state has no \"" + id + "\"";
            return false;
        }
        if (std::abs (found->second - plain) > tolerance)
        {
            error = "the plug-in holds " + id + " = " + juce::String (found->second) + " where " +
                    juce::String (plain) + " was expected";
            return false;
        }
    }
    return true;
}
} // namespace TovrinState
