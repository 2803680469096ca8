#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Four floats in one vector register, through the compiler's vector extension: arithmetic, comparisons
// and `c ? a : b` work lane by lane, and each lane computes exactly what the same scalar expression
// computes. Code written for a sample type T then serves both float and Float4.
using Float4 = float __attribute__ ((vector_size (16)));
using Mask4 = std::int32_t __attribute__ ((vector_size (16)));
constexpr int float4Lanes = (int)(sizeof (Float4) / sizeof (float));

// Eight floats, for code compiled for processors with 256-bit vectors (see TovrinFilter).
using Float8 = float __attribute__ ((vector_size (32)));

// Always inlined, like every helper here that takes a vector, so that a caller compiled for wider vectors
// gets them at its width.
template <typename T>
inline __attribute__ ((always_inline)) T loadSamples (const float* source) noexcept
{
    T value;
    std::memcpy (&value, source, sizeof (T));
    return value;
}

template <typename T>
inline __attribute__ ((always_inline)) void storeSamples (float* destination, T value) noexcept
{
    std::memcpy (destination, &value, sizeof (T));
}

inline float magnitude (float value) noexcept
{
    return std::abs (value);
}

// What std::abs does to each lane of a vector of any width: the sign bit cleared, not-a-number included.
template <typename V, typename Integers = decltype (V{} < V{}),
          std::enable_if_t<!std::is_arithmetic_v<V> && sizeof (Integers) == sizeof (V), int> = 0>
inline __attribute__ ((always_inline)) V magnitude (V value) noexcept
{
    return (V)((Integers)value & 0x7fffffff);
}

// The largest of a vector's lanes, halving the vector until one lane is left: a few steps, not a chain of
// one step per lane.
inline __attribute__ ((always_inline)) float largestLane (Float4 value) noexcept
{
    const Float4 swapped = __builtin_shufflevector (value, value, 2, 3, 0, 1);
    const auto pairs = value > swapped ? value : swapped;
    const Float4 other = __builtin_shufflevector (pairs, pairs, 1, 0, 3, 2);
    return pairs[0] > other[0] ? pairs[0] : other[0];
}

template <typename V, std::enable_if_t<(sizeof (V) == 2 * sizeof (Float4)), int> = 0>
inline __attribute__ ((always_inline)) float largestLane (V value) noexcept
{
    Float4 low, high;
    std::memcpy (&low, &value, sizeof (low));
    std::memcpy (&high, reinterpret_cast<const char*> (&value) + sizeof (low), sizeof (high));
    return largestLane (low > high ? low : high);
}

// True when every lane of a comparison's result is true.
inline bool allOf (Mask4 comparison) noexcept
{
    return (comparison[0] & comparison[1] & comparison[2] & comparison[3]) != 0;
}
