#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>

namespace HostedPlugin
{
// Not an owner: it is set by the constructor, cleared by the destructor and checked for null in
// load.
Host* Host::current = nullptr;

// The text has to equal the name JUCE gives the format, because find compares the two.
std::string formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

void PrintTo (Format format, std::ostream* stream)
{
    *stream << formatName (format);
}

juce::File bundleUnderTest (Format format)
{
    const auto* variable = format == Format::vst3 ? "TOVRIN_VST3_BUNDLE" : "TOVRIN_LV2_BUNDLE";
    if (const auto named = juce::SystemStats::getEnvironmentVariable (variable, {}); named.isNotEmpty())
        return juce::File (named);

    // A VST3 is named by its bundle folder, two levels above the binary.
    return format == Format::vst3
               ? juce::File (TOVRIN_VST3_BINARY_DIR).getParentDirectory().getParentDirectory()
               : juce::File (TOVRIN_LV2_BUNDLE_DIR);
}

Host::Host()
{
    // The format manager takes ownership of the formats added to it.
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::LV2PluginFormat());
    current = this;
}

Host::~Host()
{
    current = nullptr;
}

const juce::PluginDescription* Host::find (Format format, juce::String& error)
{
    if (auto known = found.find (format); known != found.end())
        return &known->second;

    juce::AudioPluginFormat* pluginFormat = nullptr;
    for (auto* candidate : formats.getFormats())
        if (candidate->getName() == juce::String (formatName (format)))
            pluginFormat = candidate;

    if (pluginFormat == nullptr)
    {
        error = "this JUCE has no " + juce::String (formatName (format)) + " host";
        return nullptr;
    }

    juce::OwnedArray<juce::PluginDescription> descriptions;
    const auto bundle = bundleUnderTest (format);
    if (format == Format::vst3)
    {
        pluginFormat->findAllTypesForFile (descriptions, bundle.getFullPathName());
    }
    else
    {
        // The LV2 host finds plug-ins by URI among the bundles in its search folders, so it is pointed at the
        // folder that holds the bundle under test.
        pluginFormat->searchPathsForPlugins (
            juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);
        pluginFormat->findAllTypesForFile (descriptions, TOVRIN_LV2_URI);
    }

    if (descriptions.isEmpty())
    {
        error = "the " + juce::String (formatName (format)) + " host found no plug-in in " +
                bundle.getFullPathName();
        return nullptr;
    }

    return &(found[format] = *descriptions.getFirst());
}

std::unique_ptr<juce::AudioPluginInstance> Host::load (Format format, double sampleRate, int blockSize,
                                                       juce::String& error)
{
    if (current == nullptr)
    {
        error = "no plug-in host is running";
        return nullptr;
    }

    if (auto* description = current->find (format, error))
        return current->formats.createPluginInstance (*description, sampleRate, blockSize, error);
    return nullptr;
}

// The failure recorded here does not stop the test, so callers must check for null. The instance
// keeps only a pointer to playHead, which therefore has to outlive its use.
std::unique_ptr<juce::AudioPluginInstance> Host::loadForTest (Format format, double sampleRate, int blockSize,
                                                              juce::AudioPlayHead& playHead)
{
    juce::String error;
    auto instance = load (format, sampleRate, blockSize, error);
    if (instance == nullptr)
    {
        ADD_FAILURE() << "cannot load the " << formatName (format) << " bundle: " << error;
        return nullptr;
    }
    instance->setPlayHead (&playHead);
    return instance;
}

// The value is on the host's 0 to 1 scale, not in the parameter's own units.
bool setParameter (juce::AudioPluginInstance& instance, const juce::String& name, float normalisedValue)
{
    auto* parameter = findParameter (instance, name);
    if (parameter == nullptr)
    {
        ADD_FAILURE() << "the host sees no parameter named \"" << name << "\"";
        return false;
    }
    parameter->setValueNotifyingHost (normalisedValue);
    return true;
}

// Stops at the first parameter that is missing, leaving the earlier ones already changed.
bool followTheEnvelope (juce::AudioPluginInstance& instance)
{
    return setParameter (instance, "Amp", 0.0f) && setParameter (instance, "Amp Mod", 1.0f) &&
           setParameter (instance, "Filter Mode", 0.0f) && setParameter (instance, "Graph Smoothing", 0.0f) &&
           setParameter (instance, "Mix", 1.0f);
}

// Runs the message loop for about 50 ms so that queued messages are delivered; call it on the
// message thread.
void letHostCatchUp()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

namespace
{
void letGoOfEmbeddedWindows (juce::Component& component)
{
    if (auto* embedded = dynamic_cast<juce::XEmbedComponent*> (&component))
        embedded->removeClient();
    for (auto* child : component.getChildren())
        letGoOfEmbeddedWindows (*child);
}
} // namespace

void closeEditor (std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    // The framework's LV2 host embeds the plug-in's window in an XEmbedComponent, which answers each resize
    // of the embedded window with an asynchronous call holding a raw pointer to itself. The X server may
    // deliver such a resize at any moment while the loop runs, so running the queue dry before deleting
    // the window still left, now and then, a call posted after the last one run: a rare crash of a loaded
    // machine. Letting go of the embedded window first stops new calls at their source (the component
    // then ignores the window's events); the queue, run once more, holds nothing that outlives it.
    editor->setVisible (false);
    editor->removeFromDesktop();
    letGoOfEmbeddedWindows (*editor);

    auto drained = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([drained] { drained->store (true); });
    for (int wait = 0; wait < 100 && !drained->load(); ++wait)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    editor.reset();
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (256) == name)
            return parameter;
    return nullptr;
}

// Built afresh from the members on each call; time does not advance by itself here. The default
// time signature is 4/4.
juce::Optional<juce::AudioPlayHead::PositionInfo> FixedTempoPlayHead::getPosition() const
{
    PositionInfo info;
    info.setBpm (bpm);
    info.setIsPlaying (playing);
    info.setTimeInSamples (timeInSamples);
    info.setTimeSignature (TimeSignature{});
    return info;
}
} // namespace HostedPlugin
