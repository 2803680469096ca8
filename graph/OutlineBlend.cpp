#include "graph/OutlineBlend.h"

#include <cstring>

// The vector path reads the outline's and the colours' pixels as bytes in blue, green, red, alpha order.
#if defined(__SSE2__) && JUCE_LITTLE_ENDIAN && !JUCE_ANDROID
#define TOVRIN_OUTLINE_BLEND_SSE2 1
#include <emmintrin.h>
#else
#define TOVRIN_OUTLINE_BLEND_SSE2 0
#endif

void OutlineBlend::blendPixel (juce::PixelRGB& target, juce::PixelRGB under, juce::PixelARGB over,
                               bool highlighted, juce::PixelARGB colour) noexcept
{
    const auto alpha = over.getAlpha();
    if (alpha == 0)
        return;
    if (highlighted)
    {
        colour.multiplyAlpha (alpha);
        under.blend (colour);
    }
    else
    {
        under.blend (over);
    }
    target = under;
}

#if TOVRIN_OUTLINE_BLEND_SSE2
namespace
{
constexpr int lanes = 4;

juce::uint32 bytesOf (juce::PixelRGB pixel)
{
    return (juce::uint32)pixel.getBlue() | ((juce::uint32)pixel.getGreen() << 8) |
           ((juce::uint32)pixel.getRed() << 16);
}

// Each pixel's alpha in all four of its 16-bit channels.
__m128i spreadAlpha (__m128i channels)
{
    return _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (channels, 0xff), 0xff);
}

// Two pixels, each channel in 16 bits: multiplyAlpha's (colour * (coverage + 1)) >> 8 where highlighted,
// then PixelRGB::blend's source + ((under * (256 - source alpha)) >> 8). The sum can pass 255, as there;
// packing the result into bytes saturates it, as the framework clamps it.
__m128i blendTwo (__m128i over, __m128i colour, __m128i under, __m128i highlighted)
{
    const auto coverage = spreadAlpha (over);
    const auto scaled =
        _mm_srli_epi16 (_mm_mullo_epi16 (colour, _mm_add_epi16 (coverage, _mm_set1_epi16 (1))), 8);
    const auto source =
        _mm_or_si128 (_mm_and_si128 (highlighted, scaled), _mm_andnot_si128 (highlighted, over));
    const auto inverse = _mm_sub_epi16 (_mm_set1_epi16 (256), spreadAlpha (source));
    return _mm_add_epi16 (source, _mm_srli_epi16 (_mm_mullo_epi16 (under, inverse), 8));
}
} // namespace
#endif

void OutlineBlend::blendRow (juce::PixelRGB* target, const juce::PixelRGB* under, const juce::PixelARGB* over,
                             const juce::uint8* highlighted, const juce::PixelARGB* colours,
                             int width) noexcept
{
    int i = 0;
#if TOVRIN_OUTLINE_BLEND_SSE2
    static_assert (sizeof (juce::PixelARGB) == 4 && sizeof (juce::PixelRGB) == 3);
    const auto zero = _mm_setzero_si128();
    const auto alphaBytes = _mm_set1_epi32 ((int)0xff000000u);
    for (; i + lanes <= width; i += lanes)
    {
        const auto outline = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (over + i));
        const auto clear = _mm_movemask_epi8 (_mm_cmpeq_epi32 (_mm_and_si128 (outline, alphaBytes), zero));
        if (clear == 0xffff)
            continue;

        const auto below = _mm_setr_epi32 ((int)bytesOf (under[i]), (int)bytesOf (under[i + 1]),
                                           (int)bytesOf (under[i + 2]), (int)bytesOf (under[i + 3]));
        const auto colour = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (colours + i));
        juce::uint32 flags;
        std::memcpy (&flags, highlighted + i, sizeof (flags));
        auto flag = _mm_cvtsi32_si128 ((int)flags);
        flag = _mm_unpacklo_epi8 (flag, flag);
        flag = _mm_unpacklo_epi16 (flag, flag);

        const auto low = blendTwo (_mm_unpacklo_epi8 (outline, zero), _mm_unpacklo_epi8 (colour, zero),
                                   _mm_unpacklo_epi8 (below, zero), _mm_unpacklo_epi8 (flag, flag));
        const auto high = blendTwo (_mm_unpackhi_epi8 (outline, zero), _mm_unpackhi_epi8 (colour, zero),
                                    _mm_unpackhi_epi8 (below, zero), _mm_unpackhi_epi8 (flag, flag));
        alignas (16) juce::uint32 blended[lanes];
        _mm_store_si128 (reinterpret_cast<__m128i*> (blended), _mm_packus_epi16 (low, high));
        for (int lane = 0; lane < lanes; ++lane)
            if ((clear & (1 << (4 * lane))) == 0)
                target[i + lane].setARGB (0xff, (juce::uint8) (blended[lane] >> 16),
                                          (juce::uint8) (blended[lane] >> 8), (juce::uint8)blended[lane]);
    }
#endif
    for (; i < width; ++i)
        blendPixel (target[i], under[i], over[i], highlighted[i] != 0, colours[i]);
}
