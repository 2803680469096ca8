#include "state/PresetFile.h"
#include "state/ProcessorFixture.h"

#include <cmath>
#include <map>

// A state blob and a preset file written by the last build before audio triggering (its renderer, from
// "Laser Shots" with cut=700, midi=2 and 3nodeY=0.25). They must load as they did then, with the
// triggering parameters at their defaults whatever they were before the load.
namespace
{
const juce::File fixtures (TOVRIN_STATE_FIXTURES);
const char* const triggering[] = {"trig", "trigIn", "trigThr", "trigHold", "trigBand", "look"};

// The values the file names, read from its XML without the plug-in's code.
std::map<juce::String, double> valuesNamedIn (const juce::String& xmlText)
{
    std::map<juce::String, double> values;
    const auto xml = juce::XmlDocument::parse (xmlText);
    if (xml != nullptr)
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            values[child->getStringAttribute ("id")] =
                child->hasAttribute ("value") ? child->getDoubleAttribute ("value") : std::nan ("");
    return values;
}

void moveTriggeringAwayFromDefaults (HalvexAudioProcessor& processor)
{
    const std::pair<const char*, float> values[] = {{"trig", 2},       {"trigIn", 1},   {"trigThr", -10},
                                                    {"trigHold", 300}, {"trigBand", 2}, {"look", 7}};
    for (const auto& [id, value] : values)
        setPlainValue (processor, id, value);
}

void expectLoadedAsSaved (HalvexAudioProcessor& processor, const std::map<juce::String, double>& saved)
{
    // The factory preset it started from carries a few IDs of no parameter; they are kept, not read.
    size_t known = 0;
    for (const auto& [id, value] : saved)
    {
        if (processor.parameters.getParameter (id) == nullptr)
            continue;
        ++known;
        // Without a value a parameter takes its default, as it did then.
        const auto expected = std::isnan (value)
                                  ? processor.parameters.getParameter (id)->convertFrom0to1 (
                                        processor.parameters.getParameter (id)->getDefaultValue())
                                  : value;
        EXPECT_NEAR (plainValue (processor, id), expected, 1.0e-4 * std::max (1.0, std::abs (expected)))
            << id;
    }
    EXPECT_EQ (known, 818u);
    EXPECT_FLOAT_EQ (plainValue (processor, "cut"), 700.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "midi"), 2.0f);
    EXPECT_FLOAT_EQ (plainValue (processor, "3nodeY"), 0.25f);

    for (const auto* id : triggering)
    {
        auto* parameter = processor.parameters.getParameter (id);
        EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << id;
    }
}
} // namespace

TEST_F (UserFoldersTest, StateSavedBeforeAudioTriggeringLoadsUnchangedWithItsParametersAtTheirDefaults)
{
    juce::MemoryBlock blob;
    ASSERT_TRUE (fixtures.getChildFile ("saved-before-triggering.state").loadFileAsData (blob));
    ASSERT_GT (blob.getSize(), 8u);
    const auto text =
        juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int)blob.getSize() - 9);

    HalvexAudioProcessor processor;
    moveTriggeringAwayFromDefaults (processor);
    processor.setStateInformation (blob.getData(), (int)blob.getSize());

    expectLoadedAsSaved (processor, valuesNamedIn (text));
    EXPECT_EQ (processor.presetManager->getPresetName(), "Laser Shots");
    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST_F (UserFoldersTest, PresetSavedBeforeAudioTriggeringLoadsUnchangedWithItsParametersAtTheirDefaults)
{
    const auto file = fixtures.getChildFile ("saved-before-triggering.tvrn2preset");
    HalvexAudioProcessor processor;
    moveTriggeringAwayFromDefaults (processor);
    processor.presetManager->loadPresetFile (file);
    expectLoadedAsSaved (processor, valuesNamedIn (file.loadFileAsString()));

    // Saved again now, the preset carries the triggering parameters too, and they come back.
    moveTriggeringAwayFromDefaults (processor);
    const auto resaved = folders.home().getChildFile ("resaved.tvrn2preset");
    ASSERT_TRUE (PresetFile::write (processor.parameters, resaved));
    const auto named = valuesNamedIn (resaved.loadFileAsString());
    for (const auto* id : triggering)
        EXPECT_EQ (named.count (id), 1u) << id;
    EXPECT_DOUBLE_EQ (named.at ("look"), 7.0);

    HalvexAudioProcessor loader;
    loader.presetManager->loadPresetFile (resaved);
    EXPECT_FLOAT_EQ (plainValue (loader, "trigHold"), 300.0f);
    EXPECT_FLOAT_EQ (plainValue (loader, "look"), 7.0f);
}
