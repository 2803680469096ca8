#include "FuzzEntryPoints.h"
#include "FuzzHost.h"

#include "graph/EnvelopeDocument.h"

// A user drops an envelope document on the graph: whatever the file holds, reading it must not crash; a
// document it accepts must write back to one that reads as the same points, and must replace the
// processor's points with exactly as many enabled ones, which it then plays.
namespace
{
bool samePoints (const std::vector<PointValues>& a, const std::vector<PointValues>& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y || a[i].curve1X != b[i].curve1X ||
            a[i].curve1Y != b[i].curve1Y || a[i].curve2X != b[i].curve2X || a[i].curve2Y != b[i].curve2Y ||
            a[i].enabled != b[i].enabled || a[i].curveType != b[i].curveType)
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto file =
        FuzzHost::writeScratchFile (juce::String ("Fuzzed") + EnvelopeDocument::fileExtension, data, size);
    const auto points = EnvelopeDocument::read (file);
    if (!points.has_value())
        return 0;

    const auto reread = EnvelopeDocument::parse (EnvelopeDocument::write (*points));
    if (!reread.has_value() || !samePoints (*reread, *points))
        FuzzHost::failure ("an accepted envelope document did not write back to the same points");

    auto& processor = FuzzHost::theProcessor();
    FuzzHost::beginInput();
    EnvelopeDocument::replacePoints (processor, *points);
    if (EnvelopeDocument::readPoints (processor).size() != points->size())
        FuzzHost::failure ("replacing the points did not leave as many enabled points as the document has");

    FuzzHost::processOneBlock();
    FuzzHost::endInput();
    return 0;
}
