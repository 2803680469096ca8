#include "engine/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One row of the expected list. The automatable flag does double duty: it is compared directly and
// also decides which label the parameter must have.
struct ExpectedParameter
{
    juce::String id;
    juce::String name;
    float start, end, interval, skew;
    float defaultValue; // in the parameter's own units
    bool automatable;
    juce::String defaultText; // empty: not checked
};

// The host-visible parameter list, written out by hand: IDs and ranges are what saved projects and
// presets depend on, so any change to them must fail here.
std::vector<ExpectedParameter> expectedParameters()
{
    std::vector<ExpectedParameter> list{
        {"mode", "Filter Mode", 0, 3, 1, 1, 1, true, "LPF"},
        {"cut", "Filter Cutoff", 20, 22000, 0.1f, 0.33f, 15000, true, {}},
        {"res", "Filter Resonance", 0, 100, 1, 1, 10, true, {}},
        {"cutMod", "Filter Cutoff Mod", -100, 100, 1, 1, 0, true, {}},
        {"resMod", "Filter Resonance Mod", -100, 100, 1, 1, 0, true, {}},
        {"amp", "Amp", 0, 100, 1, 1, 100, true, {}},
        {"ampMod", "Amp Mod", -100, 100, 1, 1, 0, true, {}},
        {"mix", "Mix", 0, 100, 1, 1, 100, true, {}},
        {"mixMod", "Mix Mod", -100, 100, 1, 1, 0, true, {}},
        {"midi", "Midi Mode", 0, 2, 1, 1, 0, true, "Off"},
        {"mE", "MIDI Enable", 0, 1, 1, 1, 0, true, {}},
        {"mCC", "MIDI CC", 0, 127, 1, 1, 20, true, {}},
        {"mCh", "MIDI Channel", 1, 16, 1, 1, 1, true, {}},
        {"smooth", "Graph Smoothing", 0, 20, 1, 1, 1, true, {}},
        {"chain", "Sidechain", 0, 1, 1, 1, 0, true, {}},
        {"sync", "Sync", 0, 20, 1, 1, 7, true, "1/8"},
        {"time", "Time", 0.1f, 10000, 0.1f, 0.33f, 100, true, {}},
        {"syncEn", "Sync Enable", 0, 1, 1, 1, 1, true, {}},
    };

    for (int i = 0; i < 100; ++i)
    {
        const auto n = juce::String (i);
        const bool builtIn = i < 2;
        const float enabled = builtIn ? 1.0f : 0.0f;
        const float nodeX = i == 0 ? 0.0f : (i == 1 ? 0.5f : 1.0f);
        const float nodeY = i == 0 ? 0.0f : 1.0f;
        const float c1x = i == 0 ? 0.25f : (i == 1 ? 0.75f : 1.0f);
        const float c1y = i == 0 ? 0.25f : (i == 1 ? 0.5f : 1.0f);
        list.push_back ({n + "en", " Enabled " + n, 0, 1, 0, 1, enabled, false, {}});
        list.push_back ({n + "nodeX", " Node X " + n, 0, 1, 0, 1, nodeX, false, {}});
        list.push_back ({n + "nodeY", " Node Y " + n, 0, 1, 0, 1, nodeY, false, {}});
        list.push_back ({n + "cve1X", " Curve 1 X " + n, 0, 1, 0, 1, c1x, false, {}});
        list.push_back ({n + "cve1Y", " Curve 1 Y " + n, 0, 1, 0, 1, c1y, false, {}});
        list.push_back ({n + "cve2X", " Curve 2 X " + n, 0, 1, 0, 1, 1.0f, false, {}});
        list.push_back ({n + "cve2Y", " Curve 2 Y " + n, 0, 1, 0, 1, 1.0f, false, {}});
        list.push_back ({n + "cType", "Type " + n, 0, 2, 1, 1, 0, true, {}});
    }

    // Appended after the points, so that every parameter before them keeps its index.
    list.push_back ({"trig", "Trigger", 0, 2, 1, 1, 0, true, "MIDI"});
    list.push_back ({"trigIn", "Trigger Input", 0, 1, 1, 1, 0, true, "Sidechain"});
    list.push_back ({"trigThr", "Trigger Threshold", -60, 0, 0.1f, 1, -24, true, {}});
    list.push_back ({"trigHold", "Trigger Hold", 5, 1000, 1, 0.4f, 50, true, {}});
    list.push_back ({"trigBand", "Trigger Band", 0, 2, 1, 1, 0, true, "Full"});
    list.push_back ({"look", "Lookahead", 0, 10, 0.1f, 1, 0, true, {}});
    return list;
}
} // namespace

TEST (ParameterSet, HostSeesEveryParameterWithItsIdNameRangeDefaultAndOrder)
{
    HalvexAudioProcessor processor;
    const auto& hosted = processor.getParameters();
    const auto expected = expectedParameters();
    // The 818 parameters of the first release, then the six of audio triggering.
    ASSERT_EQ (hosted.size(), 818 + 6);
    ASSERT_EQ ((int)expected.size(), 818 + 6);

    for (int index = 0; index < hosted.size(); ++index)
    {
        const auto& want = expected[(size_t)index];
        SCOPED_TRACE ("parameter " + want.id.toStdString());
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (hosted[index]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), want.id);
        EXPECT_EQ (parameter->getName (100), want.name);
        EXPECT_EQ (parameter->getParameterIndex(), index);

        const auto& range = parameter->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, want.start);
        EXPECT_FLOAT_EQ (range.end, want.end);
        EXPECT_FLOAT_EQ (range.interval, want.interval);
        EXPECT_FLOAT_EQ (range.skew, want.skew);
        EXPECT_FALSE (range.symmetricSkew);

        EXPECT_NEAR (range.convertFrom0to1 (parameter->getDefaultValue()), want.defaultValue, 1.0e-3f);
        EXPECT_NEAR (range.convertFrom0to1 (parameter->getValue()), want.defaultValue, 1.0e-3f);
        EXPECT_EQ (parameter->isAutomatable(), want.automatable);
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);

        if (want.defaultText.isNotEmpty())
        {
            EXPECT_EQ (parameter->getCurrentValueAsText(), want.defaultText);
        }

        // Global parameters carry no label; a point's state parameter repeats its name as its label.
        EXPECT_EQ (parameter->getLabel(), want.automatable ? juce::String() : want.name);
    }
}

TEST (ParameterSet, PointStateParametersAreContinuousAndOnlyEnableFlagsAreBoolean)
{
    HalvexAudioProcessor processor;
    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        const auto id = ranged->getParameterID();
        // Skips the global parameters and the curve types, leaving the seven state values of each
        // point. "syncEn" is skipped here too, so the "en" suffix below can only belong to a
        // point's enable flag.
        if (ranged->isAutomatable())
            continue;
        SCOPED_TRACE (id.toStdString());
        // The enable flags have an interval of 0 like the coordinates, so they must report
        // themselves as continuous even though they are also boolean.
        EXPECT_FALSE (ranged->isDiscrete());
        EXPECT_EQ (ranged->isBoolean(), id.endsWith ("en"));
    }
}

TEST (ParameterSet, ChoiceItemsAreInTheirStoredOrder)
{
    HalvexAudioProcessor processor;
    auto* sync = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("sync"));
    ASSERT_NE (sync, nullptr);
    EXPECT_EQ (sync->choices,
               juce::StringArray ({"1/32 T", "1/32",  "1/16 T", "1/32 D", "1/16",   "1/8 T",   "1/16 D",
                                   "1/8",    "1/4 T", "1/8 D",  "1/4",    "1/2 T",  "1/4 D",   "1/2",
                                   "1/2 D",  "1 Bar", "2 Bars", "4 Bars", "8 Bars", "16 Bars", "32 Bars"}));

    auto* mode = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("mode"));
    ASSERT_NE (mode, nullptr);
    EXPECT_EQ (mode->choices, juce::StringArray ({"Off", "LPF", "BPF", "HPF"}));

    auto* midi = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter ("midi"));
    ASSERT_NE (midi, nullptr);
    EXPECT_EQ (midi->choices, juce::StringArray ({"Off", "One Shot", "Retrigger"}));

    const std::pair<const char*, juce::StringArray> triggering[] = {
        {"trig", {"MIDI", "Audio", "MIDI + Audio"}},
        {"trigIn", {"Sidechain", "Input"}},
        {"trigBand", {"Full", "Low", "High"}},
    };
    for (const auto& [id, choices] : triggering)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (processor.parameters.getParameter (id));
        ASSERT_NE (choice, nullptr) << id;
        EXPECT_EQ (choice->choices, choices) << id;
    }
}

TEST (ParameterSet, GroupsAreThePointGroupAndTheEmptyGraphGroup)
{
    HalvexAudioProcessor processor;
    const auto& tree = processor.getParameterTree();
    // Passing false returns direct children only, so a group nested inside one of these two would
    // not be counted.
    const auto groups = tree.getSubgroups (false);
    ASSERT_EQ (groups.size(), 2);

    EXPECT_EQ (groups[0]->getID(), "new");
    EXPECT_EQ (groups[0]->getName(), "new");
    EXPECT_EQ (groups[0]->getSeparator(), " | ");
    // 100 points of eight parameters each; the 18 global ones belong to neither group.
    EXPECT_EQ (groups[0]->getParameters (true).size(), 800);

    EXPECT_EQ (groups[1]->getID(), "graph");
    EXPECT_EQ (groups[1]->getName(), "Graph");
    EXPECT_EQ (groups[1]->getSeparator(), " | ");
    // The group must exist although it is empty, since the test also expects its ID, name and
    // place after the point group.
    EXPECT_EQ (groups[1]->getParameters (true).size(), 0);
}
