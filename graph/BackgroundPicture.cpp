#include "graph/BackgroundPicture.h"

namespace
{
// A picture's key in the image cache: the address of its embedded data, unique in the process.
juce::int64 cacheKey (const void* data)
{
    return (juce::int64) (juce::pointer_sized_int)data;
}
} // namespace

BackgroundPicture::BackgroundPicture (const void* embeddedData, int embeddedSize,
                                      std::function<void()> onDecoded)
    : data (embeddedData), size (embeddedSize), cached (juce::ImageCache::getFromHashCode (cacheKey (data)))
{
    if (cached.isValid())
        return;

    decoding = std::async (std::launch::async,
                           [this, onDecoded = std::move (onDecoded)]
                           {
                               auto image = juce::ImageFileFormat::loadFrom (data, (size_t)size);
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
    if (decoding.valid() && decoding.wait_for (std::chrono::seconds (0)) == std::future_status::ready)
    {
        cached = decoding.get();
        juce::ImageCache::addImageToCache (cached, cacheKey (data));
    }
    return cached;
}

juce::Image BackgroundPicture::waitAndTake()
{
    if (decoding.valid())
        decoding.wait();
    return take();
}
