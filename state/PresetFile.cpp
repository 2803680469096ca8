#include "state/PresetFile.h"

#include "engine/ParameterIds.h"

#include "state/AtomicFile.h"
#include "state/ExternalText.h"
#include "state/XmlText.h"

#include <set>

namespace PresetFile
{
namespace
{
const juce::Identifier valueProperty ("value");

// An element may carry an attribute twice. The tree would keep both: a parameter reads the first, but a
// save writes the last, so a state restored and saved again would come back different. Only the first of
// each name is kept, the one that was read.
void keepFirstOfEachProperty (juce::ValueTree tree)
{
    juce::NamedValueSet first;
    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);
        if (!first.contains (name))
            first.set (name, tree.getProperty (name));
    }

    if (first.size() != tree.getNumProperties())
    {
        tree.removeAllProperties (nullptr);
        for (const auto& property : first)
            tree.setProperty (property.name, property.value, nullptr);
    }

    for (auto child : tree)
        keepFirstOfEachProperty (child);
}

// A PARAM child whose value reads as NaN or infinity ("nan", "1e999") would put a non-number into a
// parameter; without the value the parameter takes its default, which is what a missing value means.
void dropNonFiniteValues (juce::ValueTree& parameterTree)
{
    for (auto child : parameterTree)
        if (child.hasProperty (valueProperty) && !std::isfinite ((double)child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);
}

bool isAudioTriggering (const juce::String& parameterId)
{
    for (const auto* id : ParameterIds::triggerParameterIds)
        if (parameterId == id)
            return true;
    return false;
}

// The tree replaces all children at once, and the framework gives every parameter without a child its
// default. A preset that names only some parameters is meant to leave the others as they are, so they
// get a child holding their current value. The audio triggering parameters are the exception: a file
// without them was saved before they existed, when MIDI alone restarted the envelope and nothing delayed
// the audio, which is what their defaults do.
void keepValuesOfParametersNotNamed (const juce::AudioProcessorValueTreeState& tree,
                                     juce::ValueTree& parameterTree)
{
    const juce::Identifier idProperty ("id");
    std::set<juce::String> named;
    for (const auto& child : parameterTree)
        named.insert (child.getProperty (idProperty).toString());

    for (auto* parameter : tree.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || named.count (ranged->paramID) > 0 || isAudioTriggering (ranged->paramID))
            continue;

        juce::ValueTree child ("PARAM");
        child.setProperty (idProperty, ranged->paramID, nullptr);
        child.setProperty (valueProperty, ranged->convertFrom0to1 (ranged->getValue()), nullptr);
        parameterTree.appendChild (child, nullptr);
    }
}
} // namespace

juce::ValueTree toParameterTree (const juce::AudioProcessorValueTreeState& tree, const juce::XmlElement& xml)
{
    const auto type = tree.state.getType();
    if (!xml.getTagName().equalsIgnoreCase (type.toString()))
        return {};

    // A tag in other letter case is accepted, but the tree keeps its own type so that later saves write
    // the usual root tag.
    juce::ValueTree result (type);
    result.copyPropertiesAndChildrenFrom (juce::ValueTree::fromXml (xml), nullptr);
    keepFirstOfEachProperty (result);
    dropNonFiniteValues (result);
    keepValuesOfParametersNotNamed (tree, result);
    return result;
}

bool applyText (juce::AudioProcessorValueTreeState& tree, const juce::String& text)
{
    const auto xml = XmlText::parse (text);
    if (xml == nullptr)
        return false;

    auto newState = toParameterTree (tree, *xml);
    if (!newState.isValid())
        return false;

    tree.replaceState (newState);
    return true;
}

bool applyFile (juce::AudioProcessorValueTreeState& tree, const juce::File& file)
{
    // A file that cannot be read comes back as empty text, which is not a preset.
    return file.existsAsFile() && applyText (tree, ExternalText::readFile (file));
}

bool write (juce::AudioProcessorValueTreeState& tree, const juce::File& file)
{
    const auto xml = tree.copyState().createXml();
    if (xml == nullptr)
        return false;

    // The framework's own file writer would also replace the file in one step, but it misses a write that
    // a full disk cuts short at the end and would then put a truncated preset in place of the old one.
    juce::MemoryOutputStream text;
    xml->writeTo (text);
    return AtomicFile::replaceWith (file, text.getData(), text.getDataSize());
}
} // namespace PresetFile
