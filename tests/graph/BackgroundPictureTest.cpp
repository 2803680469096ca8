#include "graph/BackgroundPicture.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A window adds its background picture when the worker tells it the picture is decoded; the picture must
// then be there to take, or the window would never show it.
TEST (BackgroundPicture, EveryPictureIsThereToTakeWhenItsWindowIsTold)
{
    juce::Image small (juce::Image::RGB, 8, 8, true);
    juce::MemoryOutputStream png;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (small, png));

    // Copies at their own addresses, so that none comes from the image cache; many at once, so that the
    // workers race the message thread.
    constexpr int count = 64;
    const std::vector<juce::MemoryBlock> copies (count, png.getMemoryBlock());
    std::vector<std::unique_ptr<BackgroundPicture>> pictures (count);
    int told = 0, thereWhenTold = 0;
    for (int i = 0; i < count; ++i)
        pictures[(size_t)i] = std::make_unique<BackgroundPicture> (
            copies[(size_t)i].getData(), (int)copies[(size_t)i].getSize(),
            [&, i]
            {
                ++told;
                thereWhenTold += pictures[(size_t)i]->take().isValid() ? 1 : 0;
            });

    testing_support::runMessageLoopUntil ([&] { return told == count; }, 20000);
    EXPECT_EQ (told, count);
    EXPECT_EQ (thereWhenTold, count);
    for (const auto& picture : pictures)
        EXPECT_EQ (picture->take().getWidth(), 8);
}
