#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// What the writer child process (tests/state/writer_child) writes as version v of a file, for each of
// the plug-in's file writers. Consecutive versions differ everywhere, so a test can tell a complete
// version from a torn one or from its neighbour.
namespace versioned_writes
{
enum class Writer
{
    presetFile,   // PresetFile::write
    presetSave,   // the preset manager's save
    settings,     // the settings store's save
    envelope,     // the envelope document export
    renderAudio,  // the render tool's WAV output
    renderBytes,  // the render tool's other outputs (state, MIDI, pictures)
    presetInPlace // a deliberately careless writer that rewrites the file where it is
};

struct WriterName
{
    Writer writer;
    const char* name;
    const char* extension;
};

inline constexpr WriterName writerNames[] = {
    {Writer::presetFile, "preset-file", ".tvrn2preset"},
    {Writer::presetSave, "preset-save", ".tvrn2preset"},
    {Writer::settings, "settings", ".settings"},
    {Writer::envelope, "envelope", ".tvrn2env"},
    {Writer::renderAudio, "render-audio", ".wav"},
    {Writer::renderBytes, "render-bytes", ".state"},
    {Writer::presetInPlace, "preset-in-place", ".tvrn2preset"},
};

inline const WriterName& describe (Writer writer)
{
    for (const auto& entry : writerNames)
        if (entry.writer == writer)
            return entry;
    return writerNames[0];
}

inline std::optional<Writer> writerNamed (const juce::String& name)
{
    for (const auto& entry : writerNames)
        if (name == entry.name)
            return entry.writer;
    return std::nullopt;
}

// Presets: every parameter at its default except each point's "nodeY".
inline float presetNodeY (int version, int point)
{
    return (float)((version * 7 + point) % 101) / 100.0f;
}

// Settings: key k (in the store's key order) is bit k of the version.
inline bool settingsValue (int version, int keyIndex)
{
    return ((version >> keyIndex) & 1) != 0;
}

// Envelopes: 100 enabled points at X = i / 100 with these heights.
inline constexpr int envelopePoints = 100;
inline float envelopeY (int version, int point)
{
    return (float)((version * 13 + point) % 64) / 64.0f;
}

// Rendered audio: one second of stereo at 48 kHz.
inline constexpr int audioSampleRate = 48000;
inline constexpr int audioChannels = 2;
inline constexpr int audioLength = 48000;
inline float audioSample (int version, int channel, int sample)
{
    return (float)((version * 31 + sample + channel * 7) % 2000) / 2000.0f - 0.5f;
}

// Other render outputs: bytes below the size that file streams buffer, so the whole file goes out in the
// stream's last write.
inline constexpr int renderedBytes = 10000;
inline unsigned char renderedByte (int version, int index)
{
    return (unsigned char)((version * 31 + index * 7) & 0xff);
}

// The child's exit codes in "once" mode.
inline constexpr int exitWritten = 0;
inline constexpr int exitWriteFailed = 1;
inline constexpr int exitUsage = 2;
} // namespace versioned_writes
