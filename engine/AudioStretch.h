#pragma once

#include <cstddef>

// How the block is rendered: in stretches of a few dozen samples, each filtered, then given its gain and
// mix (see StretchFilter.h and StretchMix.h).
namespace Rendering
{
// What the audio carries from one sample to the next.
template <int NumChannels>
struct AudioRun
{
    static constexpr size_t size = NumChannels > 0 ? (size_t)NumChannels : 1;
    float z1[size] = {}, z2[size] = {}; // filter state per channel
    float lastFiltered[size] = {};      // each channel's last filtered sample
    float outputLevel = 0.0f, inputLevel = 0.0f;
};

// A stretch of samples start .. start + length - 1 of the block: its audio, and where its dry copy and
// its mean levels go, from index `offset` on (no means are taken where they go nowhere).
template <int NumChannels>
struct Stretch
{
    float* const* channels;
    int start, length;
    float* const* dry;
    float* outputMeans;
    float* inputMeans;
    int offset = 0;

    Stretch part (int from, int partLength) const noexcept
    {
        return {channels, start + from, partLength, dry, outputMeans, inputMeans, offset + from};
    }
};
} // namespace Rendering
