#pragma once

#include <dlfcn.h>

namespace testing_support
{
// A window shown on a bare X server (the virtual display of a test run, with no window manager) makes Xlib
// report errors for window-manager properties that do not exist there. Hosts install a handler that lets
// them pass, and JUCE does so only for its own applications; without one, Xlib ends the process. The test
// programs act as the host here.
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL))
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (library, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
} // namespace testing_support
