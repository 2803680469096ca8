#pragma once

#include "engine/AudioStretch.h"
#include "engine/ProcessorFeatures.h"
#include "engine/StateSpaceFilter.h"
#include "engine/TovrinFilter.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace Rendering
{
// The stretch through the filter, in place, sample by sample with the denormal guard, with
// besideEachSample (i) called for every sample i: work that runs alongside the filter's chain from one
// sample to the next. The state is held in locals: kept in registers, it is not reloaded after every store
// to the audio, which would lengthen that chain.
template <int NumChannels, typename Work>
void filterGuarded (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                    const TovrinFilter& filter, Work&& besideEachSample)
{
    const auto* g = filter.gains();
    const auto* h = filter.feedbackFactors();
    const auto* gPlusR2 = filter.dampedGains();
    const auto response = filter.getResponse();
    auto state = run;

    for (int i = stretch.start; i < stretch.start + stretch.length; ++i)
    {
        besideEachSample (i);
        for (int channel = 0; channel < NumChannels; ++channel)
            stretch.channels[channel][i] =
                TovrinFilter::processSample (stretch.channels[channel][i], state.z1[channel],
                                             state.z2[channel], g[i], h[i], gPlusR2[i], response);
    }

    for (int channel = 0; channel < NumChannels; ++channel)
        state.lastFiltered[channel] = stretch.channels[channel][stretch.start + stretch.length - 1];
    run = state;
}

// Both channels through the filter side by side in the lanes of one vector, without the guard; false when
// the guard would have changed a state the stretch used, so that the result differs from the guarded one.
template <TovrinFilter::Response type, typename Work>
bool filterStereoUnguarded (const Stretch<2>& stretch, AudioRun<2>& run, const TovrinFilter& filter,
                            Work&& besideEachSample)
{
    const auto* g = filter.gains();
    const auto* h = filter.feedbackFactors();
    const auto* gPlusR2 = filter.dampedGains();
    auto* left = stretch.channels[0];
    auto* right = stretch.channels[1];
    Float4 z1{run.z1[0], run.z1[1], 0.0f, 0.0f}, z2{run.z2[0], run.z2[1], 0.0f, 0.0f}, filtered{};
    // The states as they come in may be held before the guard, as processSample leaves them.
    auto leftByGuard = TovrinFilter::isLeftByGuard (z1) & TovrinFilter::isLeftByGuard (z2);

    for (int i = stretch.start; i < stretch.start + stretch.length; ++i)
    {
        besideEachSample (i);
        filtered = TovrinFilter::processSampleUnguarded<type> (Float4{left[i], right[i], 0.0f, 0.0f}, z1, z2,
                                                               Float4{} + g[i], Float4{} + h[i],
                                                               Float4{} + gPlusR2[i]);
        leftByGuard &= TovrinFilter::isLeftByGuard (z1) & TovrinFilter::isLeftByGuard (z2);
        left[i] = filtered[0];
        right[i] = filtered[1];
    }

    if (!allOf (leftByGuard))
        return false;

    for (int channel = 0; channel < 2; ++channel)
    {
        run.z1[channel] = z1[channel];
        run.z2[channel] = z2[channel];
        if (stretch.length > 0)
            run.lastFiltered[channel] = filtered[channel];
    }
    return true;
}

// The stretch through the filter in state-space form, with besideEachSample (i) called for every sample i.
// In the rare stretch that leaves a state not finite (a broken input sample), it is filtered again from
// its dry copy with the guard on every sample, which clears such a state on the sample it appears, as the
// TPT filter does.
template <StateSpaceFilter::Output output, int NumChannels, bool Fused, typename Work>
inline __attribute__ ((always_inline)) void
filterStretchInStateSpace (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                           const StateSpaceFilter::Coefficients& coefficients, Work& besideEachSample)
{
    auto* const* channels = stretch.channels;
    const auto from = stretch.start, to = stretch.start + stretch.length;
    const auto before = run;

    // Work that carries its own state runs on a copy the loop can keep in registers: the samples it stores
    // might otherwise be taken to change it.
    if constexpr (std::is_copy_assignable_v<Work>)
    {
        auto beside = besideEachSample;
        StateSpaceFilter::run<output, false, NumChannels, Fused> (coefficients, channels, from, to, run.z1,
                                                                  run.z2, beside);
        besideEachSample = beside;
    }
    else
    {
        StateSpaceFilter::run<output, false, NumChannels, Fused> (coefficients, channels, from, to, run.z1,
                                                                  run.z2, besideEachSample);
    }

    bool finite = true;
    for (int channel = 0; channel < NumChannels; ++channel)
        finite = finite && std::isfinite (run.z1[channel]) && std::isfinite (run.z2[channel]);

    if (!finite)
    {
        run = before;
        for (int channel = 0; channel < NumChannels; ++channel)
            std::copy_n (stretch.dry[channel] + stretch.offset, stretch.length, channels[channel] + from);
        StateSpaceFilter::run<output, true, NumChannels, Fused> (coefficients, channels, from, to, run.z1,
                                                                 run.z2);
    }

    for (int channel = 0; channel < NumChannels; ++channel)
    {
        run.z1[channel] = StateSpaceFilter::guarded (run.z1[channel]);
        run.z2[channel] = StateSpaceFilter::guarded (run.z2[channel]);
        if (stretch.length > 0)
            run.lastFiltered[channel] = channels[channel][to - 1];
    }
}

template <StateSpaceFilter::Output output, int NumChannels, typename Work>
void filterStretchInStateSpacePlain (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                                     const StateSpaceFilter::Coefficients& coefficients,
                                     Work& besideEachSample)
{
    filterStretchInStateSpace<output, NumChannels, false> (stretch, run, coefficients, besideEachSample);
}

#if TOVRIN_CAN_TARGET_AVX2_FMA
template <StateSpaceFilter::Output output, int NumChannels, typename Work>
__attribute__ ((target ("avx2,fma"))) void
filterStretchInStateSpaceFused (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                                const StateSpaceFilter::Coefficients& coefficients, Work& besideEachSample)
{
    filterStretchInStateSpace<output, NumChannels, true> (stretch, run, coefficients, besideEachSample);
}
#endif

template <StateSpaceFilter::Output output, int NumChannels, typename Work>
void filterStretchInStateSpace (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                                const StateSpaceFilter::Coefficients& coefficients, Work& besideEachSample)
{
#if TOVRIN_CAN_TARGET_AVX2_FMA
    if (ProcessorFeatures::hasAvx2AndFma)
        return filterStretchInStateSpaceFused<output> (stretch, run, coefficients, besideEachSample);
#endif
    filterStretchInStateSpacePlain<output> (stretch, run, coefficients, besideEachSample);
}

template <int NumChannels, typename Work>
void filterStretchInStateSpace (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                                const TovrinFilter& filter, Work& besideEachSample)
{
    static_assert (NumChannels == 1 || NumChannels == 2);
    using Output = StateSpaceFilter::Output;
    const auto& coefficients = filter.stateSpaceCoefficients();
    switch (filter.getResponse())
    {
    case TovrinFilter::Response::lowPass:
        return filterStretchInStateSpace<Output::lowPass> (stretch, run, coefficients, besideEachSample);
    case TovrinFilter::Response::bandPass:
        return filterStretchInStateSpace<Output::bandPass> (stretch, run, coefficients, besideEachSample);
    case TovrinFilter::Response::highPass:
        break;
    }
    filterStretchInStateSpace<Output::highPass> (stretch, run, coefficients, besideEachSample);
}

// The stretch through the filter, in place, with besideEachSample (i) called for every sample i beside the
// filter's chain. Above the state-space form's lowest rate, see filterStretchInStateSpace. Otherwise a
// stereo stretch is filtered in the lanes of one vector without the guard's test on that chain; in the
// rare stretch where the guard would have acted (the state decaying to silence), it is filtered again from
// its dry copy, sample by sample with the guard.
template <int NumChannels, typename Work>
void filterStretch (const Stretch<NumChannels>& stretch, AudioRun<NumChannels>& run,
                    const TovrinFilter& filter, Work&& besideEachSample)
{
    if (filter.usesStateSpace())
        filterStretchInStateSpace (stretch, run, filter, besideEachSample);
    else if constexpr (NumChannels == 2)
    {
        using Response = TovrinFilter::Response;
        const auto before = run;
        const auto filtered = [&]
        {
            switch (filter.getResponse())
            {
            case Response::lowPass:
                return filterStereoUnguarded<Response::lowPass> (stretch, run, filter, besideEachSample);
            case Response::bandPass:
                return filterStereoUnguarded<Response::bandPass> (stretch, run, filter, besideEachSample);
            case Response::highPass:
                break;
            }
            return filterStereoUnguarded<Response::highPass> (stretch, run, filter, besideEachSample);
        }();
        if (filtered)
            return;

        run = before;
        for (int channel = 0; channel < NumChannels; ++channel)
            std::copy_n (stretch.dry[channel] + stretch.offset, stretch.length,
                         stretch.channels[channel] + stretch.start);
        filterGuarded (stretch, run, filter, [] (int) {});
    }
    else
    {
        filterGuarded (stretch, run, filter, besideEachSample);
    }
}
} // namespace Rendering
