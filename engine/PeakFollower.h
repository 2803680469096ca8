#pragma once

#include "engine/Float4.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <vector>

// The level that follows `last` for `input`, as the framework's peak ballistics compute it: for one float,
// or lane by lane for Float4.
template <typename T>
T followPeak (T last, T input, T attack, T release) noexcept
{
    input = magnitude (input);
    const auto coefficient = input > last ? attack : release;
    return input + coefficient * (last - input);
}

// The same level where the attack coefficient is no larger than the release one. An input above the level
// makes the difference negative; then the attack's product is the larger of the two, and otherwise the
// release's is: the larger product is the one followPeak chooses (equal products are the same value).
// Choosing it after the multiplications keeps the comparison off the chain from one sample to the next.
template <typename T>
T followPeakAttackNoSlower (T last, T input, T attack, T release) noexcept
{
    input = magnitude (input);
    const auto difference = last - input;
    const auto attacking = attack * difference, releasing = release * difference;
    return input + (attacking > releasing ? attacking : releasing);
}

// A peak level follower with separate attack and release times, computing exactly what
// juce::dsp::BallisticsFilter<float> computes in peak mode, but inline: the block processing runs three
// of them on every sample, where a call per sample into the framework's class costs more than the work.
class PeakFollower
{
public:
    PeakFollower() { updateCoefficients(); }

    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        expFactor = -2.0 * juce::MathConstants<double>::pi * 1000.0 / spec.sampleRate;
        updateCoefficients();
        previous.assign (spec.numChannels, 0.0f);
    }

    void reset() { std::fill (previous.begin(), previous.end(), 0.0f); }

    // The audio thread sets the times on every block; the exponential is only taken when one changed.
    void setAttackTime (float ms) noexcept
    {
        if (ms == attackTime)
            return;
        attackTime = ms;
        attack = coefficientFor (ms);
    }

    void setReleaseTime (float ms) noexcept
    {
        if (ms == releaseTime)
            return;
        releaseTime = ms;
        release = coefficientFor (ms);
    }

    // The two coefficients, for loops that keep them and a channel's level in locals (in registers,
    // rather than reloaded from memory on every sample).
    struct Coefficients
    {
        float attack, release;

        float next (float last, float input) const noexcept
        {
            return attack <= release ? followPeakAttackNoSlower (last, input, attack, release)
                                     : followPeak (last, input, attack, release);
        }
    };

    Coefficients coefficients() const noexcept { return {attack, release}; }

    float getLevel (int channel) const noexcept { return previous[(size_t)channel]; }
    void setLevel (int channel, float level) noexcept { previous[(size_t)channel] = level; }

private:
    void updateCoefficients() noexcept
    {
        attack = coefficientFor (attackTime);
        release = coefficientFor (releaseTime);
    }

    // Times below a microsecond follow the input at once.
    float coefficientFor (float ms) const noexcept
    {
        return ms < 1.0e-3f ? 0.0f : static_cast<float> (std::exp (expFactor / ms));
    }

    std::vector<float> previous = std::vector<float> (1, 0.0f);
    double expFactor = -0.142;
    float attackTime = 1.0f, releaseTime = 100.0f;
    float attack = 0.0f, release = 0.0f;
};
