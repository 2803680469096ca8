#pragma once

#include "HostedSubject.h"

// Tovrin 2's built VST3 as a DAW holds it: loaded through JUCE's VST3 host, its window never opened,
// set up only through what a host can reach (its program list and its parameters, by name).
namespace HostBench
{
// Every point enabled, cubic segments zig-zagging between 0 and 1, the low-pass filter's cutoff and
// resonance both moved fully by the envelope, 5 ms graph smoothing, MIDI out off. False, with the reason
// in `error`, when the plug-in cannot be loaded or does not hold these settings afterwards.
bool setUpTovrinWorstCase (HostedSubject& subject, juce::String& error);

// The worst case with audio triggering on the main input, in the given band (ParameterIds::TriggerBand)
// and with the given lookahead.
bool setUpTovrinWorstCaseTriggered (HostedSubject& subject, juce::String& error, int band, float lookaheadMs);

// The factory preset "Init": filter off, the gain moved by the envelope.
bool setUpTovrinInit (HostedSubject& subject, juce::String& error);
} // namespace HostBench
