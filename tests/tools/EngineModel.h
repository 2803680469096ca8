#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// What a freshly prepared plug-in does to a constant input when its filter is off and the mix is not
// modulated, written out from the plug-in's documented behaviour so the tests can compare every sample.
namespace EngineModel
{
struct Point
{
    double x, y;
};

// Straight segments through the points, then back to the first point's height at the end of the cycle.
// A position exactly on a node takes that node's height (the first such node).
inline double straightEnvelope (const std::vector<Point>& points, float position)
{
    const double x = position;
    if (x <= points[0].x)
        return points[0].y;

    for (size_t k = 1; k < points.size(); ++k)
    {
        if (points[k].x == x)
            return points[k].y;
        if (points[k - 1].x < x && x < points[k].x)
            return points[k - 1].y +
                   (x - points[k - 1].x) * (points[k].y - points[k - 1].y) / (points[k].x - points[k - 1].x);
    }

    const auto& last = points.back();
    if (x == last.x)
        return last.y;
    return last.y + (x - last.x) * (points[0].y - last.y) / (1.0 - last.x);
}

// The envelope per sample for a cycle of `cycleLength` samples starting with the transport at 0: it fades
// in from 0 over 50 ms after the start, and a note-on at a sample restarts the cycle there with a 5 ms
// fade from the value just before it.
inline std::vector<double> envelope (const std::vector<Point>& points, long cycleLength, double sampleRate,
                                     int numSamples, const std::vector<int>& noteOns = {})
{
    const auto startFade = (int)(sampleRate / 1000.0 * 50.0);
    const auto triggerFade = (int)(sampleRate / 1000.0 * 5.0);

    std::vector<double> values ((size_t)numSamples);
    long offset = 0;
    int fadeLength = startFade, fadeDone = 0;
    double fadeFrom = 0.0;

    for (int n = 0; n < numSamples; ++n)
    {
        if (std::find (noteOns.begin(), noteOns.end(), n) != noteOns.end() && -(n % cycleLength) != offset)
        {
            offset = -(n % cycleLength);
            fadeFrom = values[(size_t)n - 1];
            fadeLength = triggerFade;
            fadeDone = 0;
        }

        const auto phase = (double)((n + offset) % cycleLength) / (double)cycleLength;
        auto value = straightEnvelope (points, (float)phase);
        if (fadeDone < fadeLength)
        {
            const auto a = (double)fadeDone++ / fadeLength;
            value = value * a + (1.0 - a) * fadeFrom;
        }
        values[(size_t)n] = value;
    }
    return values;
}

// Graph smoothing: a one-pole follower with the same time for rise and fall.
inline std::vector<double> smooth (const std::vector<double>& values, double milliseconds, double sampleRate)
{
    const auto coefficient = std::exp (-2.0 * M_PI * 1000.0 / (sampleRate * milliseconds));
    std::vector<double> smoothed (values.size());
    double state = 0.0;
    for (size_t n = 0; n < values.size(); ++n)
        smoothed[n] = state = values[n] + coefficient * (state - values[n]);
    return smoothed;
}

// Gain and mix settle from 0 to their settings after a fresh start: linear ramps of 0.1 s (amp, amp mod)
// and 0.05 s (mix), accumulated step by step in single precision like the plug-in's parameter smoothing.
inline std::vector<double> ramp (size_t numSamples, double seconds, double sampleRate, double target)
{
    const auto steps = (size_t)std::floor (seconds * sampleRate);
    const auto step = (float)target / (float)steps;
    std::vector<double> values (numSamples);
    float value = 0.0f;
    for (size_t n = 0; n < numSamples; ++n)
        values[n] = n + 1 >= steps ? target : (value += step);
    return values;
}

// Output over input for each envelope value e: the gain moves from `amp` towards 1 (or towards 0 for a
// negative depth) as e rises, and the processed part is mixed with the dry input by `mix`.
inline std::vector<double> outputFactors (const std::vector<double>& envelope, double sampleRate,
                                          double ampPercent, double ampModPercent, double mixPercent)
{
    const auto amp = ramp (envelope.size(), 0.1, sampleRate, ampPercent / 100.0);
    const auto depth = ramp (envelope.size(), 0.1, sampleRate, ampModPercent / 100.0);
    const auto wet = ramp (envelope.size(), 0.05, sampleRate, mixPercent / 100.0);

    std::vector<double> factors (envelope.size());
    for (size_t n = 0; n < envelope.size(); ++n)
    {
        const auto gain =
            std::clamp (amp[n] + depth[n] * envelope[n] * (depth[n] < 0.0 ? amp[n] : 1.0 - amp[n]), 0.0, 1.0);
        factors[n] = wet[n] * gain + (1.0 - wet[n]);
    }
    return factors;
}
} // namespace EngineModel
