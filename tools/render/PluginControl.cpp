#include "PluginControl.h"

#include "ToolError.h"

#include "engine/ModulationCalculator.h"
#include "engine/ParameterIds.h"
#include "engine/PluginProcessor.h"
#include "graph/EnvelopeDocument.h"
#include "state/FactoryPresets.h"
#include "state/PresetFile.h"
#include "state/ValueText.h"
#include "state/VarkelPresets.h"

#include <cmath>
#include <cstdio>

namespace
{
const juce::String presetExtension (".tvrn2preset");

// Numbers as a person would write them: "20", "0.1", "22000".
juce::String formatNumber (double value)
{
    char text[32];
    // Seven significant digits hide the noise of a float widened to double: 0.1f prints as 0.1,
    // not 0.1000000015.
    std::snprintf (text, sizeof (text), "%.7g", value);
    return text;
}

// getValue() is normalised, so the parameter's own range has to turn it back into plain units.
float plainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

// Accepts a number, and for convenience a choice's own text ("LPF", "1/4", read as the plug-in's value boxes
// read it: "lpf" and "1/4 t" too) or a switch's on/off.
bool parseSettingValue (const juce::RangedAudioParameter& parameter, const juce::String& text, double& value)
{
    if (parseNumber (text, value))
        return true;

    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
    {
        const auto index = ValueText::parse (text, {}, choice->choices);
        value = index.value_or (-1.0);
        return index.has_value();
    }

    if (parameter.isBoolean())
    {
        const auto lower = text.toLowerCase();
        value = (lower == "on" || lower == "true") ? 1.0 : 0.0;
        return lower == "on" || lower == "true" || lower == "off" || lower == "false";
    }

    return false;
}

// What else --set accepts for a parameter, for its error message.
juce::String alternativesFor (const juce::RangedAudioParameter& parameter)
{
    if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (&parameter))
        return " or one of " + choice->choices.joinIntoString (", ");
    if (parameter.isBoolean())
        return " or on/off";
    return {};
}
} // namespace

void restoreState (HalvexAudioProcessor& processor, const juce::File& stateFile)
{
    juce::MemoryBlock blob;
    if (!stateFile.existsAsFile() || !stateFile.loadFileAsData (blob))
        fail (exitBadInputFile, "cannot read state " + quoted (stateFile) + ": no such file");

    // Gives null when the data is not in the binary form JUCE uses to store XML. Comparing the
    // root tag with the type of the parameter tree then rejects a blob that holds some other XML.
    // Both are checked here because setStateInformation returns no result.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int)blob.getSize());
    if (xml == nullptr ||
        !xml->getTagName().equalsIgnoreCase (processor.parameters.state.getType().toString()))
        fail (exitBadInputFile, "state " + quoted (stateFile) + " is not a saved Tovrin 2 state");

    processor.setStateInformation (blob.getData(), (int)blob.getSize());
}

void applyPreset (HalvexAudioProcessor& processor, const juce::String& nameOrFile)
{
    // Relative paths are taken from the working directory; getChildFile returns an absolute path
    // as it is.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);
    // The extension always means a file, so a missing one is reported as a missing file and not as
    // an unknown preset. Without the extension a factory preset wins over an existing file of the
    // same name.
    const auto namesAFile = nameOrFile.endsWithIgnoreCase (presetExtension) ||
                            (FactoryPresets::findText (nameOrFile).isEmpty() && file.existsAsFile());

    if (!namesAFile)
    {
        if (FactoryPresets::findText (nameOrFile).isEmpty())
            fail (exitBadCommandLine, "unknown preset '" + nameOrFile + "' (see --list-presets)");

        processor.presetManager->loadPreset (nameOrFile, false);
        return;
    }

    if (!file.existsAsFile())
        fail (exitBadInputFile, "cannot read preset " + quoted (file) + ": no such file");

    if (!PresetFile::applyFile (processor.parameters, file))
        fail (exitBadInputFile, "preset " + quoted (file) + " is not a Tovrin 2 preset file");

    // The name a user preset carries in the plug-in: its file name.
    processor.presetManager->setPresetName (file.getFileNameWithoutExtension());
}

void applyEnvelope (HalvexAudioProcessor& processor, const juce::File& document)
{
    if (!document.existsAsFile())
        fail (exitBadInputFile, "cannot read envelope " + quoted (document) + ": no such file");

    // The document is read completely before any point is touched, so an unusable one leaves the
    // current envelope as it was.
    const auto points = EnvelopeDocument::read (document);
    if (!points.has_value())
        fail (exitBadInputFile, "envelope " + quoted (document) +
                                    " is not a usable envelope document (XML with at least one enabled "
                                    "point, coordinates 0 to 1, types 0 to 2)");

    EnvelopeDocument::replacePoints (processor, *points);
}

void applySetting (HalvexAudioProcessor& processor, const RenderOptions::ParameterSetting& setting)
{
    auto* parameter = processor.parameters.getParameter (setting.id);
    if (parameter == nullptr)
        fail (exitBadCommandLine, "unknown parameter ID '" + setting.id + "' (see --list-parameters)");

    const auto& range = parameter->getNormalisableRange();
    double value = 0.0;
    if (!parseSettingValue (*parameter, setting.valueText, value))
        fail (exitBadCommandLine, "--set " + setting.id + ": '" + setting.valueText + "' is not a number" +
                                      alternativesFor (*parameter));

    // Checked in plain units before converting, because convertTo0to1 would quietly move the value
    // to the nearest legal one: 30 in a range of 0 to 20 would become 20.
    if (value < range.start || value > range.end)
        fail (exitBadCommandLine, "--set " + setting.id + "=" + setting.valueText + " is outside its range " +
                                      formatNumber (range.start) + " to " + formatNumber (range.end));

    // The parameter takes normalised values: in a linear range from 0 to 20, a setting of 5 is
    // passed on as 0.25.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float)value));
}

juce::String describeParameters (HalvexAudioProcessor& processor)
{
    juce::String lines;
    for (auto* hostParameter : processor.getParameters())
    {
        // Parameters without a range have no plain units to print and are skipped. The index
        // printed is the parameter's own, so it stays right even then.
        const auto* parameter = dynamic_cast<const juce::RangedAudioParameter*> (hostParameter);
        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        juce::StringArray fields{juce::String (parameter->getParameterIndex()),
                                 parameter->getParameterID(),
                                 parameter->getName (1024),
                                 formatNumber (range.start),
                                 formatNumber (range.end),
                                 formatNumber (parameter->convertFrom0to1 (parameter->getDefaultValue())),
                                 parameter->isAutomatable() ? "1" : "0"};
        lines << fields.joinIntoString ("\t") << "\n";
    }
    return lines;
}

EnvelopePictureContent envelopeOf (HalvexAudioProcessor& processor, double bpm)
{
    EnvelopePictureContent content;
    const auto calculator = processor.modulationCalculator;
    // Called later, while the picture is drawn, so the curve shows what the calculator gives at
    // that moment. The lambda holds its own copy of the pointer.
    content.valueAt = [calculator] (float x) { return calculator->getAmp (x); };

    // The enabled points form a prefix starting at point 0, which the envelope always uses.
    for (size_t i = 0; i < processor.paramPointers.size(); ++i)
    {
        const auto& point = processor.paramPointers[i];
        // Point 0 is taken whatever its switch says, and the first disabled point after it ends
        // the list. Switches of off, on, on, off, on therefore give three points.
        if (i > 0 && point.en->getValue() != 1.0f)
            break;

        content.points.push_back ({plainValue (*point.nodeX), plainValue (*point.nodeY),
                                   (int)std::lround (plainValue (*point.cType)), plainValue (*point.cve1X),
                                   plainValue (*point.cve1Y), plainValue (*point.cve2X),
                                   plainValue (*point.cve2Y)});
    }

    // The cycle length comes from one of two parameters, depending on the sync switch. A sync text
    // of 1/4 at 120 bpm gives "1/4 at 120 bpm"; with sync off the time is shown in ms.
    const auto* syncOn = processor.parameters.getParameter (ParameterIds::syncEnable);
    const auto* cycle = processor.parameters.getParameter (syncOn->getValue() >= 0.5f ? ParameterIds::sync
                                                                                      : ParameterIds::time);
    auto cycleText = cycle->getCurrentValueAsText();
    if (syncOn->getValue() >= 0.5f)
        cycleText << " at " << formatNumber (bpm) << " bpm";
    else
        cycleText << " ms";

    // The middle dot is written as UTF-8 bytes and needs fromUTF8, as a plain juce::String literal
    // is expected to be ASCII.
    content.title = processor.presetManager->getPresetName() + juce::String::fromUTF8 ("  \xc2\xb7  ") +
                    "one cycle of " + cycleText;
    return content;
}
