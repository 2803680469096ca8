#pragma once

// Whether this processor has 256-bit vectors (AVX2) and fused multiply-adds (FMA), which the engine's
// fastest paths are compiled for besides the ones that run everywhere. Decided once, when the plug-in is
// loaded: a check per block would cost more than it decides.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TOVRIN_CAN_TARGET_AVX2_FMA 1
#else
#define TOVRIN_CAN_TARGET_AVX2_FMA 0
#endif

namespace ProcessorFeatures
{
inline bool detectAvx2AndFma() noexcept
{
#if TOVRIN_CAN_TARGET_AVX2_FMA
    // Called from static initialisation, which may run before the compiler's own detection has.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

inline const bool hasAvx2AndFma = detectAvx2AndFma();

#if TOVRIN_CAN_TARGET_AVX2_FMA
template <typename Pass, typename... Arguments>
__attribute__ ((target ("avx2"))) void runWithWideVectors (Arguments... arguments) noexcept
{
    Pass::run (arguments...);
}
#endif

// Pass::run (arguments...), compiled twice: for processors with 256-bit vectors and for all others. For
// passes written as plain loops with no chain from one element to the next (Pass::run always inlined), which
// the compiler then vectorises eight floats wide where it can and four wide elsewhere. Without fused
// multiply-adds each lane rounds as the scalar expression does, so both give the same bits.
template <typename Pass, typename... Arguments>
void runWidest (Arguments... arguments) noexcept
{
#if TOVRIN_CAN_TARGET_AVX2_FMA
    if (hasAvx2AndFma)
    {
        runWithWideVectors<Pass> (arguments...);
        return;
    }
#endif
    Pass::run (arguments...);
}
} // namespace ProcessorFeatures
