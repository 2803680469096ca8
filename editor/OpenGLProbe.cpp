/*
 * Finds out whether OpenGL can be used before the editor relies on it. On Linux and BSD it opens
 * its own display connection, makes a tiny off-screen GLX context current and asks for the
 * renderer's name, then undoes each step in reverse. Other platforms answer true without a test.
 */
#include "editor/OpenGLProbe.h"

#include <juce_core/system/juce_TargetPlatform.h>

#if JUCE_LINUX || JUCE_BSD
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#endif

namespace OpenGLProbe
{
#if JUCE_LINUX || JUCE_BSD
namespace
{
// The windowing library is loaded at run time, as the framework does, so that the plug-in does not link it.
struct XLibrary
{
    // If the library is missing, the function pointers keep their null defaults and isComplete()
    // answers false. The struct owns the handle, so pass it by reference: a copy's destructor
    // would close the library too.
    XLibrary() : handle (dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
    {
        if (handle == nullptr)
            return;

        openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (handle, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (handle, "XCloseDisplay"));
        defaultScreen = reinterpret_cast<decltype (defaultScreen)> (dlsym (handle, "XDefaultScreen"));
        free = reinterpret_cast<decltype (free)> (dlsym (handle, "XFree"));
    }

    ~XLibrary()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    bool isComplete() const
    {
        return openDisplay != nullptr && closeDisplay != nullptr && defaultScreen != nullptr &&
               free != nullptr;
    }

    void* handle = nullptr;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    int (*defaultScreen) (Display*) = nullptr;
    int (*free) (void*) = nullptr;
};

// Makes a small off-screen context of the kind the editor's context asks for, draws nothing, and asks the
// driver who it is: a context that cannot become current or name its renderer would leave the window black.
bool probeDisplay (const XLibrary& x, Display* display)
{
    int errorBase = 0, eventBase = 0;
    // The two base values are required outputs; only the return value matters here.
    if (!glXQueryExtension (display, &errorBase, &eventBase))
        return false;

    // Pairs of name and value, ended by None. The colour sizes are minimums, so deeper formats
    // match too.
    const int attributes[] = {GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_DRAWABLE_TYPE,
                              GLX_PBUFFER_BIT,
                              GLX_DOUBLEBUFFER,
                              True,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_ALPHA_SIZE,
                              8,
                              None};
    int numConfigs = 0;
    // The matches come back sorted with the best first, which is why configs[0] is used below.
    auto* configs = glXChooseFBConfig (display, x.defaultScreen (display), attributes, &numConfigs);
    if (configs == nullptr)
        return false;

    bool rendered = false;
    if (numConfigs > 0)
    {
        const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
        const auto pbuffer = glXCreatePbuffer (display, configs[0], pbufferAttributes);
        if (auto context = glXCreateNewContext (display, configs[0], GLX_RGBA_TYPE, nullptr, True))
        {
            if (pbuffer != 0 && glXMakeContextCurrent (display, pbuffer, pbuffer, context))
            {
                // glGetString() answers null without a working current context, so a name shows
                // that the driver responds.
                rendered = glGetString (GL_RENDERER) != nullptr;
                // The context is released first, because GLX puts off destroying one that is still
                // current.
                glXMakeContextCurrent (display, None, None, nullptr);
            }
            glXDestroyContext (display, context);
        }
        // This stands outside the context's block because the pbuffer may exist even when no
        // context could be made.
        if (pbuffer != 0)
            glXDestroyPbuffer (display, pbuffer);
    }

    x.free (configs);
    return rendered;
}

bool probe()
{
    const XLibrary x;
    if (!x.isComplete())
        return false;

    // Null selects the display named by the DISPLAY environment variable.
    auto* display = x.openDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto result = probeDisplay (x, display);
    // The display must be closed while x still holds the library; x unloads it on return.
    x.closeDisplay (display);
    return result;
}
} // namespace

bool canRender()
{
    // The static is initialised once, even with several threads calling, so a failed probe also
    // stands until the process ends.
    static const bool result = probe();
    return result;
}
#else
bool canRender()
{
    return true;
}
#endif
} // namespace OpenGLProbe
