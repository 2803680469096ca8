#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Four floats in one vector register, through the compiler's vector extension: arithmetic, comparisons
// and `c ? a : b` work lane by lane, and each lane computes exactly what the same scalar expression
// computes. Code written for a sample type T then serves both float and Float4.
using Float4 = float __attribute__ ((vector_size (16)));
using Mask4 = std::int32_t __attribute__ ((vector_size (16)));
constexpr int float4Lanes = (int)(sizeof (Float4) / sizeof (float));

// Eight floats, for code compiled for processors with 256-bit vectors (see TovrinFilter).
using Float8 = float __attribute__ ((vector_size (32)));

template <typename T>
T loadSamples (const float* source) noexcept
{
    T value;
    std::memcpy (&value, source, sizeof (T));
    return value;
}

template <typename T>
void storeSamples (float* destination, T value) noexcept
{
    std::memcpy (destination, &value, sizeof (T));
}

inline float magnitude (float value) noexcept
{
    return std::abs (value);
}

// What std::abs does to each lane: the sign bit cleared, not-a-number included.
inline Float4 magnitude (Float4 value) noexcept
{
    return (Float4)((Mask4)value & 0x7fffffff);
}

// True when every lane of a comparison's result is true.
inline bool allOf (Mask4 comparison) noexcept
{
    return (comparison[0] & comparison[1] & comparison[2] & comparison[3]) != 0;
}
