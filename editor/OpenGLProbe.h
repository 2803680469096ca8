#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace OpenGLProbe
{
// What this process's display offers for OpenGL: whether a context can be made and draw, and what draws.
struct Renderer
{
    bool canRender = false;
    // The driver's own names for itself, as the context reports them.
    std::string name, vendor;
    // What GLX says of acceleration, where the driver answers the question.
    std::optional<bool> glxAccelerated;
    // Whether the pixels are drawn by a graphics processor. A rasteriser that runs on the processor draws
    // the window through OpenGL at ten times what the framework's own software renderer costs.
    bool isAccelerated() const;
};

// True when a driver with these names, and GLX's answer where it gave one, draws on the processor:
// Mesa's llvmpipe, softpipe and swrast, and the software renderers of other systems.
bool isSoftwareRasteriser (std::string_view rendererName, std::string_view vendor,
                           std::optional<bool> glxAccelerated);

// The display's renderer, asked once per process: the probe makes a small off-screen context and reads
// the driver's strings. A display without GLX, or a driver that cannot make a context, cannot render.
const Renderer& displayRenderer();

// True when the window should draw through OpenGL here: a context works and a graphics processor draws.
bool shouldRender();
} // namespace OpenGLProbe
