#pragma once

#include "engine/FastMath.h"

#include <vector>

// The filter's step in state-space form, for rates where its arithmetic is well conditioned (see
// TovrinFilter::usesStateSpace).
//
// The TPT state-variable filter (prewarped gain g, damping r2 = 1 / resonance, h = 1 / (1 + r2 g + g^2))
// advances its two states through a chain of five dependent operations per sample. Written out (using
// h (1 + r2 g + g^2) = 1), each new state is the old one plus a sum of products of the input and the old
// states:
//
//     s1' = s1 + cross (x - s2) + keep1 s1        cross = 2 g h, keep1 = 2h - 2
//     s2' = s2 + drive2 (x - s2) + cross s1       drive2 = 2 g^2 h
//
// and the outputs follow from the states: band-pass = (s1 + s1') / 2, low-pass = (s2 + s2') / 2,
// high-pass = x - r2 band-pass - low-pass. Each state's chain is then a multiplication and two additions
// per sample, and the coefficients, worked out a run at a time beforehand, lie between -2 and 2: no large
// terms cancel, as they do in the TPT form near half the sample rate, and writing each state as itself
// plus its change keeps the small changes of a low cutoff precise.
namespace StateSpaceFilter
{
// One value per sample of the block, for each of the step's coefficients.
struct Coefficients
{
    std::vector<float> keep1, cross, drive2;
    std::vector<float> damping; // r2, for the high-pass output only

    void resize (int length)
    {
        for (auto* values : {&keep1, &cross, &drive2, &damping})
            values->assign ((size_t)length, 0.0f);
    }
};

enum class Output
{
    lowPass,
    bandPass,
    highPass
};

namespace detail
{
// computeRun's pass, on arrays that overlap nowhere.
inline __attribute__ ((always_inline)) void computeRun (const float* __restrict cutoffs,
                                                        const float* __restrict resonances, int length,
                                                        double sampleRate, float* __restrict keep1,
                                                        float* __restrict cross,
                                                        float* __restrict drive2) noexcept
{
    const auto halfRate = (float)(sampleRate * 0.5);
    const auto quarterRate = (float)(sampleRate * 0.25);
    const auto radiansPerHertz = (float)(3.14159265358979323846 / sampleRate);

    for (int j = 0; j < length; ++j)
    {
        // Above a quarter of the rate tan x = 1 / tan (pi/2 - x); halfRate - cutoff is exact there.
        const auto cutoff = cutoffs[j];
        const auto reflected = cutoff > quarterRate;
        const auto tangent = FastMath::tangent ((reflected ? halfRate - cutoff : cutoff) * radiansPerHertz);
        const auto p = reflected ? tangent.denominator : tangent.numerator; // g = p / q
        const auto q = reflected ? tangent.numerator : tangent.denominator;

        // With R the resonance and d = R q^2 + p q + R p^2: h = R q^2 / d, g h = R p q / d,
        // g^2 h = R p^2 / d and 1 - h = (p q + R p^2) / d, which keeps its precision where h is near 1.
        const auto resonance = resonances[j];
        const auto pq = p * q, rpp = resonance * p * p;
        const auto twiceInverse = 2.0f / (resonance * q * q + pq + rpp);
        keep1[j] = -(pq + rpp) * twiceInverse;
        cross[j] = resonance * pq * twiceInverse;
        drive2[j] = rpp * twiceInverse;
    }
}
} // namespace detail

// The coefficients of samples start .. start + length - 1 from their cutoffs (1 Hz up to 0.46 of the rate;
// see usesStateSpace) and resonances (0.1 to 10), in float with one division per sample: each within
// 2e-6 of its value in exact arithmetic, relative to its size (the tests compare them with the TPT
// coefficients in double). Inlined, so that a caller compiled for wider vectors runs it at its width.
inline __attribute__ ((always_inline)) void computeRun (const float* cutoffs, const float* resonances,
                                                        int start, int length, double sampleRate,
                                                        Output output, Coefficients& c) noexcept
{
    const auto i = (size_t)start;
    detail::computeRun (cutoffs, resonances, length, sampleRate, c.keep1.data() + i, c.cross.data() + i,
                        c.drive2.data() + i);
    if (output == Output::highPass)
        for (int j = 0; j < length; ++j)
            c.damping[i + (size_t)j] = 1.0f / resonances[j];
}

// The framework's denormal guard: a state within 1e-8 of 0, or not a number, becomes 0.
inline float guarded (float state) noexcept
{
    return state < -1.0e-8f || state > 1.0e-8f ? state : 0.0f;
}

// Samples from .. to - 1 of the channels through the filter, in place; s1 and s2 hold each channel's two
// states.
//
// Unlike the TPT filter, this leaves out the framework's denormal guard on every sample: a state it would
// have snapped to 0 lies within 1e-8 of 0, and carrying it on instead moves the output by less than 1e-7.
// The caller applies the guard afterwards; only a non-finite state, which the guard would have cleared on
// the sample it appeared, needs the stretch filtered again with the guard on every sample (Guarded).
//
// With Fused (only in code compiled for processors with fused multiply-adds), each state's own term and its
// change from the other state's are two multiply-adds side by side, which shortens the chain from one
// sample to the next by a third: s + keep s rounds once, as exactly as the two products do.
//
// besideEachSample (i) is called for every sample i before it is filtered: a chain of its own that runs
// while the filter's chains wait.
struct NothingBeside
{
    void operator() (int) const noexcept {}
};

namespace detail
{
// The guard on each lane.
inline Float4 guarded (Float4 states) noexcept
{
    return (Float4)((Mask4)states & ((states < -1.0e-8f) | (states > 1.0e-8f)));
}

// run's loop for two channels, which share every coefficient: the left channel in the first lane of one
// vector, the right in the second, so that each operation of the step serves both. Each lane computes
// what the scalar step computes; with Fused, the products added to a term are written so that the
// compiler fuses them (it does in code compiled for processors with fused multiply-adds, and only there).
template <Output output, bool Guarded, bool Fused, typename Beside>
inline __attribute__ ((always_inline)) void
runStereo (const float* __restrict keep1, const float* __restrict cross, const float* __restrict drive2,
           const float* __restrict damping, float* const* channels, int from, int to, float* s1, float* s2,
           Beside& besideEachSample) noexcept
{
    auto* __restrict left = channels[0];
    auto* __restrict right = channels[1];
    Float4 a{s1[0], s1[1], 0.0f, 0.0f}, b{s2[0], s2[1], 0.0f, 0.0f};

    for (int i = from; i < to; ++i)
    {
        besideEachSample (i);
        const auto k = keep1[i], c = cross[i], d = drive2[i];
        const Float4 x{left[i], right[i], 0.0f, 0.0f};

        Float4 nextA, nextB;
        if constexpr (Fused)
        {
            // The product with a state is the one fused (and x's the one rounded on its own), so
            // that each state's chain is two operations long.
            nextA = (k * a + a) - (c * b - c * x);
            nextB = (b - d * b) + (c * a + d * x);
        }
        else
        {
            nextA = (a + c * x) + (k * a - c * b);
            nextB = (b + d * x) + (c * a - d * b);
        }
        const auto bandPass = 0.5f * (a + nextA);
        const auto lowPass = 0.5f * (b + nextB);
        Float4 y;
        if constexpr (output == Output::lowPass)
            y = lowPass;
        else if constexpr (output == Output::bandPass)
            y = bandPass;
        else
            y = x - damping[i] * bandPass - lowPass;

        if constexpr (Guarded)
        {
            nextA = guarded (nextA);
            nextB = guarded (nextB);
        }
        a = nextA;
        b = nextB;
        left[i] = y[0];
        right[i] = y[1];
    }

    s1[0] = a[0];
    s1[1] = a[1];
    s2[0] = b[0];
    s2[1] = b[1];
}
} // namespace detail

template <Output output, bool Guarded, int NumChannels, bool Fused = false, typename Beside = NothingBeside>
inline __attribute__ ((always_inline)) void run (const Coefficients& steps, float* const* channels, int from,
                                                 int to, float* s1, float* s2,
                                                 Beside&& besideEachSample = {}) noexcept
{
    static_assert (NumChannels == 1 || NumChannels == 2);
    const auto* keep1 = steps.keep1.data();
    const auto* cross = steps.cross.data();
    const auto* drive2 = steps.drive2.data();
    const auto* damping = steps.damping.data();

    if constexpr (NumChannels == 2)
    {
        detail::runStereo<output, Guarded, Fused> (keep1, cross, drive2, damping, channels, from, to, s1, s2,
                                                   besideEachSample);
        return;
    }

    float first[(size_t)NumChannels], second[(size_t)NumChannels];
    for (int channel = 0; channel < NumChannels; ++channel)
    {
        first[channel] = s1[channel];
        second[channel] = s2[channel];
    }

    // Both channels' chains side by side, so that each runs while the other waits. Everything a sample
    // needs is read before its outputs are stored, which might otherwise be taken to change it.
    for (int i = from; i < to; ++i)
    {
        besideEachSample (i);
        const auto k = keep1[i], c = cross[i], d = drive2[i], r = damping[output == Output::highPass ? i : 0];
        float x[(size_t)NumChannels], y[(size_t)NumChannels];
        for (int channel = 0; channel < NumChannels; ++channel)
            x[channel] = channels[channel][i];

        for (int channel = 0; channel < NumChannels; ++channel)
        {
            const auto a = first[channel], b = second[channel];
            float nextA, nextB;
            if constexpr (Fused)
            {
                nextA = __builtin_fmaf (k, a, a) + __builtin_fmaf (-c, b, c * x[channel]);
                nextB = __builtin_fmaf (-d, b, b) + __builtin_fmaf (c, a, d * x[channel]);
            }
            else
            {
                nextA = (a + c * x[channel]) + (k * a - c * b);
                nextB = (b + d * x[channel]) + (c * a - d * b);
            }
            const auto bandPass = 0.5f * (a + nextA);
            const auto lowPass = 0.5f * (b + nextB);
            if constexpr (output == Output::lowPass)
                y[channel] = lowPass;
            else if constexpr (output == Output::bandPass)
                y[channel] = bandPass;
            else
                y[channel] = x[channel] - r * bandPass - lowPass;

            if constexpr (Guarded)
            {
                nextA = guarded (nextA);
                nextB = guarded (nextB);
            }
            first[channel] = nextA;
            second[channel] = nextB;
        }

        for (int channel = 0; channel < NumChannels; ++channel)
            channels[channel][i] = y[channel];
    }

    for (int channel = 0; channel < NumChannels; ++channel)
    {
        s1[channel] = first[channel];
        s2[channel] = second[channel];
    }
}
} // namespace StateSpaceFilter
