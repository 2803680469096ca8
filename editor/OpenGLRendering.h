#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>

// Draws a component and its children through OpenGL, when the user asked for it and a graphics processor
// draws. Where this process cannot make a usable context, where the only OpenGL is a rasteriser running on
// the processor (far costlier than painting in software), or where the context does not come up soon after
// the window shows, the component is painted in software as before: never a black window.
class OpenGLRendering : private juce::OpenGLRenderer, private juce::Timer
{
public:
    explicit OpenGLRendering (juce::Component& componentToDraw);
    ~OpenGLRendering() override;

    // Attaches the context when a probe shows that a graphics processor can render; returns whether it did.
    bool attach();

    // What draws the component, in two short lines for the settings menu: how, and which renderer or why not.
    juce::String describe() const;

    // True while the component is drawn through the context.
    bool isAttached() const { return context.isAttached(); }
    // True once the context has been created on its render thread.
    bool hasStarted() const { return started.load(); }

private:
    void newOpenGLContextCreated() override;
    void renderOpenGL() override {}
    void openGLContextClosing() override {}
    void timerCallback() override;
    void fallBackToSoftware();

    juce::Component& component;
    juce::OpenGLContext context;
    std::atomic<bool> started{false};
    // Written on the context's thread before `started` is set, read after it is seen set.
    juce::String startedRendererName;
    bool asked = false, fellBack = false;
    int waitedMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLRendering)
};
