#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

// One drawn point as the envelope uses it: its node, the shape of the segment that starts there
// (0 straight, 1 quadratic, 2 cubic) and that segment's control points.
struct EnvelopePoint
{
    float x, y;
    int type;
    float control1X, control1Y, control2X, control2Y;
};

struct EnvelopePictureContent
{
    std::function<float (float)> valueAt; // the envelope at a cycle position 0..1
    std::vector<EnvelopePoint> points;    // the enabled points in cycle order
    juce::String title;
};

// One cycle of the envelope as a PNG file's bytes.
juce::MemoryBlock drawEnvelopePng (const EnvelopePictureContent& content, int width, int height);
