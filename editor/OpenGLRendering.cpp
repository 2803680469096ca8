#include "editor/OpenGLRendering.h"

#include "editor/OpenGLProbe.h"

namespace
{
// Image cache for the components drawn through the context.
constexpr size_t imageCacheBytes = 64 * 1024 * 1024;

// A context that has not come up this long after the window showed is taken to be broken.
constexpr int startTimeoutMs = 3000;
constexpr int checkIntervalMs = 250;
} // namespace

OpenGLRendering::OpenGLRendering (juce::Component& componentToDraw) : component (componentToDraw) {}

OpenGLRendering::~OpenGLRendering()
{
    stopTimer();
    context.detach();
}

bool OpenGLRendering::attach()
{
    asked = true;
    if (!OpenGLProbe::shouldRender())
        return false;

    context.setRenderer (this);
    context.setComponentPaintingEnabled (true);
    context.setContinuousRepainting (false);
    context.attachTo (component);
    context.setImageCacheSize (imageCacheBytes);
    startTimer (checkIntervalMs);
    return true;
}

void OpenGLRendering::newOpenGLContextCreated()
{
    if (const auto* name = juce::gl::glGetString (juce::gl::GL_RENDERER))
        startedRendererName = juce::String (reinterpret_cast<const char*> (name));
    started = true;
}

juce::String OpenGLRendering::describe() const
{
    if (isAttached())
        return "Drawn with OpenGL\n" + (started ? startedRendererName : juce::String ("starting"));

    const auto& renderer = OpenGLProbe::displayRenderer();
    juce::String why;
    if (!asked)
        why = "OpenGL is off";
    else if (fellBack)
        why = "OpenGL did not start";
    else if (!renderer.canRender)
        why = "no OpenGL here";
    else
        why = juce::String (renderer.name).upToFirstOccurrenceOf (" (", false, false) + " runs on the CPU";
    return "Drawn in software\n" + why;
}

void OpenGLRendering::timerCallback()
{
    // The context starts once the window shows; the wait counts from then.
    if (started)
    {
        stopTimer();
        return;
    }

    if (!component.isShowing())
        return;

    waitedMs += checkIntervalMs;
    if (waitedMs >= startTimeoutMs)
        fallBackToSoftware();
}

void OpenGLRendering::fallBackToSoftware()
{
    fellBack = true;
    stopTimer();
    context.detach();
    component.repaint();
}
