#include "FuzzEntryPoints.h"
#include "FuzzHost.h"

// A host opens a project and hands the plug-in its state blob: whatever the blob holds, restoring it must
// not crash, the state saved afterwards must restore to the same state (a project saved after loading it
// must load the same again), and the processor must still play.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = FuzzHost::theProcessor();
    FuzzHost::beginInput();
    processor.setStateInformation (data, (int)size);
    if (!FuzzHost::changedSinceStart())
    {
        FuzzHost::endInput();
        return 0;
    }

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    const FuzzHost::Snapshot restored (processor);

    processor.setStateInformation (saved.getData(), (int)saved.getSize());
    if (FuzzHost::Snapshot (processor) != restored)
        FuzzHost::failure ("a saved state did not restore to the same state");

    FuzzHost::processOneBlock();
    FuzzHost::endInput();
    return 0;
}
