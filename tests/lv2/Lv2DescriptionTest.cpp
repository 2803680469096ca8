#include "Lv2Host.h"

#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/time/time.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

// What an LV2 host reads from the built bundle before it runs anything.
namespace
{
class Lv2Description : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE (bundle.plugin(), nullptr) << "no plug-in in " TOVRIN_LV2_BUNDLE_DIR; }

    lv2_test::Bundle bundle;
};

TEST_F (Lv2Description, SidechainPortsAreMarkedAndMainPortsAreNot)
{
    const auto* plugin = bundle.plugin();
    const auto audioPort = bundle.uri (LV2_CORE__AudioPort);
    const auto inputPort = bundle.uri (LV2_CORE__InputPort);
    const auto sideChain = bundle.uri (LV2_CORE_PREFIX "isSideChain");

    // The stereo main input, the stereo sidechain, the stereo output, in the order of their indices.
    std::vector<std::pair<std::string, bool>> audioPorts; // symbol, is a sidechain
    int mainInputs = 0, sidechainInputs = 0, outputs = 0;
    for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        if (!lilv_port_is_a (plugin, port, audioPort.get()))
            continue;
        const bool isSideChain = lilv_port_has_property (plugin, port, sideChain.get());
        if (!lilv_port_is_a (plugin, port, inputPort.get()))
        {
            ++outputs;
            EXPECT_FALSE (isSideChain) << "output " << i;
        }
        else
            ++(isSideChain ? sidechainInputs : mainInputs);
        audioPorts.emplace_back (lilv_node_as_string (lilv_port_get_symbol (plugin, port)), isSideChain);
    }
    EXPECT_EQ (mainInputs, 2);
    EXPECT_EQ (sidechainInputs, 2);
    EXPECT_EQ (outputs, 2);

    // Saved sessions connect ports by symbol: the sidechain keeps its symbols.
    const std::vector<std::pair<std::string, bool>> expected{{"audio_in_1", false},  {"audio_in_2", false},
                                                             {"audio_in_3", true},   {"audio_in_4", true},
                                                             {"audio_out_1", false}, {"audio_out_2", false}};
    EXPECT_EQ (audioPorts, expected);
}

// The lookahead delays the audio; hosts find the port that reports it as latency the way lilv does.
TEST_F (Lv2Description, ReportsItsLatencyOnTheLatencyPort)
{
    const auto* plugin = bundle.plugin();
    ASSERT_TRUE (lilv_plugin_has_latency (plugin));
    const auto* port = lilv_plugin_get_port_by_index (plugin, lilv_plugin_get_latency_port_index (plugin));
    ASSERT_NE (port, nullptr);
    EXPECT_STREQ (lilv_node_as_string (lilv_port_get_symbol (plugin, port)), "latency");
    EXPECT_TRUE (lilv_port_is_a (plugin, port, bundle.uri (LV2_CORE__OutputPort).get()));
    EXPECT_TRUE (lilv_port_is_a (plugin, port, bundle.uri (LV2_CORE__ControlPort).get()));
}

// A host ties an input that takes MIDI to the track's MIDI and sends such an input no time position on a
// track without MIDI: the time position has an input of its own. It comes last, so every other port keeps
// the index and symbol saved sessions know it by.
TEST_F (Lv2Description, TheTimePositionHasAnInputOfItsOwnAfterEveryOtherPort)
{
    const auto* plugin = bundle.plugin();
    const auto midiEvent = bundle.uri (LV2_MIDI__MidiEvent);
    const auto timePosition = bundle.uri (LV2_TIME__Position);

    std::vector<std::string> symbols;
    for (std::uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
        symbols.push_back (
            lilv_node_as_string (lilv_port_get_symbol (plugin, lilv_plugin_get_port_by_index (plugin, i))));
    const std::vector<std::string> expected{"audio_in_1",  "audio_in_2",   "audio_in_3", "audio_in_4",
                                            "audio_out_1", "audio_out_2",  "in",         "out",
                                            "latency",     "freeWheeling", "enabled",    "time"};
    ASSERT_EQ (symbols, expected);

    const auto* main = lilv_plugin_get_port_by_index (plugin, 6);
    EXPECT_TRUE (lilv_port_supports_event (plugin, main, midiEvent.get()));
    const auto* time = lilv_plugin_get_port_by_index (plugin, 11);
    EXPECT_TRUE (lilv_port_supports_event (plugin, time, timePosition.get()));
    EXPECT_FALSE (lilv_port_supports_event (plugin, time, midiEvent.get()));
}

// A host or a generic window offering a choice's scale points sends the point's value: it must be the value
// of that choice in the parameter's own range.
TEST_F (Lv2Description, ChoiceScalePointsCarryTheValuesOfTheirChoices)
{
    const auto parameters = bundle.parameters();
    ASSERT_GE (parameters.size(), 818u);

    std::vector<std::string> withPoints;
    for (const auto& parameter : parameters)
    {
        if (parameter.scalePoints.empty())
            continue;
        withPoints.push_back (parameter.label);
        auto values = std::vector<float>();
        for (const auto& point : parameter.scalePoints)
            values.push_back (point.second);
        std::sort (values.begin(), values.end());

        // One point per whole step of the range, from its minimum to its maximum.
        ASSERT_EQ (values.size(), (size_t)std::lround (parameter.maximum - parameter.minimum) + 1)
            << parameter.label;
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_FLOAT_EQ (values[i], parameter.minimum + (float)i) << parameter.label;
    }
    // The choices and the switches.
    std::sort (withPoints.begin(), withPoints.end());
    const std::vector<std::string> choices{"Filter Mode", "MIDI Enable",  "Midi Mode",
                                           "Sidechain",   "Sync",         "Sync Enable",
                                           "Trigger",     "Trigger Band", "Trigger Input"};
    EXPECT_EQ (withPoints, choices);

    const auto labelled = [] (const lv2_test::ParameterInfo& parameter, const std::string& label)
    {
        for (const auto& point : parameter.scalePoints)
            if (point.first == label)
                return point.second;
        return std::nanf ("");
    };

    struct Case
    {
        const char* parameter;
        const char* label;
        float value;
    };
    const Case cases[] = {{"Filter Mode", "Off", 0.0f},
                          {"Filter Mode", "LPF", 1.0f},
                          {"Filter Mode", "BPF", 2.0f},
                          {"Filter Mode", "HPF", 3.0f},
                          {"Sync Enable", "On", 1.0f}};
    for (const auto& c : cases)
    {
        const auto parameter = bundle.parameter (c.parameter);
        ASSERT_TRUE (parameter.has_value()) << c.parameter;
        EXPECT_EQ (labelled (*parameter, c.label), c.value) << c.parameter << " \"" << c.label << "\"";
    }
}

TEST_F (Lv2Description, PublishesTheVersion)
{
    const auto pluginUri = bundle.uri (TOVRIN_LV2_URI);
    const auto release = bundle.get (pluginUri.get(), "http://usefulinc.com/ns/doap#release");
    ASSERT_NE (release, nullptr);
    const auto revision = bundle.get (release.get(), "http://usefulinc.com/ns/doap#revision");
    ASSERT_NE (revision, nullptr);
    EXPECT_STREQ (lilv_node_as_string (revision.get()), TOVRIN_VERSION);

    // LV2's own numbers: the major version is part of the URI, minor and micro follow the release.
    const auto minor = bundle.get (pluginUri.get(), LV2_CORE__minorVersion);
    const auto micro = bundle.get (pluginUri.get(), LV2_CORE__microVersion);
    ASSERT_NE (minor, nullptr);
    ASSERT_NE (micro, nullptr);
    EXPECT_EQ (std::to_string (TOVRIN_VERSION_MAJOR) + "." + std::to_string (lilv_node_as_int (minor.get())) +
                   "." + std::to_string (lilv_node_as_int (micro.get())),
               TOVRIN_VERSION);
}
} // namespace
