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

    // The picture is handed over before the window hears of it: a window that takes it when told must
    // find it there, however late the worker gets to run again after posting the message.
    std::promise<juce::Image> decoded;
    decoding = decoded.get_future();
    worker = std::thread (
        [embedded = data, embeddedSize = size, decoded = std::move (decoded),
         onDecoded = std::move (onDecoded)]() mutable
        {
            decoded.set_value (juce::ImageFileFormat::loadFrom (embedded, (size_t)embeddedSize));
            juce::MessageManager::callAsync (std::move (onDecoded));
        });
}

BackgroundPicture::~BackgroundPicture()
{
    if (worker.joinable())
        worker.join();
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
