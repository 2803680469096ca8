#pragma once

#include "support/TimelineScenario.h"

#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A small LV2 host built on lilv, behaving like the LV2 hosts producers use: features and options as they
// give them, parameters set with patch:Set messages, and the time position sent only when it changes. Like a
// DAW's audio track, which has no MIDI, it sends the position to an input that takes it but no MIDI when the
// plug-in has one (a DAW ties MIDI-capable inputs to the track's MIDI), and to the main input otherwise.
// It loads the built bundle and nothing else.
namespace lv2_test
{
// A node that frees itself.
struct NodeDeleter
{
    void operator() (LilvNode* node) const { lilv_node_free (node); }
};
using Node = std::unique_ptr<LilvNode, NodeDeleter>;

// One parameter as the bundle's description declares it.
struct ParameterInfo
{
    std::string uri;
    std::string label;
    float minimum = 0.0f;
    float maximum = 0.0f;
    std::vector<std::pair<std::string, float>> scalePoints; // label, value, in the order declared
};

// The description of the built bundle, read the way a host reads it.
class Bundle
{
public:
    Bundle();
    ~Bundle();

    const LilvPlugin* plugin() const { return found; }
    LilvWorld* world() const { return lilvWorld; }
    Node uri (const char* text) const { return Node (lilv_new_uri (lilvWorld, text)); }

    // The value of `predicate` on `subject`, or null.
    Node get (const LilvNode* subject, const char* predicate) const;
    std::vector<ParameterInfo> parameters() const;
    std::optional<ParameterInfo> parameter (const std::string& label) const;

    Bundle (const Bundle&) = delete;
    Bundle& operator= (const Bundle&) = delete;

private:
    LilvWorld* lilvWorld = nullptr;
    const LilvPlugin* found = nullptr;
};

class Host
{
public:
    // Throws std::runtime_error when the bundle cannot be instantiated.
    Host (const Bundle& bundle, double sampleRate, int maxBlockSize);
    ~Host();

    // Sent with the next block, in plain units (the port's range).
    void setParameter (const std::string& uri, float value);

    // One block with `dc` on every main input channel and a silent sidechain; the time position goes
    // first when given. Returns the first output channel.
    std::vector<float> run (int numSamples, float dc,
                            const std::optional<timeline_scenario::Transport>& position);

    Host (const Host&) = delete;
    Host& operator= (const Host&) = delete;

private:
    LV2_URID map (const char* uri);
    void beginSequence (std::vector<std::uint64_t>& buffer, LV2_Atom_Forge_Frame& frame);
    void writePosition (const timeline_scenario::Transport& position);
    void writeParameters();

    const Bundle& bundle;
    double rate;
    int maxBlock;

    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map mapFeatureData{this, [] (LV2_URID_Map_Handle handle, const char* uri)
                                { return static_cast<Host*> (handle)->map (uri); }};
    std::int32_t blockLengthOption = 0;
    std::int32_t sequenceSizeOption = 0;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{};
    LV2_Feature optionsFeature{};
    LV2_Feature boundedBlockFeature{};
    std::vector<const LV2_Feature*> features;

    LilvInstance* instance = nullptr;
    LV2_Atom_Forge forge{};
    std::vector<std::uint64_t> atomIn, atomOut, timeIn; // 64-bit words keep the sequences aligned
    bool hasTimeInput = false;
    std::vector<std::vector<float>> mainInputs, sidechainInputs, outputs;
    std::vector<float> controlValues;
    std::vector<std::pair<std::string, float>> pendingParameters;
};
} // namespace lv2_test
