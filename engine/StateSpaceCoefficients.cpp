// Float8 values pass only between functions inlined into the one compiled for 256-bit vectors, so the
// compiler's notice that a call passing one from code compiled otherwise would pass it differently does
// not apply here.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "engine/StateSpaceCoefficients.h"

#include "engine/FastMath.h"
#include "engine/ProcessorFeatures.h"
#include "engine/TovrinFilter.h"

#include <algorithm>
#include <cstring>

namespace StateSpaceCoefficients
{
namespace
{
// In passes over vectors of type V; the last vector is filled up with the run's last sample.
template <typename V>
inline __attribute__ ((always_inline)) void run (const float* envelope, int start, int length,
                                                 const Curve& curve,
                                                 StateSpaceFilter::Coefficients& steps) noexcept
{
    constexpr int lanes = (int)(sizeof (V) / sizeof (float));
    alignas (32) float runEnvelope[maxRunLength], runCutoff[maxRunLength], runResonance[maxRunLength];
    // Rounds up to whole vectors: a length of 9 becomes 16 with eight lanes and 12 with four. As
    // maxRunLength is a multiple of both widths, the padded length still fits the arrays.
    const auto padded = (length + lanes - 1) / lanes * lanes;
    std::copy_n (envelope + start, length, runEnvelope);
    // Reads the sample at start + length - 1 even when there is nothing to fill, so length must be
    // at least 1.
    std::fill (runEnvelope + length, runEnvelope + padded, envelope[start + length - 1]);

    for (int j = 0; j < padded; j += lanes)
    {
        V e;
        std::memcpy (&e, runEnvelope + j, sizeof (e));
        // With offset 1 and sign -1, for example, an envelope of 0.25 enters the power as 0.75, so
        // the curve runs backwards.
        const auto raw =
            curve.start +
            FastMath::power (curve.offset + curve.sign * e, TovrinFilter::curveExponent) * curve.span;
        // Chosen lane by lane; adding a scalar to V{} spreads it over all lanes. With top at
        // 20000, 0.4 becomes 1 and 25000 becomes 20000.
        const V cutoff = raw < 1.0f ? V{} + 1.0f : (raw > curve.top ? V{} + curve.top : raw);
        const V resonance = TovrinFilter::resonanceFor (curve.res, curve.resMod, e);
        std::memcpy (runCutoff + j, &cutoff, sizeof (cutoff));
        std::memcpy (runResonance + j, &resonance, sizeof (resonance));
    }

    // The local arrays count from 0, while the results go into steps from start on, so steps must
    // already hold start + length values. Passing length, not padded, keeps the filler lanes out
    // of steps.
    StateSpaceFilter::computeRun (runCutoff, runResonance, start, length, curve.sampleRate, curve.output,
                                  steps);
}

#if TOVRIN_CAN_TARGET_AVX2_FMA
// The pass is inlined here and so compiled for AVX2 and FMA; call this only once the processor is
// known to have both.
__attribute__ ((target ("avx2,fma"))) void runWithFloat8 (const float* envelope, int start, int length,
                                                          const Curve& curve,
                                                          StateSpaceFilter::Coefficients& steps) noexcept
{
    run<Float8> (envelope, start, length, curve, steps);
}
#endif
} // namespace

void computeRunWithFloat4 (const float* envelope, int start, int length, const Curve& curve,
                           StateSpaceFilter::Coefficients& steps) noexcept
{
    run<Float4> (envelope, start, length, curve, steps);
}

// When this returns false, steps has not been touched.
bool computeRunWithFloat8 ([[maybe_unused]] const float* envelope, [[maybe_unused]] int start,
                           [[maybe_unused]] int length, [[maybe_unused]] const Curve& curve,
                           [[maybe_unused]] StateSpaceFilter::Coefficients& steps) noexcept
{
#if TOVRIN_CAN_TARGET_AVX2_FMA
    if (ProcessorFeatures::hasAvx2AndFma)
    {
        runWithFloat8 (envelope, start, length, curve, steps);
        return true;
    }
#endif
    return false;
}

void computeRun (const float* envelope, int start, int length, const Curve& curve,
                 StateSpaceFilter::Coefficients& steps) noexcept
{
    if (!computeRunWithFloat8 (envelope, start, length, curve, steps))
        computeRunWithFloat4 (envelope, start, length, curve, steps);
}
} // namespace StateSpaceCoefficients
