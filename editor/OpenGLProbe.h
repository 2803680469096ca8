#pragma once

namespace OpenGLProbe
{
// True when this process can make an OpenGL context on its display and draw with it. Asked once per
// process; a display without GLX, or a driver that cannot make a context, answers false.
bool canRender();
} // namespace OpenGLProbe
