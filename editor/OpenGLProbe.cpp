#include "editor/OpenGLProbe.h"

#include <juce_core/system/juce_TargetPlatform.h>

#include <algorithm>
#include <array>
#include <cctype>

#if JUCE_LINUX || JUCE_BSD
#include <GL/gl.h>
#include <GL/glx.h>
#include <dlfcn.h>
#endif

namespace OpenGLProbe
{
namespace
{
bool containsIgnoringCase (std::string_view text, std::string_view part)
{
    const auto lower = [] (char c) { return (char)std::tolower ((unsigned char)c); };
    return std::search (text.begin(), text.end(), part.begin(), part.end(),
                        [&lower] (char a, char b) { return lower (a) == lower (b); }) != text.end();
}
} // namespace

bool isSoftwareRasteriser (std::string_view rendererName, std::string_view vendor,
                           std::optional<bool> glxAccelerated)
{
    if (glxAccelerated.has_value() && !*glxAccelerated)
        return true;

    // Mesa's rasterisers (on their own or under a layer such as zink: "zink (llvmpipe ...)"), Mesa's old
    // X11 driver, and the stand-ins other systems offer when no graphics driver is installed.
    constexpr std::array<std::string_view, 8> softwareNames{
        "llvmpipe",          "softpipe", "swrast",      "software rasterizer",
        "software renderer", "mesa x11", "swiftshader", "gdi generic"};
    if (std::any_of (softwareNames.begin(), softwareNames.end(),
                     [rendererName] (std::string_view name)
                     { return containsIgnoringCase (rendererName, name); }))
        return true;

    return containsIgnoringCase (vendor, "microsoft") && containsIgnoringCase (rendererName, "basic render");
}

bool Renderer::isAccelerated() const
{
    return canRender && !isSoftwareRasteriser (name, vendor, glxAccelerated);
}

#if JUCE_LINUX || JUCE_BSD
namespace
{
#ifndef GLX_RENDERER_ACCELERATED_MESA
constexpr int GLX_RENDERER_ACCELERATED_MESA = 0x8186;
#endif

std::string glString (GLenum which)
{
    const auto* text = glGetString (which);
    return text != nullptr ? std::string (reinterpret_cast<const char*> (text)) : std::string();
}

// Asked of the current context through GLX_MESA_query_renderer, where the driver offers it.
std::optional<bool> askGlxIfAccelerated (Display* display, int screen)
{
    const auto* extensions = glXQueryExtensionsString (display, screen);
    if (extensions == nullptr || !containsIgnoringCase (extensions, "GLX_MESA_query_renderer"))
        return std::nullopt;

    using Query = Bool (*) (int, unsigned int*);
    const auto query = reinterpret_cast<Query> (
        glXGetProcAddressARB (reinterpret_cast<const GLubyte*> ("glXQueryCurrentRendererIntegerMESA")));
    unsigned int accelerated = 0;
    if (query == nullptr || !query (GLX_RENDERER_ACCELERATED_MESA, &accelerated))
        return std::nullopt;
    return accelerated != 0;
}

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
Renderer probeDisplay (const XLibrary& x, Display* display)
{
    Renderer renderer;
    int errorBase = 0, eventBase = 0;
    if (!glXQueryExtension (display, &errorBase, &eventBase))
        return renderer;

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
    const auto screen = x.defaultScreen (display);
    auto* configs = glXChooseFBConfig (display, screen, attributes, &numConfigs);
    if (configs == nullptr)
        return renderer;

    if (numConfigs > 0)
    {
        const int pbufferAttributes[] = {GLX_PBUFFER_WIDTH, 16, GLX_PBUFFER_HEIGHT, 16, None};
        const auto pbuffer = glXCreatePbuffer (display, configs[0], pbufferAttributes);
        if (auto context = glXCreateNewContext (display, configs[0], GLX_RGBA_TYPE, nullptr, True))
        {
            if (pbuffer != 0 && glXMakeContextCurrent (display, pbuffer, pbuffer, context))
            {
                renderer.canRender = glGetString (GL_RENDERER) != nullptr;
                renderer.name = glString (GL_RENDERER);
                renderer.vendor = glString (GL_VENDOR);
                renderer.glxAccelerated = askGlxIfAccelerated (display, screen);
                glXMakeContextCurrent (display, None, None, nullptr);
            }
            glXDestroyContext (display, context);
        }
        if (pbuffer != 0)
            glXDestroyPbuffer (display, pbuffer);
    }

    x.free (configs);
    return renderer;
}

Renderer probe()
{
    const XLibrary x;
    if (!x.isComplete())
        return {};

    auto* display = x.openDisplay (nullptr);
    if (display == nullptr)
        return {};

    const auto result = probeDisplay (x, display);
    x.closeDisplay (display);
    return result;
}
} // namespace

const Renderer& displayRenderer()
{
    static const Renderer renderer = probe();
    return renderer;
}
#else
// Elsewhere the system's OpenGL is taken to be a graphics processor's; the context says its name once it
// runs.
const Renderer& displayRenderer()
{
    static const Renderer renderer{true, {}, {}, std::nullopt};
    return renderer;
}
#endif

bool shouldRender()
{
    return displayRenderer().isAccelerated();
}
} // namespace OpenGLProbe
