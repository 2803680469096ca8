#pragma once

#include "engine/PluginProcessor.h"

#include <vector>

// What the fuzz targets share: JUCE started once in a throw-away home folder, and one processor hosted the
// way a DAW hosts it (stereo input, stereo sidechain, a playing transport at 120 bpm), fed a fixed block of
// audio and MIDI whose output must stay finite.
//
// The processor is made once per run: making one costs far more than anything an input makes it do, and
// the long runs need millions of inputs. So that nothing one input leaves behind can hide or cause a
// failure of the next, and every failure reproduces from its input alone, a target hands each input to
// `theProcessor()` after `beginInput()` and calls `endInput()` when done; the processor then goes back to the
// state it had at the start, and is prepared afresh.
namespace FuzzHost
{
// Linking this in starts it all before the first input (it defines the fuzzer's initialiser): JUCE with HOME
// pointed at a fresh temporary folder, so that the settings file and the preset folders the processor
// creates never touch the user's, and the processor, made, prepared, and its state recorded.
HalvexAudioProcessor& theProcessor();

// The processor as the last input found it is checked against the recorded start; `endInput` restores the
// start only when something changed.
void beginInput();
void endInput();

// Whether the processor holds anything but its starting state: an input it refused, or one that says what
// it already held, has nothing new to show.
bool changedSinceStart();

// A file of that name in the throw-away home folder, holding exactly `size` bytes of `data`.
juce::File writeScratchFile (const juce::String& fileName, const void* data, size_t size);

// One block through processBlock: a sine on the main input, another on the sidechain, and a note-on in the
// middle that restarts the cycle when the state asks for MIDI triggering. Stops the run when any output
// sample is not a finite number, since the input is.
void processOneBlock();

// Delivers the messages that timers and asynchronous updates posted, as a host's message loop would
// between two calls.
void deliverPendingMessages();

// Everything a saved state carries, as the processor holds it.
struct Snapshot
{
    explicit Snapshot (HalvexAudioProcessor& processor);
    bool operator== (const Snapshot& other) const;
    bool operator!= (const Snapshot& other) const { return !(*this == other); }

    std::vector<float> values;
    juce::String name;
    juce::Uuid midiId;
    int gridX, gridY;
    bool firstLoad;
};

// Prints what went wrong and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void failure (const char* what);
} // namespace FuzzHost
