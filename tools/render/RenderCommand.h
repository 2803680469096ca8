#pragma once

#include "CommandLine.h"

// The render proper: construct one processor, restore --state-in, prepare it for the input's sample rate,
// apply --preset, each --set and --envelope-in, process the input block by block, then write every
// requested output. Outputs are moved into place only after everything succeeded. Returns the exit code;
// throws ToolError.
int runRender (const RenderOptions& options);

// --make-demo
int writeDemoInput (const juce::File& file);
