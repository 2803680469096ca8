/*
 * Checks the float state-space filter against double-precision arithmetic written out here, in two
 * stages. The first test compares the coefficients computed from an envelope and a curve with
 * those Exact derives from CurveInDouble's cutoff and resonance. The second feeds noise through
 * the coefficients and the step together and compares the output with TptInDouble, which keeps two
 * states per channel. Small wrappers give the template variants and lane widths plain function
 * types, so that both tests can loop over a table of forms. Forms the processor cannot run are
 * left out.
 */
#include "engine/StateSpaceFilter.h"
#include "engine/FastMath.h"
#include "engine/ProcessorFeatures.h"
#include "engine/StateSpaceCoefficients.h"
#include "engine/TovrinFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// The TPT filter's coefficients for a cutoff and a resonance, in double: what the state-space step's
// coefficients are worked out from in exact arithmetic.
struct Exact
{
    // With s1 and s2 the states of TptInDouble, its step rearranges to s1 += keep1 * s1 + cross *
    // (x - s2) and s2 += cross * s1 + drive2 * (x - s2), with the old states on the right. keep1
    // is thus the factor of s1 less one.
    double keep1, cross, drive2;

    Exact (double cutoff, double resonance, double sampleRate)
    {
        // With the cutoff at a quarter of the sample rate, g is tan (pi / 4) = 1. A resonance of 1
        // then gives h = 1/3, so keep1 = -4/3 and cross = drive2 = 2/3.
        const auto g = std::tan (pi * cutoff / sampleRate), r2 = 1.0 / resonance;
        const auto h = 1.0 / (1.0 + r2 * g + g * g);
        keep1 = 2.0 * h - 2.0;
        cross = 2.0 * g * h;
        drive2 = 2.0 * g * g * h;
    }
};

// The same curve a block of the filter follows, worked out in double.
struct CurveInDouble
{
    StateSpaceCoefficients::Curve curve;

    // An opening curve has offset 0 and sign 1, so the power is taken of the envelope itself. A
    // closing one has offset 1 and sign -1, so it is taken of 1 - envelope and the cutoff falls as
    // the envelope rises. Either way an envelope in 0..1 keeps the base of the power from going
    // negative.
    double cutoffAt (double envelope) const
    {
        const auto x = (double)curve.offset + (double)curve.sign * envelope;
        const auto raw = (double)curve.start + std::pow (x, (double)TovrinFilter::curveExponent) * curve.span;
        // The limit comes after the curve, so a span that runs past the top flattens there instead
        // of being rescaled.
        return std::clamp (raw, 1.0, (double)curve.top);
    }

    // Modulation covers the distance left on its side: 1 - res upwards, res downwards. With res
    // 0.6 and resMod -0.5 at full envelope the amount is 0.6 - 0.5 * 0.6 = 0.3, which gives 0.1 +
    // 9.9 * 0.3 = 3.07.
    double resonanceAt (double envelope) const
    {
        const auto amount =
            curve.res + envelope * curve.resMod * (curve.resMod < 0 ? curve.res : 1.0 - curve.res);
        return 0.1 + 9.9 * std::clamp (amount, 0.0, 1.0);
    }
};

double relativeError (double value, double exact)
{
    // The floor keeps an exact value of zero from causing a division by zero.
    return std::abs (value - exact) / std::max (std::abs (exact), 1.0e-30);
}

// The TPT filter's step in double, as the framework computes it.
struct TptInDouble
{
    // The states start at rest and carry over from sample to sample, so one object serves one
    // channel and the samples must come in order.
    double s1 = 0.0, s2 = 0.0;

    double step (double x, double cutoff, double resonance, double sampleRate,
                 StateSpaceFilter::Output output)
    {
        const auto g = std::tan (pi * cutoff / sampleRate), r2 = 1.0 / resonance;
        const auto h = 1.0 / (1.0 + r2 * g + g * g);
        // The responses read s1 and s2 as the previous sample left them, so a state is replaced
        // only after the responses that need its old value are worked out. From rest, with x = 1,
        // g = 1 and r2 = 1, the three responses are 1/3 and both states end at 2/3.
        const auto highPass = h * (x - s1 * (g + r2) - s2);
        const auto bandPass = highPass * g + s1;
        s1 = highPass * g + bandPass;
        const auto lowPass = bandPass * g + s2;
        s2 = bandPass * g + lowPass;
        return output == StateSpaceFilter::Output::lowPass    ? lowPass
               : output == StateSpaceFilter::Output::bandPass ? bandPass
                                                              : highPass;
    }
};

// Fixes two channels and no multiply-adds, which leaves a signature that a plain function pointer
// can hold.
template <StateSpaceFilter::Output output, bool Guarded>
void runPlain (const StateSpaceFilter::Coefficients& steps, float* const* channels, int from, int to,
               float* s1, float* s2)
{
    StateSpaceFilter::run<output, Guarded, 2, false> (steps, channels, from, to, s1, s2);
}

#if TOVRIN_CAN_TARGET_AVX2_FMA
// The target attribute lets the compiler use AVX2 and FMA here without the whole build requiring
// them. On a processor that lacks them the call could stop at an illegal instruction, so
// ProcessorFeatures has to be asked first.
template <StateSpaceFilter::Output output, bool Guarded>
__attribute__ ((target ("avx2,fma"))) void runFused (const StateSpaceFilter::Coefficients& steps,
                                                     float* const* channels, int from, int to, float* s1,
                                                     float* s2)
{
    StateSpaceFilter::run<output, Guarded, 2, true> (steps, channels, from, to, s1, s2);
}
#endif

using RunFunction = bool (*) (const float*, int, int, const StateSpaceCoefficients::Curve&,
                              StateSpaceFilter::Coefficients&);

// The four-lane function is not asked for a result, so this wrapper reports true to match
// RunFunction, where false means that the form cannot run here.
bool runWithFloat4 (const float* envelope, int start, int length, const StateSpaceCoefficients::Curve& curve,
                    StateSpaceFilter::Coefficients& steps)
{
    StateSpaceCoefficients::computeRunWithFloat4 (envelope, start, length, curve, steps);
    return true;
}
} // namespace

// Every coefficient of the fast forms (the power, the tangent, one shared division) against the same curve
// in double, across the whole range of cutoffs and resonances, opening and closing, at the rates the
// state-space form is used at; with four lanes, and with eight and multiply-adds where the processor has
// them.
TEST (StateSpaceFilter, CoefficientsStayWithinTheirErrorBound)
{
    constexpr int length = StateSpaceCoefficients::maxRunLength;
    std::vector<float> envelope (length);
    // Dividing by length - 1 makes the envelope reach both 0 and 1 exactly, so the two ends of a
    // curve are covered.
    for (int i = 0; i < length; ++i)
        envelope[(size_t)i] = (float)i / (float)(length - 1);

    struct Form
    {
        const char* name;
        RunFunction run;
    };
    const Form forms[] = {{"four lanes", runWithFloat4},
                          {"eight lanes", StateSpaceCoefficients::computeRunWithFloat8}};

    double largest = 0.0;
    for (const auto& form : forms)
        for (const auto rate : {TovrinFilter::lowestStateSpaceRate, 48000.0, 96000.0, 192000.0, 384000.0})
            for (const auto& [cut, cutMod] : {std::pair{20.0f, 1.0f},
                                              {1000.0f, 1.0f},
                                              {1000.0f, -1.0f},
                                              {22000.0f, -1.0f},
                                              {5000.0f, 0.3f},
                                              {5000.0f, -0.7f}})
                for (const auto& [res, resMod] : {std::pair{0.0f, 1.0f}, {1.0f, -1.0f}, {0.6f, 0.0f}})
                {
                    const auto k = TovrinFilter::curveExponent;
                    const auto opening = cutMod >= 0.0f;
                    // Opening, the span is a share of the distance up to 22000; closing, it is a
                    // share of the distance down to 20.
                    const auto openSpan = opening ? std::pow (cutMod, k) * (22000.0f - cut) : 0.0f;
                    const auto closeSpan =
                        opening
                            ? 0.0
                            : -(1.0 - std::pow (1.0 - std::abs ((double)cutMod), (double)k)) * (cut - 20.0);
                    // A closing curve starts from its lowest cutoff and adds a positive span. Cut
                    // 1000 with cutMod -1 gives a closeSpan of -980, so start is 20 and span 980:
                    // envelope 0 yields 20 + 980 = 1000 and envelope 1 yields 20.
                    const StateSpaceCoefficients::Curve curve{opening ? cut : (float)(cut + closeSpan),
                                                              opening ? openSpan : (float)-closeSpan,
                                                              opening ? 1.0f : -1.0f,
                                                              opening ? 0.0f : 1.0f,
                                                              (float)std::min (22000.0, rate * 0.5 - 1.0),
                                                              res,
                                                              resMod,
                                                              rate,
                                                              StateSpaceFilter::Output::lowPass};
                    StateSpaceFilter::Coefficients steps;
                    steps.resize (length);
                    if (!form.run (envelope.data(), 0, length, curve, steps))
                        continue; // this processor has no eight-lane form

                    const CurveInDouble exactCurve{curve};
                    for (size_t i = 0; i < (size_t)length; ++i)
                    {
                        // The reference starts from the same Curve, with its values already
                        // rounded to float, so the error measured is that of the arithmetic done
                        // on them.
                        const Exact exact (exactCurve.cutoffAt (envelope[i]),
                                           exactCurve.resonanceAt (envelope[i]), rate);
                        for (const auto& [value, expected] : {std::pair{steps.keep1[i], exact.keep1},
                                                              {steps.cross[i], exact.cross},
                                                              {steps.drive2[i], exact.drive2}})
                        {
                            const auto error = relativeError (value, expected);
                            largest = std::max (largest, error);
                            // Rounding to float alone costs up to about 6e-8 of a value, so the
                            // bound leaves room for some thirty such roundings. The assertion ends
                            // the test at the first miss.
                            ASSERT_LT (error, 2.0e-6)
                                << form.name << " at " << rate << " Hz, cut " << cut << ", cutMod " << cutMod
                                << ", res " << res << ", resMod " << resMod << ", envelope " << envelope[i];
                        }
                    }
                }
    std::printf ("largest relative error of a coefficient: %.3g\n", largest);
}

// The state-space step on noise, with the cutoff sweeping the whole range and back several times a second
// and the resonance between 0.1 and 10, against the TPT filter in double: every response, with and without
// the guard, with and without multiply-adds (where the processor has them), at the lowest and highest rates.
TEST (StateSpaceFilter, StepsLikeTheTptFilterInDouble)
{
    using Output = StateSpaceFilter::Output;
    using Step = void (*) (const StateSpaceFilter::Coefficients&, float* const*, int, int, float*, float*);
    struct Form
    {
        const char* name;
        Output output;
        Step step;
    };
    // The template argument picks the step and the output column picks the reference, so the two
    // must agree in each row.
    std::vector<Form> forms{{"low-pass", Output::lowPass, runPlain<Output::lowPass, false>},
                            {"band-pass", Output::bandPass, runPlain<Output::bandPass, false>},
                            {"high-pass", Output::highPass, runPlain<Output::highPass, false>},
                            {"high-pass guarded", Output::highPass, runPlain<Output::highPass, true>}};
#if TOVRIN_CAN_TARGET_AVX2_FMA
    // The compile-time condition decides whether runFused exists, this one whether it may be
    // called.
    if (ProcessorFeatures::hasAvx2AndFma)
        forms.insert (forms.end(),
                      {{"low-pass fused", Output::lowPass, runFused<Output::lowPass, false>},
                       {"band-pass fused", Output::bandPass, runFused<Output::bandPass, false>},
                       {"high-pass fused guarded", Output::highPass, runFused<Output::highPass, true>}});
#endif

    // Half a second at 48000 Hz, or one and a half cycles of the 3 Hz sweep. The length is a
    // multiple of both 64 and 480, so the coefficient runs and the filter calls below both end
    // exactly at the last sample.
    constexpr int length = 24000;
    for (const auto& form : forms)
        for (const auto rate : {48000.0, 192000.0})
        {
            std::vector<float> cutoffs ((size_t)length), resonances ((size_t)length), left ((size_t)length),
                right ((size_t)length);
            // Seeded afresh for each form and rate, so they filter the same noise.
            std::minstd_rand random (7);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            for (size_t i = 0; i < (size_t)length; ++i)
            {
                // The sweep is a raised cosine between 0 and 1, and the power turns it into even
                // movement in octaves: at 0.5 the cutoff is 20 * sqrt (1100), about 663 Hz.
                const auto sweep = 0.5 - 0.5 * std::cos (2.0 * pi * 3.0 * (double)i / rate);
                cutoffs[i] = (float)(20.0 * std::pow (1100.0, sweep)); // 20 Hz .. 22 kHz
                resonances[i] =
                    (float)(0.1 + 9.9 * (0.5 + 0.5 * std::sin (2.0 * pi * 5.0 * (double)i / rate)));
                // The channels draw in turn and so differ; a step that mixed them up would miss
                // the reference.
                left[i] = noise (random);
                right[i] = noise (random);
            }

            StateSpaceFilter::Coefficients steps;
            steps.resize (length);
            for (int start = 0; start < length; start += 64)
                StateSpaceFilter::computeRun (cutoffs.data() + start, resonances.data() + start, start, 64,
                                              rate, form.output, steps);

            TptInDouble expectedLeft, expectedRight;
            std::vector<double> expected ((size_t)length * 2);
            // This has to come before the filter runs, because the filter overwrites left and
            // right in place. The two channels lie interleaved in expected.
            for (size_t i = 0; i < (size_t)length; ++i)
            {
                expected[2 * i] = expectedLeft.step (left[i], cutoffs[i], resonances[i], rate, form.output);
                expected[2 * i + 1] =
                    expectedRight.step (right[i], cutoffs[i], resonances[i], rate, form.output);
            }

            float s1[2] = {}, s2[2] = {};
            float* channels[] = {left.data(), right.data()};
            // Calls of 480 samples do not line up with the coefficient runs of 64 (480 = 7.5 *
            // 64), so some calls begin in the middle of a run.
            for (int start = 0; start < length; start += 480) // the state carried from call to call
                form.step (steps, channels, start, std::min (start + 480, length), s1, s2);

            double largest = 0.0;
            // The error is absolute here, unlike for the coefficients: an output passes close to
            // zero, where a relative error would say little.
            for (size_t i = 0; i < (size_t)length; ++i)
                largest = std::max ({largest, std::abs (left[i] - expected[2 * i]),
                                     std::abs (right[i] - expected[2 * i + 1])});
            EXPECT_LT (largest, 1.0e-5) << form.name << " at " << rate << " Hz";
            std::printf ("%s at %.0f Hz: largest error %.3g\n", form.name, rate, largest);
        }
}
