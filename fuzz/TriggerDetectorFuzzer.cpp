#include "FuzzEntryPoints.h"

#include "engine/TriggerDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

// Whatever audio and settings a host hands the trigger detector (every bit pattern of a float among the
// samples: NaNs, infinities, denormals, huge values), its level stays a finite number no lower than -100
// dB, the onsets it reports lie in range and in order, never more than it was given room for and never
// more often than once per hold.
//
// The input: a header of 16 bytes (the rate, the channel count, the band, the threshold and the hold as
// floats, taken as they come, and the room for onsets), then samples, four bytes each, handed over in calls
// whose sizes the bytes after the header choose.
namespace
{
[[noreturn]] void failure (const char* what)
{
    std::fprintf (stderr, "TriggerDetectorFuzzer: %s\n", what);
    std::abort();
}

constexpr double rates[] = {22050.0, 44100.0, 48000.0, 96000.0, 192000.0};
constexpr int largestBlock = 1024;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 16)
        return 0;

    const auto rate = rates[data[0] % std::size (rates)];
    const auto numChannels = data[1] % 3; // none, one or two
    const auto maxOnsets = data[3] % 9;
    TriggerDetector::Settings settings;
    settings.band = (int)(signed char)data[2];
    std::memcpy (&settings.thresholdDb, data + 4, 4);
    std::memcpy (&settings.holdMs, data + 8, 4);
    const auto blockSeed = (unsigned)data[12] | (unsigned)data[13] << 8;

    const auto numSamples = (int)((size - 16) / 4);
    if (numSamples == 0)
        return 0;
    std::vector<float> samples ((size_t)numSamples);
    std::memcpy (samples.data(), data + 16, (size_t)numSamples * 4);

    TriggerDetector detector;
    detector.prepare (rate, largestBlock);

    // As the detector takes them: a hold it cannot read is its default, and it never holds less than a
    // sample.
    const auto holdMs =
        std::isfinite (settings.holdMs) ? settings.holdMs : TriggerDetector::Settings{}.holdMs;
    const auto holdSamples = std::max (1.0, std::floor (std::min ((double)holdMs, 60000.0) * rate / 1000.0));

    // The two channels read the same samples from different starting points.
    int onsets[8];
    std::int64_t position = 0, last = std::numeric_limits<std::int64_t>::min();
    int total = 0;
    unsigned nextSize = blockSeed;
    while (position < numSamples)
    {
        nextSize = nextSize * 1103515245u + 12345u;
        const auto blockSize =
            std::min ((int)(1 + (nextSize >> 16) % largestBlock), numSamples - (int)position);
        const float* channels[] = {samples.data() + position,
                                   samples.data() + (numSamples - blockSize - position)};
        const auto count = detector.process (channels, numChannels, blockSize, settings, onsets, maxOnsets);

        if (count < 0 || count > maxOnsets)
            failure ("reported more onsets than it had room for");
        for (int k = 0; k < count; ++k)
        {
            if (onsets[k] < -detector.longestLookBack() || onsets[k] >= blockSize)
                failure ("an onset lies outside the call or further back than the look-back");
            if (position + onsets[k] <= last)
                failure ("an onset at or before one already reported");
            last = position + onsets[k];
        }
        total += count;

        const auto level = detector.levelDb();
        if (!std::isfinite (level) || level < -100.0f)
            failure ("the level is not a finite number of decibels from -100 up");
        position += blockSize;
    }

    if ((double)total > (double)(numSamples + detector.longestLookBack()) / holdSamples + 1.0)
        failure ("more triggers than one per hold");
    return 0;
}
