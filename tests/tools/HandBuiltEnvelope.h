#pragma once

#include "EngineModel.h"

#include <juce_core/juce_core.h>

// A drawing set up entirely with --set, on top of the "Init" a fresh plug-in starts from: filter off, gain
// following the envelope fully (amp 0, amp mod 100), fully wet, no smoothing, one cycle per quarter note.
// Points (0, 0.2), (0.5, 1) and (0.75, 0.4), all straight, then back to 0.2 at the end of the cycle.
inline const juce::StringArray handBuiltEnvelope{
    "--set", "mode=0",     "--set", "amp=0",       "--set", "ampMod=100", "--set", "mix=100",
    "--set", "mixMod=0",   "--set", "smooth=0",    "--set", "syncEn=1",   "--set", "sync=10",
    "--set", "0nodeY=0.2", "--set", "1nodeX=0.5",  "--set", "1nodeY=1",   "--set", "1cType=0",
    "--set", "2en=1",      "--set", "2nodeX=0.75", "--set", "2nodeY=0.4", "--set", "2cType=0",
};
inline const std::vector<EngineModel::Point> handBuiltPoints{{0.0, 0.2}, {0.5, 1.0}, {0.75, 0.4}};
