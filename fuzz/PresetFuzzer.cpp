#include "FuzzEntryPoints.h"
#include "FuzzHost.h"

#include "state/VarkelPresets.h"

// A user drops or picks a preset file: whatever it holds, loading it must not crash, it must name the
// preset after the file, and the processor must still play, save its state and keep its points in order
// when the editor next sorts them.
namespace
{
const juce::String presetName ("Fuzzed Preset");
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = FuzzHost::theProcessor();
    FuzzHost::beginInput();
    const auto file = FuzzHost::writeScratchFile (presetName + ".tvrn2preset", data, size);

    processor.presetManager->loadPresetFile (file);
    if (processor.presetManager->getPresetName() != presetName)
        FuzzHost::failure ("a loaded preset file did not give its name to the preset");

    FuzzHost::processOneBlock();

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    processor.sortParamPointers (false);
    FuzzHost::endInput();
    return 0;
}
