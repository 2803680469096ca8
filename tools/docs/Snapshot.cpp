#include "Snapshot.h"

#include <dlfcn.h>
#include <stdexcept>

namespace juce
{
// The framework's own single-message dispatcher; MessageManager's runDispatchLoopUntil is compiled out
// unless modal loops are enabled, which the plug-in does not need.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace docs
{
juce::Image snapshot (juce::Component& root, juce::Rectangle<int> area)
{
    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::translation ((float)-area.getX(), (float)-area.getY()));
    root.paintEntireComponent (g, true);
    return image;
}

void writePng (const juce::Image& image, const juce::File& target)
{
    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (!stream.openedOk() || !juce::PNGImageFormat().writeImageToStream (image, stream))
            throw std::runtime_error ("cannot write " + target.getFullPathName().toStdString());
        stream.flush();
        if (stream.getStatus().failed())
            throw std::runtime_error ("cannot write " + target.getFullPathName().toStdString());
    }
    if (!temporary.overwriteTargetFileWithTemporary())
        throw std::runtime_error ("cannot replace " + target.getFullPathName().toStdString());
}

namespace
{
juce::Component* findIn (juce::Component& root, const juce::String& text)
{
    const auto* button = dynamic_cast<juce::Button*> (&root);
    if (root.getTitle() == text || root.getName() == text ||
        (button != nullptr && button->getButtonText() == text))
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findIn (*child, text))
            return found;
    return nullptr;
}
} // namespace

juce::Component& find (juce::Component& root, const juce::String& text)
{
    if (auto* found = findIn (root, text))
        return *found;
    throw std::runtime_error ("the window has no control called \"" + text.toStdString() + "\"");
}

juce::Rectangle<int> areaIn (juce::Component& root, juce::Component& component)
{
    return root.getLocalArea (&component, component.getLocalBounds());
}

juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, juce::Point<float> downAt)
{
    const auto now = juce::Time::getCurrentTime();
    return {juce::Desktop::getInstance().getMainMouseSource(),
            position,
            juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
            juce::MouseInputSource::defaultPressure,
            juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation,
            juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY,
            &component,
            &component,
            now,
            downAt,
            now,
            1,
            position != downAt};
}

void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (library, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}

void dispatchOneMessage()
{
    if (!juce::dispatchNextMessageOnSystemQueue (true))
        juce::Thread::sleep (1);
}

void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        dispatchOneMessage();
}
} // namespace docs
