/*
 * Decodes the embedded background picture away from the message thread and shares it through the
 * image cache. The constructor looks in the cache first and starts a decode only on a miss. Later,
 * take() moves a finished result from the future into `cached`, and waitAndTake() does the same
 * after blocking.
 */
#include "editor/BackgroundPicture.h"

#include "BinaryData.h"

namespace
{
// The picture's key in the image cache: the address of its embedded data, unique in the process.
juce::int64 cacheKey()
{
    return (juce::int64) (juce::pointer_sized_int)BinaryData::iOS_Graph_Background_Alt_png;
}

juce::Image decode()
{
    return juce::ImageFileFormat::loadFrom (BinaryData::iOS_Graph_Background_Alt_png,
                                            (size_t)BinaryData::iOS_Graph_Background_Alt_pngSize);
}
} // namespace

BackgroundPicture::BackgroundPicture (std::function<void()> onDecoded)
    : cached (juce::ImageCache::getFromHashCode (cacheKey()))
{
    if (cached.isValid())
        return;

    decoding = std::async (std::launch::async,
                           [onDecoded = std::move (onDecoded)]
                           {
                               auto image = decode();
                               juce::MessageManager::callAsync (onDecoded);
                               return image;
                           });
}

BackgroundPicture::~BackgroundPicture()
{
    if (decoding.valid())
        decoding.wait();
}

juce::Image BackgroundPicture::take()
{
    // A zero wait only polls, so this never holds up the caller. get() empties the future, so
    // later calls skip the block and return `cached`.
    if (decoding.valid() && decoding.wait_for (std::chrono::seconds (0)) == std::future_status::ready)
    {
        cached = decoding.get();
        juce::ImageCache::addImageToCache (cached, cacheKey());
    }
    return cached;
}

juce::Image BackgroundPicture::waitAndTake()
{
    if (decoding.valid())
        decoding.wait();
    return take();
}
