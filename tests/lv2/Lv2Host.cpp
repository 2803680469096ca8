/*
 * Reads the built plug-in's description through lilv, then runs that plug-in one block at a time.
 * Bundle owns the lilv world and the plug-in found in it; Host keeps only a reference, so the
 * Bundle must outlive it. The Host constructor prepares the features, options and port buffers,
 * and activates the instance. After that, each run() fills the audio inputs, writes the atom
 * sequences with one shared forge and calls the plug-in. Values passed to setParameter() wait in a
 * queue until the next run() sends them.
 */
#include "Lv2Host.h"

#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <cmath>
#include <stdexcept>

namespace lv2_test
{
namespace
{
constexpr const char* isSideChainUri = LV2_CORE_PREFIX "isSideChain";
// 262144 bytes, which is 32768 of the 64-bit words each atom buffer is made of.
constexpr std::size_t atomBufferBytes = 1 << 18; // well above the plug-in's declared minimum

std::string asString (const LilvNode* node)
{
    // Bundle::get() gives null for a statement the description lacks, so a missing label becomes
    // an empty string.
    if (node == nullptr)
        return {};
    if (lilv_node_is_uri (node))
        return lilv_node_as_uri (node);
    return lilv_node_as_string (node);
}
} // namespace

//==============================================================================
Bundle::Bundle() : lilvWorld (lilv_world_new())
{
    // Only the bundle under test: an installed copy elsewhere must not stand in for it.
    const auto bundleUri = Node (lilv_new_file_uri (lilvWorld, nullptr, TOVRIN_LV2_BUNDLE_DIR "/"));
    lilv_world_load_bundle (lilvWorld, bundleUri.get());
    const auto pluginUri = uri (TOVRIN_LV2_URI);
    // The world owns this pointer. It is null when the bundle lacks the plug-in, which Host's
    // constructor turns into an exception.
    found = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (lilvWorld), pluginUri.get());
    // Loading a bundle reads just its manifest. parameters() queries the world directly, so the
    // files the plug-in's entry refers to must be loaded too.
    if (found != nullptr)
        lilv_world_load_resource (lilvWorld, pluginUri.get());
}

Bundle::~Bundle()
{
    // This frees the plug-in description as well, so every Host and Node made from this Bundle
    // must be gone by now.
    lilv_world_free (lilvWorld);
}

Node Bundle::get (const LilvNode* subject, const char* predicate) const
{
    const auto predicateNode = uri (predicate);
    return Node (lilv_world_get (lilvWorld, subject, predicateNode.get(), nullptr));
}

std::vector<ParameterInfo> Bundle::parameters() const
{
    std::vector<ParameterInfo> result;
    if (found == nullptr)
        return result;

    const auto writable = uri (LV2_PATCH__writable);
    // The null object is a wildcard: this finds everything the plug-in names as patch:writable.
    LilvNodes* nodes =
        lilv_world_find_nodes (lilvWorld, lilv_plugin_get_uri (found), writable.get(), nullptr);
    LILV_FOREACH (nodes, it, nodes)
    {
        // Borrowed from the collection, so it isn't wrapped in a Node; it stays valid until the
        // collection is freed below.
        const auto* node = lilv_nodes_get (nodes, it);
        ParameterInfo info;
        info.uri = asString (node);
        info.label = asString (get (node, LILV_NS_RDFS "label").get());
        // A bound that isn't declared stays at 0.
        if (const auto minimum = get (node, LV2_CORE__minimum))
            info.minimum = lilv_node_as_float (minimum.get());
        if (const auto maximum = get (node, LV2_CORE__maximum))
            info.maximum = lilv_node_as_float (maximum.get());

        const auto scalePoint = uri (LV2_CORE__scalePoint);
        LilvNodes* points = lilv_world_find_nodes (lilvWorld, node, scalePoint.get(), nullptr);
        LILV_FOREACH (nodes, p, points)
        {
            const auto* point = lilv_nodes_get (points, p);
            const auto label = get (point, LILV_NS_RDFS "label");
            const auto value = get (point, LILV_NS_RDF "value");
            // A scale point without a value becomes NaN, which compares equal to nothing and so
            // can't pass for a real 0.
            info.scalePoints.emplace_back (
                asString (label.get()), value != nullptr ? lilv_node_as_float (value.get()) : std::nanf (""));
        }
        lilv_nodes_free (points);
        result.push_back (std::move (info));
    }
    lilv_nodes_free (nodes);
    return result;
}

std::optional<ParameterInfo> Bundle::parameter (const std::string& label) const
{
    // Every call reads the whole description again; if two parameters share a label, the first one
    // found is returned.
    for (auto& info : parameters())
        if (info.label == label)
            return info;
    return std::nullopt;
}

//==============================================================================
Host::Host (const Bundle& bundleIn, double sampleRate, int maxBlockSize)
    : bundle (bundleIn), rate (sampleRate), maxBlock (maxBlockSize)
{
    if (bundle.plugin() == nullptr)
        throw std::runtime_error ("the bundle at " TOVRIN_LV2_BUNDLE_DIR " does not offer " TOVRIN_LV2_URI);

    // The options hold pointers to these two members, so both are set before the plug-in can read
    // them.
    blockLengthOption = maxBlockSize;
    sequenceSizeOption = (std::int32_t)atomBufferBytes;
    const auto intType = map (LV2_ATOM__Int);
    for (const auto* key : {LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__nominalBlockLength})
        options.push_back (
            {LV2_OPTIONS_INSTANCE, 0, map (key), sizeof (std::int32_t), intType, &blockLengthOption});
    options.push_back ({LV2_OPTIONS_INSTANCE, 0, map (LV2_BUF_SIZE__sequenceSize), sizeof (std::int32_t),
                        intType, &sequenceSizeOption});
    // The zeroed entry ends the array. It must be the last one added, because data() is taken
    // below and a later push_back could move the storage.
    options.push_back ({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

    mapFeature = {LV2_URID__map, &mapFeatureData};
    optionsFeature = {LV2_OPTIONS__options, options.data()};
    boundedBlockFeature = {LV2_BUF_SIZE__boundedBlockLength, nullptr};
    features = {&mapFeature, &optionsFeature, &boundedBlockFeature, nullptr};

    // The plug-in may call map() from in here, so the map feature has to be complete already.
    instance = lilv_plugin_instantiate (bundle.plugin(), sampleRate, features.data());
    if (instance == nullptr)
        throw std::runtime_error ("the plug-in refused to instantiate");
    lv2_atom_forge_init (&forge, &mapFeatureData);

    // Sized before the ports are connected, since the plug-in keeps the addresses it is given.
    for (auto* buffer : {&atomIn, &atomOut, &timeIn})
        buffer->assign (atomBufferBytes / sizeof (std::uint64_t), 0);

    const auto* plugin = bundle.plugin();
    const auto audioPort = bundle.uri (LV2_CORE__AudioPort);
    const auto controlPort = bundle.uri (LV2_CORE__ControlPort);
    const auto atomPort = bundle.uri (LV2_ATOM__AtomPort);
    const auto inputPort = bundle.uri (LV2_CORE__InputPort);
    const auto sideChain = bundle.uri (isSideChainUri);
    const auto midiEvent = bundle.uri (LV2_MIDI__MidiEvent);
    const auto timePosition = bundle.uri (LV2_TIME__Position);

    const auto numPorts = lilv_plugin_get_num_ports (plugin);
    // One slot per port, indexed by port number and never resized, so the addresses handed out
    // below stay valid.
    controlValues.assign (numPorts, 0.0f);
    for (std::uint32_t index = 0; index < numPorts; ++index)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, index);
        const bool isInput = lilv_port_is_a (plugin, port, inputPort.get());
        void* data = nullptr;
        if (lilv_port_is_a (plugin, port, audioPort.get()))
        {
            // Sidechain channels keep the zeros they start with: run() writes to the main inputs
            // only.
            auto& group = !isInput                                                 ? outputs
                          : lilv_port_has_property (plugin, port, sideChain.get()) ? sidechainInputs
                                                                                   : mainInputs;
            group.emplace_back ((std::size_t)maxBlockSize, 0.0f);
            data = group.back().data();
        }
        else if (lilv_port_is_a (plugin, port, atomPort.get()))
        {
            // An input that takes both positions and MIDI is not time-only: it gets atomIn, and
            // the position goes there unless another input is time-only.
            const bool timeOnly = isInput && lilv_port_supports_event (plugin, port, timePosition.get()) &&
                                  !lilv_port_supports_event (plugin, port, midiEvent.get());
            hasTimeInput = hasTimeInput || timeOnly;
            data = timeOnly ? timeIn.data() : isInput ? atomIn.data() : atomOut.data();
        }
        else if (lilv_port_is_a (plugin, port, controlPort.get()))
        {
            // Control inputs (the plug-in's "enabled" switch, free-wheeling) start at their defaults.
            LilvNode* defaultValue = nullptr;
            lilv_port_get_range (plugin, port, &defaultValue, nullptr, nullptr);
            if (defaultValue != nullptr)
                controlValues[index] = lilv_node_as_float (defaultValue);
            lilv_node_free (defaultValue);
            data = &controlValues[index];
        }
        lilv_instance_connect_port (instance, index, data);
    }
    // The buffers above never move again: vectors of vectors keep their elements' storage.
    lilv_instance_activate (instance);
}

Host::~Host()
{
    if (instance != nullptr)
    {
        // Undoes the constructor's activate before freeing. The connected buffers are members, so
        // they still exist here.
        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
    }
}

LV2_URID Host::map (const char* uri)
{
    // Ids start at 1 because 0 means "no URID" in LV2. With three URIs known, a new one gets 4,
    // while a known one keeps its id.
    const auto [it, added] = uris.emplace (uri, (LV2_URID)uris.size() + 1);
    return it->second;
}

void Host::setParameter (const std::string& uri, float value)
{
    pendingParameters.emplace_back (uri, value);
}

void Host::beginSequence (std::vector<std::uint64_t>& buffer, LV2_Atom_Forge_Frame& frame)
{
    // Points the shared forge back to the buffer's start, overwriting the last block's events. An
    // open sequence must be popped before another is begun.
    lv2_atom_forge_set_buffer (&forge, reinterpret_cast<std::uint8_t*> (buffer.data()), atomBufferBytes);
    lv2_atom_forge_sequence_head (&forge, &frame, 0);
}

void Host::writePosition (const timeline_scenario::Transport& position)
{
    // What an LV2 host sends: the timeline's sample, the speed, the tempo and the metre (4/4), with the bar
    // and beat the sample falls on.
    const auto beats = (double)position.frame / rate * position.bpm / 60.0;
    // At 48000 Hz and 120 bpm, frame 120000 is 2.5 s or 5 beats, giving bar 1 and beat 1 within
    // it, both counted from 0.
    const auto bar = std::floor (beats / 4.0);
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time (&forge, 0);
    lv2_atom_forge_object (&forge, &object, 0, map (LV2_TIME__Position));
    lv2_atom_forge_key (&forge, map (LV2_TIME__frame));
    lv2_atom_forge_long (&forge, position.frame);
    lv2_atom_forge_key (&forge, map (LV2_TIME__speed));
    lv2_atom_forge_float (&forge, position.playing ? 1.0f : 0.0f);
    lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerMinute));
    lv2_atom_forge_float (&forge, (float)position.bpm);
    lv2_atom_forge_key (&forge, map (LV2_TIME__beatsPerBar));
    lv2_atom_forge_float (&forge, 4.0f);
    lv2_atom_forge_key (&forge, map (LV2_TIME__beatUnit));
    lv2_atom_forge_int (&forge, 4);
    lv2_atom_forge_key (&forge, map (LV2_TIME__bar));
    lv2_atom_forge_long (&forge, (std::int64_t)bar);
    lv2_atom_forge_key (&forge, map (LV2_TIME__barBeat));
    lv2_atom_forge_float (&forge, (float)(beats - bar * 4.0));
    // Closes the object; otherwise later events would be counted as part of it.
    lv2_atom_forge_pop (&forge, &object);
}

void Host::writeParameters()
{
    for (const auto& [uri, value] : pendingParameters)
    {
        LV2_Atom_Forge_Frame object;
        lv2_atom_forge_frame_time (&forge, 0);
        lv2_atom_forge_object (&forge, &object, 0, map (LV2_PATCH__Set));
        lv2_atom_forge_key (&forge, map (LV2_PATCH__property));
        lv2_atom_forge_urid (&forge, map (uri.c_str()));
        lv2_atom_forge_key (&forge, map (LV2_PATCH__value));
        lv2_atom_forge_float (&forge, value);
        lv2_atom_forge_pop (&forge, &object);
    }
    // Each value is sent once.
    pendingParameters.clear();
}

std::vector<float> Host::run (int numSamples, float dc,
                              const std::optional<timeline_scenario::Transport>& position)
{
    if (numSamples > maxBlock)
        throw std::runtime_error ("a block longer than the host announced");

    for (auto& channel : mainInputs)
        std::fill (channel.begin(), channel.begin() + numSamples, dc);

    LV2_Atom_Forge_Frame sequence;
    // Rewritten even without a position, so that the plug-in doesn't read the previous block's
    // again.
    if (hasTimeInput)
    {
        beginSequence (timeIn, sequence);
        if (position)
            writePosition (*position);
        lv2_atom_forge_pop (&forge, &sequence);
    }
    beginSequence (atomIn, sequence);
    if (position && !hasTimeInput)
        writePosition (*position);
    writeParameters();
    lv2_atom_forge_pop (&forge, &sequence);

    // The output sequence's size tells the plug-in how much room it has.
    auto* out = reinterpret_cast<LV2_Atom_Sequence*> (atomOut.data());
    // Set anew for every block, because the plug-in replaces this header with that of its own
    // sequence. The room is 262144 - 8 = 262136 bytes.
    out->atom.type = map (LV2_ATOM__Chunk);
    out->atom.size = (std::uint32_t) (atomBufferBytes - sizeof (LV2_Atom));

    lilv_instance_run (instance, (std::uint32_t)numSamples);

    if (outputs.empty())
        return {};
    // A copy, so the next run() can't change a result already returned.
    return std::vector<float> (outputs.front().begin(), outputs.front().begin() + numSamples);
}
} // namespace lv2_test
