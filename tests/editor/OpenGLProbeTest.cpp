#include "editor/OpenGLProbe.h"

#include <gtest/gtest.h>

#include <optional>

// Which OpenGL drivers the window draws through: only those whose pixels a graphics processor draws.

TEST (OpenGLProbe, RasterisersThatRunOnTheProcessorAreNotUsed)
{
    struct Case
    {
        const char* renderer;
        const char* vendor;
        std::optional<bool> glxAccelerated;
        bool software;
    };
    const Case cases[] = {
        // Mesa's rasterisers as they name themselves under Xvfb, in virtual machines and remote desktops.
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", false, true},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa", std::nullopt, true},
        {"LLVMPIPE (LLVM 11.0.1, 128 bits)", "VMware, Inc.", std::nullopt, true},
        {"softpipe", "Mesa/X.org", std::nullopt, true},
        {"Software Rasterizer", "Mesa Project", std::nullopt, true},
        {"Mesa DRI swrast", "Mesa Project", std::nullopt, true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", "Collabora Ltd", std::nullopt, true},
        {"Mesa X11", "Brian Paul", std::nullopt, true},
        // Other systems' stand-ins where no graphics driver is installed.
        {"GDI Generic", "Microsoft Corporation", std::nullopt, true},
        {"Microsoft Basic Render Driver", "Microsoft Corporation", std::nullopt, true},
        {"Apple Software Renderer", "Apple Computer, Inc.", std::nullopt, true},
        {"Google SwiftShader", "Google Inc.", std::nullopt, true},
        // GLX's word counts where the names say nothing.
        {"Some Future Rasteriser", "Mesa", false, true},
        // Graphics processors, virtual ones included, keep drawing through OpenGL.
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel", true, false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", "AMD", true, false},
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", "NVIDIA Corporation", std::nullopt, false},
        {"virgl (Mesa Intel(R) Xe Graphics)", "Mesa", true, false},
        {"SVGA3D; build: RELEASE; LLVM;", "VMware, Inc.", true, false},
        {"D3D12 (Microsoft Basic Render Driver)", "Microsoft Corporation", std::nullopt, true},
        {"D3D12 (NVIDIA GeForce RTX 3070)", "Microsoft Corporation", std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (OpenGLProbe::isSoftwareRasteriser (c.renderer, c.vendor, c.glxAccelerated), c.software)
            << c.renderer;
}

TEST (OpenGLProbe, TheWindowDrawsThroughOpenGLOnlyWhereAGraphicsProcessorRenders)
{
    const OpenGLProbe::Renderer gpu{true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", "Intel", true};
    EXPECT_TRUE (gpu.isAccelerated());

    auto software = gpu;
    software.name = "llvmpipe (LLVM 15.0.6, 256 bits)";
    EXPECT_FALSE (software.isAccelerated());

    auto noContext = gpu;
    noContext.canRender = false;
    EXPECT_FALSE (noContext.isAccelerated());
}
