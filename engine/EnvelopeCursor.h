#pragma once

#include "engine/EnvelopeSegment.h"
#include "engine/PointParams.h"

#include <array>
#include <atomic>
#include <vector>

// The audio thread's view of the envelope. It reads the points' values only when a point parameter has
// changed since its last read (once per block at most), and then evaluates the envelope through a cursor
// into the segment the cycle is in, so a sample costs one segment evaluation however many points there
// are. Its values are exactly those of ModulationCalculator::getAmp for the same point values: whenever
// the cursor's shortcut does not apply (x on a node, before point 0, points out of order) it walks the
// points from the start as getAmp does.
class EnvelopeCursor : private juce::AudioProcessorParameter::Listener
{
public:
    EnvelopeCursor() = default;
    ~EnvelopeCursor() override;

    // Listens to the points' parameters from now on. Not while a block is processed.
    void bind (const std::vector<PointParams>& points);

    // Audio thread, before evaluating a block: takes in the points' current values if any has changed.
    void refresh() noexcept;

    // Audio thread: the envelope at cycle position x for the values taken in by the last refresh.
    float valueAt (float x) noexcept
    {
        if (x > segmentStart && x < segmentEnd)
            return segmentIsLevel ? levelValue : segment.valueAt (x, search);
        return locate (x);
    }

    // valueAt (x[j]) for j = 0 .. n - 1, in that order, into values[j], for positions that never decrease
    // (n at most EnvelopeSegment::maxRun); each run of them inside one segment is evaluated in one go.
    void valuesAt (const float* x, float* values, int n) noexcept;

    // True, with the value, when valueAt gives the same level value at every x from `from` to `to`.
    bool isLevelBetween (float from, float to, float& value) const noexcept
    {
        if (!(segmentIsLevel && from > segmentStart && to < segmentEnd))
            return false;
        value = levelValue;
        return true;
    }

    static constexpr int maxPoints = 100;

    // The points' values as last read; what the walk and the cursor evaluate.
    struct Values
    {
        size_t size = 0;
        std::array<float, maxPoints> x{}, y{}, c1x{}, c1y{}, c2x{}, c2y{}, type{};
        std::array<bool, maxPoints> on{};

        size_t count() const noexcept { return size; }
        float nodeX (size_t k) const noexcept { return x[k]; }
        float nodeY (size_t k) const noexcept { return y[k]; }
        bool enabled (size_t k) const noexcept { return on[k]; }
        EnvelopeSegment segment (size_t k, float endX, float endY) const noexcept;
    };

private:
    void parameterValueChanged (int, float) override;
    void parameterGestureChanged (int, bool) override {}

    float locate (float x) noexcept;
    void unbind();

    std::vector<PointParams> bound;
    std::atomic<bool> edited{true};

    Values values;
    size_t lastEnabled = 0;
    bool ordered = false; // nodes 0..lastEnabled do not decrease: the cursor's shortcut applies

    // The segment the cursor is in, valid for segmentStart < x < segmentEnd (an empty range when unset).
    EnvelopeSegment segment;
    EnvelopeSegment::Search search;
    float segmentStart = 1.0f, segmentEnd = 0.0f;

    // Set when the segment is level: its evaluation gives levelValue at every x inside it.
    bool segmentIsLevel = false;
    float levelValue = 0.0f;
};
