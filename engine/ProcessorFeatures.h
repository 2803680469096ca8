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
} // namespace ProcessorFeatures
