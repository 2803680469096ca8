#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>

// Draws a component and its children through OpenGL, when the user asked for it. Where this process cannot
// make a usable context, or the context does not come up soon after the window shows, the component is
// painted in software as before: never a black window.
class OpenGLRendering : private juce::OpenGLRenderer, private juce::Timer
{
public:
    explicit OpenGLRendering (juce::Component& componentToDraw);
    ~OpenGLRendering() override;

    // Attaches the context when a probe shows it can render; returns whether it did.
    bool attach();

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
    int waitedMs = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenGLRendering)
};
