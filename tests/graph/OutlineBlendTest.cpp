#include "graph/OutlineBlend.h"

#include <gtest/gtest.h>

#include <vector>

// A row of the outline laid over the layer must give, pixel for pixel, what the framework's own pixel
// operations give: PixelARGB::multiplyAlpha for the playhead colours, PixelRGB::blend for the outline over
// the layer. Clear outline pixels must leave the target alone, whatever it holds.

namespace
{
juce::PixelARGB premultiplied (juce::Random& random, int alpha)
{
    return juce::Colour ((juce::uint8)random.nextInt (256), (juce::uint8)random.nextInt (256),
                         (juce::uint8)random.nextInt (256), (juce::uint8)alpha)
        .getPixelARGB();
}

juce::PixelRGB anyRgb (juce::Random& random)
{
    juce::PixelRGB pixel;
    pixel.setARGB (0xff, (juce::uint8)random.nextInt (256), (juce::uint8)random.nextInt (256),
                   (juce::uint8)random.nextInt (256));
    return pixel;
}

bool sameRgb (juce::PixelRGB a, juce::PixelRGB b)
{
    return a.getRed() == b.getRed() && a.getGreen() == b.getGreen() && a.getBlue() == b.getBlue();
}
} // namespace

TEST (OutlineBlendTest, RowMatchesTheFrameworksPixelOperationsForEveryCoverage)
{
    juce::Random random (29);
    // Widths that end on a whole group of pixels and between groups; every coverage from clear to opaque,
    // with and without the playhead colours, in runs that mix clear and covered pixels.
    for (const int width : {1, 3, 4, 7, 16, 37})
    {
        for (int round = 0; round < 64; ++round)
        {
            std::vector<juce::PixelRGB> target ((size_t)width), under ((size_t)width),
                expected ((size_t)width);
            std::vector<juce::PixelARGB> over ((size_t)width), colours ((size_t)width);
            std::vector<juce::uint8> highlighted ((size_t)width);
            for (size_t i = 0; i < (size_t)width; ++i)
            {
                const auto coverage = random.nextInt (4) == 0 ? 0 : (round * 4 + (int)i) % 256;
                over[i] = premultiplied (random, coverage);
                // Playhead colours as the gradient gives them, some of them translucent.
                colours[i] = premultiplied (random, random.nextBool() ? 255 : random.nextInt (256));
                highlighted[i] = random.nextBool() ? 0xff : 0;
                under[i] = anyRgb (random);
                target[i] = anyRgb (random);

                expected[i] = target[i];
                if (over[i].getAlpha() == 0)
                    continue;
                auto blended = under[i];
                if (highlighted[i] != 0)
                {
                    auto coloured = colours[i];
                    coloured.multiplyAlpha (over[i].getAlpha());
                    blended.blend (coloured);
                }
                else
                {
                    blended.blend (over[i]);
                }
                expected[i] = blended;
            }

            OutlineBlend::blendRow (target.data(), under.data(), over.data(), highlighted.data(),
                                    colours.data(), width);
            for (size_t i = 0; i < (size_t)width; ++i)
                ASSERT_TRUE (sameRgb (target[i], expected[i]))
                    << "width " << width << ", pixel " << i << ", coverage " << (int)over[i].getAlpha()
                    << (highlighted[i] != 0 ? ", in the playhead colours" : "");
        }
    }
}

TEST (OutlineBlendTest, SaturatedSumsClampAsTheFrameworkDoes)
{
    // An outline pixel brighter than its coverage (not premultiplied, as a stroke never draws but a
    // picture may hold) over a white layer: every channel passes 255 before the clamp.
    std::vector<juce::PixelRGB> target (5), under (5);
    std::vector<juce::PixelARGB> over (5, juce::PixelARGB (16, 255, 255, 255)), colours (5);
    std::vector<juce::uint8> highlighted (5, 0);
    for (auto& pixel : under)
        pixel.setARGB (0xff, 255, 255, 255);
    OutlineBlend::blendRow (target.data(), under.data(), over.data(), highlighted.data(), colours.data(), 5);
    for (const auto& pixel : target)
    {
        auto expected = under.front();
        expected.blend (over.front());
        EXPECT_TRUE (sameRgb (pixel, expected));
        EXPECT_EQ (pixel.getRed(), 255);
    }
}
