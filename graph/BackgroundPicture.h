#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <future>
#include <thread>

// A large embedded background picture. Decoding the full-size pictures is most of what opening the first
// window of a process costs, so each is decoded on a worker thread while the window builds and shows its
// controls; the window adds the picture when it arrives, a moment later. Decoded pictures stay in the
// framework's image cache, so a window opened soon after another gets them at once.
class BackgroundPicture
{
public:
    // `onDecoded` runs on the message thread when a picture decoded on the worker is ready to take. The
    // embedded data lives as long as the process.
    BackgroundPicture (const void* data, int size, std::function<void()> onDecoded);
    // Waits for the worker, if it is still decoding.
    ~BackgroundPicture();

    // The picture if it is decoded, otherwise an invalid image.
    juce::Image take();
    // The picture, decoded here and now if the worker has not finished (for painting off screen).
    juce::Image waitAndTake();

private:
    const void* data;
    int size;
    juce::Image cached;
    std::future<juce::Image> decoding;
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (BackgroundPicture)
};
