#include "DemoInput.h"

#include <cmath>

namespace
{
constexpr double demoBpm = 120.0;
constexpr double twoPi = juce::MathConstants<double>::twoPi;
constexpr double headroom = 0.6;

// Band-limited saw: a naive ramp with its step smoothed over one sample either side (poly-BLEP), so the
// chord does not alias audibly.
struct SawOscillator
{
    double phase = 0.0, increment = 0.0;

    static double blep (double t, double dt)
    {
        if (t < dt)
        {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt)
        {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    double next()
    {
        const auto value = 2.0 * phase - 1.0 - blep (phase, increment);
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        return value;
    }
};

double kick (double secondsSinceBeat)
{
    // A sine falling from 135 Hz to 45 Hz (the phase is the integral of that frequency) with a quick decay:
    // enough weight under the chord to hear gain shaping.
    const auto phase =
        twoPi * (45.0 * secondsSinceBeat + 90.0 / 30.0 * (1.0 - std::exp (-secondsSinceBeat * 30.0)));
    return std::sin (phase) * std::exp (-secondsSinceBeat * 9.0);
}
} // namespace

juce::AudioBuffer<float> synthesiseDemoInput (double sampleRate, double seconds)
{
    const auto numSamples = (int)std::lround (seconds * sampleRate);
    juce::AudioBuffer<float> demo (2, numSamples);
    demo.clear();

    // A minor seventh, each note as two saws slightly detuned between left and right.
    const double chordHz[] = {110.0, 130.81, 164.81, 196.0};
    constexpr int numNotes = (int)std::size (chordHz);
    SawOscillator left[numNotes], right[numNotes];
    for (int note = 0; note < numNotes; ++note)
    {
        left[note].increment = chordHz[note] * 0.998 / sampleRate;
        right[note].increment = chordHz[note] * 1.002 / sampleRate;
        right[note].phase = 0.37 * note;
    }

    const auto beatSeconds = 60.0 / demoBpm;
    const auto fadeSamples = sampleRate * 0.01;
    juce::Random noise (20240601);
    double hatLevel = 0.0;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / sampleRate;
        const auto sinceBeat = std::fmod (t, beatSeconds);
        const auto sinceOffbeat = std::fmod (t + beatSeconds * 0.5, beatSeconds);

        double chordLeft = 0.0, chordRight = 0.0;
        for (int note = 0; note < numNotes; ++note)
        {
            chordLeft += left[note].next();
            chordRight += right[note].next();
        }

        hatLevel =
            sinceOffbeat < 1.0 / sampleRate * 1.5 ? 1.0 : hatLevel * std::exp (-1.0 / (0.03 * sampleRate));
        const auto hat = (noise.nextDouble() * 2.0 - 1.0) * hatLevel * 0.12;
        const auto drums = kick (sinceBeat) * 0.55 + hat;

        // Short fades at both ends, so the file starts and stops without clicks; peaks stay near 0.5 to
        // leave room for resonant presets, which can nearly double them.
        const auto level = headroom * juce::jmin (1.0, i / fadeSamples, (numSamples - 1 - i) / fadeSamples);
        demo.setSample (0, i, (float)((chordLeft * 0.09 + drums) * level));
        demo.setSample (1, i, (float)((chordRight * 0.09 + drums) * level));
    }

    return demo;
}
