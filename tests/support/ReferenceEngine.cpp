/*
 * Renders a list of blocks through one engine object whose timeline, fades, smoothers, filter and
 * level rows carry over, so blocks must arrive in playing order. Each block first settles its
 * position and cycle length, then turns note-ons into phase offsets and these into an envelope.
 * The raw envelope drives the MIDI controllers; a smoothed copy modulates filter, gain and mix in
 * that order. The level rows come last because they compare the finished output with the untouched
 * dry signal.
 */
#include "support/ReferenceEngine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ReferenceEngine
{
namespace
{
//==============================================================================
// Envelope

constexpr double quadraticTable[10][2] = {{0.18, 0.01}, {0.32, 0.04}, {0.42, 0.09}, {0.48, 0.16}, {0.5, 0.25},
                                          {0.48, 0.36}, {0.42, 0.49}, {0.32, 0.64}, {0.18, 0.81}, {0.0, 1.0}};

// Row j - 1 holds the Bezier weights of the first control point, the second and the end point at s
// = j / 10: for s = 0.1, 3 * 0.81 * 0.1 = 0.243. The start point's weight is left out because x is
// measured from the start. quadraticTable is built the same way with one control point.
constexpr float cubicTable[10][3] = {
    {0.243f, 0.027f, 0.001f}, {0.384f, 0.096f, 0.008f}, {0.441f, 0.189f, 0.027f}, {0.432f, 0.288f, 0.064f},
    {0.375f, 0.375f, 0.125f}, {0.288f, 0.432f, 0.216f}, {0.189f, 0.441f, 0.343f}, {0.096f, 0.384f, 0.512f},
    {0.027f, 0.243f, 0.729f}, {0.0f, 0.0f, 1.0f}};

// curveX[j] is the curve's x at parameter j / 10; curveX[0] = 0.
float parameterWhereXIs (const float (&curveX)[11], float u)
{
    // The first crossing wins, which matters when the control points make x run backwards. Both
    // tables end in weight 1 for the end point, so curveX[10] is 1 and any u from 0 to 1 is found.
    for (int j = 1; j <= 10; ++j)
    {
        const auto s0 = (float)((j - 1) / 10.0);
        const auto s1 = (float)(j / 10.0);

        if (curveX[j] == u)
            return s1;

        // Here curveX[j - 1] <= u < curveX[j], so the divisor is above 0. With 0.25 at j = 3, 0.35
        // at j = 4 and u = 0.3, the result is about 0.35.
        if (curveX[j] > u)
            return s0 + (u - curveX[j - 1]) * ((s1 - s0) / (curveX[j] - curveX[j - 1]));
    }
    return 1.0f; // not reached with finite values
}

float quadratic (float x0, float y0, float cx, float cy, float x1, float y1, float x)
{
    const float w = x1 - x0;
    // Needs x1 > x0. envelopeAt ensures it by calling only with x strictly right of the left node
    // and not beyond the right one.
    const float u = (x - x0) / w;
    if (u < 0.0f)
        return y0;
    if (u > 1.0f)
        return y1;

    // Only x is normalised to the segment's width; the heights stay in their own units for the
    // interpolation below.
    const float c = (cx - x0) / w;
    float curveX[11] = {0.0f};
    for (int j = 1; j <= 10; ++j)
        curveX[j] = (float)(quadraticTable[j - 1][0] * c + quadraticTable[j - 1][1]);

    const float s = parameterWhereXIs (curveX, u);
    // Repeated linear interpolation gives the height at s: heights 0, 1, 0 at s = 0.5 give a =
    // 0.5, b = 0.5 and the result 0.5.
    const float a = y0 + s * (cy - y0);
    const float b = cy + s * (y1 - cy);
    return a + s * (b - a);
}

float cubic (float x0, float y0, float c1x, float c1y, float c2x, float c2y, float x1, float y1, float x)
{
    const float w = x1 - x0;
    const float u = (x - x0) / w;
    if (u < 0.0f)
        return y0;
    if (u > 1.0f)
        return y1;

    // Control points outside the segment give values below 0 or above 1, which the search for u
    // accepts.
    const float a = (c1x - x0) / w;
    const float b = (c2x - x0) / w;
    float curveX[11] = {0.0f};
    for (int j = 1; j <= 10; ++j)
        curveX[j] = cubicTable[j - 1][0] * a + cubicTable[j - 1][1] * b + cubicTable[j - 1][2];

    const float s = parameterWhereXIs (curveX, u);
    const float p01 = y0 + s * (c1y - y0);
    const float p12 = c1y + s * (c2y - c1y);
    const float p23 = c2y + s * (y1 - c2y);
    const float q0 = p01 + s * (p12 - p01);
    const float q1 = p12 + s * (p23 - p12);
    return q0 + s * (q1 - q0);
}

// The left node owns the shape and the control points of the segment to its right. A cType between
// two whole numbers counts as the higher one.
float segment (const Point& a, float xb, float yb, float x)
{
    if (a.cType <= 0.0f)
        return a.nodeY + (x - a.nodeX) * ((yb - a.nodeY) / (xb - a.nodeX));
    if (a.cType <= 1.0f)
        return quadratic (a.nodeX, a.nodeY, a.cve1X, a.cve1Y, xb, yb, x);
    return cubic (a.nodeX, a.nodeY, a.cve1X, a.cve1Y, a.cve2X, a.cve2Y, xb, yb, x);
}

//==============================================================================
// Timing

double lengthOfSyncItemMs (int index, float bpm)
{
    // q is a quarter note in ms, 500 at 120 bpm. "/ 3 * 2" makes a triplet and "* 1.5" a dotted
    // note, so item 7 is 250 ms and item 8 is 333.3 ms.
    const double q = 60000.0 / (double)bpm;
    switch (index)
    {
    case 1:
        return q / 8;
    case 2:
        return q / 4 / 3 * 2;
    case 3:
        return q / 8 * 1.5;
    case 4:
        return q / 4;
    case 5:
        return q / 2 / 3 * 2;
    case 6:
        return q / 4 * 1.5;
    case 7:
        return q / 2;
    case 8:
        return q / 3 * 2;
    case 9:
        return q / 2 * 1.5;
    case 10:
        return q;
    case 11:
        return 2 * q / 3 * 2;
    case 12:
        return q * 1.5;
    case 13:
        return 2 * q;
    case 14:
        return 2 * q * 1.5;
    case 15:
        return 4 * q;
    case 16:
        return 8 * q;
    case 17:
        return 16 * q;
    case 18:
        return 32 * q;
    case 19:
        return 64 * q;
    case 20:
        return 128 * q;
    // Item 0 lands here too: a triplet thirty-second, 41.67 ms at 120 bpm.
    default:
        return q / 8 / 3 * 2;
    }
}

// A tempo the host cannot mean (0, negative, not a number) is taken as the default 120 bpm.
float tempoOf (double hostBpm)
{
    // The check runs on the narrowed value, so a tempo too small for a float becomes 0 and also
    // falls back.
    const auto bpm = (float)hostBpm;
    return bpm > 0.0f && std::isfinite (bpm) ? bpm : 120.0f;
}

int syncIndexOf (float value)
{
    // Only exact whole numbers match; fractions and values outside 1 to 20 become item 0.
    for (int index = 1; index <= 20; ++index)
        if (value == (float)index)
            return index;
    return 0;
}

//==============================================================================
class Engine
{
public:
    Engine (double rate, const Layout& l) : sampleRate (rate), layout (l)
    {
        const auto channels = (juce::uint32)layout.mainOutputs;
        // At least one channel is prepared even without outputs, because the followers and the
        // envelope smoother use channel 0.
        const juce::dsp::ProcessSpec spec{sampleRate, 4096, juce::jmax (1u, channels)};

        for (auto* follower : {&inputFollower, &outputFollower})
        {
            follower->prepare (spec);
            follower->setLevelCalculationType (juce::dsp::BallisticsFilterLevelCalculationType::peak);
            follower->setAttackTime (0.0f);
            follower->setReleaseTime (15.0f);
        }
        envelopeSmoother.prepare (spec);
        envelopeSmoother.reset();

        // The smoothers start at 0, so a new engine ramps up: amp and ampMod over 0.1 s, mix over
        // 0.05 s. Until mix has settled, part of the dry signal is heard.
        ampSmoother.reset (sampleRate, 0.1);
        ampModSmoother.reset (sampleRate, 0.1);
        mixSmoother.reset (sampleRate, 0.05);

        filter.prepare (spec);
        filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);

        for (auto& row : rows)
            row.assign (256, 0.0f);
    }

    BlockResult process (const Block& block, const Input& input, int firstSample)
    {
        juce::ScopedNoDenormals noDenormals;
        const Settings& p = *block.settings;
        const int n = block.numSamples;
        const int C = layout.mainOutputs;
        BlockResult result;

        // Routing: a mono input feeds every output side; an active sidechain then replaces the channels
        // it has.
        std::vector<std::vector<float>> main ((size_t)C, std::vector<float> ((size_t)n));
        // Needs at least one main input whenever there is an output, or the channel index would be
        // -1.
        for (int c = 0; c < C; ++c)
            for (int i = 0; i < n; ++i)
                main[(size_t)c][(size_t)i] =
                    input.main[(size_t)juce::jmin (c, layout.mainInputs - 1)][(size_t)(firstSample + i)];

        // A mono sidechain on a stereo output replaces only the left channel; the right one keeps
        // the main input.
        if (p.chain >= 0.5f && C >= 1)
            for (int c = 0; c < juce::jmin (C, layout.sidechainInputs); ++c)
                for (int i = 0; i < n; ++i)
                    main[(size_t)c][(size_t)i] = input.sidechain[(size_t)c][(size_t)(firstSample + i)];

        // Timeline.
        const double bpm = block.host.hasPlayHead ? block.host.bpm : 120.0;
        const bool playing = block.host.hasPlayHead && block.host.isPlaying;
        const juce::int64 hostTime = block.host.hasPlayHead ? block.host.timeInSamples : 0;
        if (playing)
        {
            const auto predicted = samplePosition + lastBlockSize;
            samplePosition = hostTime;
            // While the transport rolls, a host position up to 29 samples off the own count is
            // ignored, so jitter does not move the phase. With 1024 predicted, 1040 keeps 1024,
            // but 1060 is taken as a jump. The first playing block takes the host's position as it
            // is.
            if (std::abs (samplePosition - predicted) <= 29 && wasPlaying)
                samplePosition = predicted;
            wasPlaying = true;
        }
        else
        {
            wasPlaying = false;
            samplePosition += lastBlockSize;
            // A stopped timeline runs on freely and wraps after 50 of the longest cycles, which is
            // 153,600,000 samples at 48 kHz and 120 bpm.
            const auto longest = (float)lengthOfSyncItemMs (20, tempoOf (bpm));
            const auto W = (juce::int64) (50 * sampleRate * (double)longest / 1000);
            // With W at 0 the loop below would never end.
            if (W >= 1)
                while (samplePosition > W)
                    samplePosition -= W;
        }
        // Added only at the start of the next block, so samplePosition means this block's first
        // sample throughout the rest of the method.
        lastBlockSize = n;

        // Cycle length.
        const float lengthMs =
            p.syncEnable >= 0.5f ? (float)lengthOfSyncItemMs (syncIndexOf (p.sync), tempoOf (bpm)) : p.time;
        const double samples = (double)(lengthMs / 1000) * sampleRate;
        // L is a divisor below and must be at least 1; the comparison also sends a NaN length to
        // 1. An eighth at 120 bpm and 48 kHz gives 12000.
        const int L = samples >= 1.0 ? (int)juce::jmin (samples, (double)std::numeric_limits<int>::max()) : 1;

        // Note-ons.
        juce::MidiBuffer midiBuffer;
        for (const auto& [position, message] : block.midi)
            midiBuffer.addEvent (message, position);

        std::vector<int> noteOns;
        bool started = false;
        for (const auto event : midiBuffer)
        {
            // The buffer is sorted by position, so this skips just the events before the block's
            // start. A note-on with velocity 0 is a note-off and does not trigger.
            started = started || event.samplePosition >= 0;
            if (started && event.numBytes >= 3 && (event.data[0] >> 4) == 0x9 && event.data[2] != 0)
                noteOns.push_back (event.samplePosition);
        }

        std::vector<int> offsets ((size_t)n);
        for (int i = 0; i < n; ++i)
        {
            // The offset brings the phase to 0 at the note and stays in force across blocks. At
            // position 25000 with L = 12000 it is -1000, and (25000 - 1000) % 12000 = 0.
            if (std::find (noteOns.begin(), noteOns.end(), i) != noteOns.end())
                currentOffset = (int)-((samplePosition + i) % L);
            offsets[(size_t)i] = currentOffset;
        }

        // Envelope.
        if (L != lastCycleLength)
        {
            // A new cycle length fades over 50 ms, 2400 samples at 48 kHz. lastCycleLength starts
            // at 0 and L is at least 1, so the first block always fades in from 0.
            fadeLength = (int)(sampleRate / 1000 * 50);
            fadeCounter = 0;
            lastCycleLength = L;
        }

        std::vector<float> envelope ((size_t)n);
        for (int i = 0; i < n; ++i)
        {
            if (offsets[(size_t)i] != lastOffset)
            {
                // The first sample of a block has no predecessor here and uses the fadeStartValue
                // kept from earlier blocks.
                if (i > 0)
                    fadeStartValue = envelope[(size_t)i - 1];
                // The 5 ms fade replaces any fade still running, including the 50 ms one.
                fadeLength = (int)(sampleRate / 1000 * 5);
                fadeCounter = 0;
                lastOffset = offsets[(size_t)i];
                previousPhase = 0;
            }

            // This comes after the comparison above, so with midi at 0 a note still starts the
            // short fade although the phase keeps following the timeline. The play position and
            // level rows below read the zeroed offsets too.
            if ((int)p.midi == 0)
                offsets[(size_t)i] = 0;

            double phase = (double)((offsets[(size_t)i] + samplePosition + i) % L) / (double)L;

            if ((int)p.midi == 1)
            {
                // One-shot: once the phase wraps it is held at 1.0, and because 1.0 is then stored
                // as previousPhase it stays there until a changed offset resets that to 0.
                if (previousPhase > phase)
                    phase = 1.0;
                previousPhase = phase;
            }

            float v = envelopeAt (p.points, (float)phase);
            if (fadeCounter < fadeLength)
            {
                // The first faded sample equals fadeStartValue exactly. At step 60 of 240, a =
                // 0.25, so a quarter of the new curve is mixed in.
                const float a = (float)fadeCounter / (float)fadeLength;
                v = v * a + (1 - a) * fadeStartValue;
                ++fadeCounter;
            }

            // Curves can overshoot 0 to 1. Such samples repeat the last valid one, which also
            // keeps NaN out of the smoother and the fades.
            if (v < 0 || v > 1 || std::isnan (v))
            {
                envelope[(size_t)i] = lastValidValue;
            }
            else
            {
                envelope[(size_t)i] = v;
                lastValidValue = v;
            }
        }
        // A fade that runs on into the next block must keep its original start value, so it is
        // renewed only after the fade has finished.
        if (fadeCounter >= fadeLength && n > 0)
            fadeStartValue = envelope[(size_t)n - 1];

        // Graph smoothing.
        envelopeSmoother.setAttackTime (p.smooth);
        envelopeSmoother.setReleaseTime (p.smooth);
        std::vector<float> e ((size_t)n);
        for (int i = 0; i < n; ++i)
            e[(size_t)i] = envelopeSmoother.processSample (0, envelope[(size_t)i]);

        // MIDI controllers.
        int lastSent = 0;
        for (int i = 0; i < n; ++i)
        {
            if (p.midiEnable < 0.5f)
                continue;
            const int v = (int)(envelope[(size_t)i] * 127);
            // Sends at the first sample of each block and then on every change of the 7-bit value;
            // 0.5 gives 63. Events already at the same position stay ahead of the controller.
            if (i == 0 || v != lastSent)
            {
                const int channel = juce::jlimit (0, 15, (int)p.midiChannel - 1);
                const juce::uint8 bytes[] = {(juce::uint8) (0xB0 | channel),
                                             (juce::uint8) ((int)p.midiCC & 0x7F), (juce::uint8) (v & 0x7F)};
                midiBuffer.addEvent (bytes, 3, i);
                lastSent = v;
            }
        }
        for (const auto event : midiBuffer)
            result.midi.push_back ({event.samplePosition, {event.data, event.data + event.numBytes}});

        // Dry copy.
        auto dry = main;

        // Filter.
        if ((float)currentMode != p.mode)
        {
            // currentMode starts at 0, so the first block with mode 1 to 3 sets the type. Modes
            // outside that range bypass the filter and leave its type alone.
            currentMode = (int)p.mode;
            if (currentMode == 1)
                filter.setType (juce::dsp::StateVariableTPTFilterType::lowpass);
            if (currentMode == 2)
                filter.setType (juce::dsp::StateVariableTPTFilterType::bandpass);
            if (currentMode == 3)
                filter.setType (juce::dsp::StateVariableTPTFilterType::highpass);
        }
        const float m = p.cutMod / 100, r = p.res / 100, rm = p.resMod / 100, f = p.cut;
        const float S = 20, E = 22000;
        const int activeMode = (int)p.mode;
        if (activeMode >= 1 && activeMode <= 3 && n > 0)
        {
            const float k = 3.47261f;
            float K = 0;
            double D = 0;
            // K is the full upward shift towards E and D the full downward shift towards S. Both
            // branches mix float and double steps; regrouping them can change the rounding and
            // break exact comparisons.
            if (m >= 0)
                K = powf (m, k) * (E - f);
            else
                D = -(1.0 - std::pow (1.0 - std::fabs ((double)m), (double)k)) * ((double)f - (double)S);

            for (int i = 0; i < n; ++i)
            {
                const float ei = e[(size_t)i];
                // With f = 15000 and ei = 1, m = 1 reaches 22000 and m = -1 reaches 20.
                double c =
                    m >= 0 ? (double)(f + powf (ei, k) * K) : (double)f + (double)(1 - powf (1 - ei, k)) * D;
                c = c < 0.1 ? 0.1 : juce::jmin (c, 22000.0);
                const double N = sampleRate * 0.5 - 1;
                // The filter needs a cutoff below half the sample rate: at 32 kHz the limit is
                // 15999 Hz.
                const double cutoff = c > N ? N : (c <= 1.0 ? 1.0 : c);
                filter.setCutoffFrequency ((float)cutoff);

                const float t = ei * rm;
                // Positive depth moves towards 1, negative towards 0. For r = 0.1, rm = 0.5 and ei
                // = 1, q is 0.1 + 0.5 * 0.9 = 0.55 and the resonance 5.545.
                const float q = juce::jlimit (0.0f, 1.0f, r + t * (rm < 0 ? r : 1 - r));
                filter.setResonance (0.1f + 9.9f * q);

                // Room for 16 output channels at most. One-sample blocks let cutoff and resonance
                // change on every sample while the filter state runs on.
                float* channels[16];
                for (int ch = 0; ch < C; ++ch)
                    channels[ch] = main[(size_t)ch].data() + i;
                juce::dsp::AudioBlock<float> one (channels, (size_t)C, 1);
                filter.process (juce::dsp::ProcessContextReplacing<float> (one));
            }
        }

        // Gain.
        ampSmoother.setTargetValue (p.amp / 100);
        ampModSmoother.setTargetValue (p.ampMod / 100);
        for (int i = 0; i < n; ++i)
        {
            const float a = ampSmoother.getNextValue();
            const float mg = ampModSmoother.getNextValue();
            // A negative depth scales with a, so the gain heads for 0: a = 0.4, mg = -0.5 and e =
            // 1 give 0.2.
            const float g = juce::jlimit (0.0f, 1.0f, a + mg * e[(size_t)i] * (mg < 0 ? a : 1 - a));
            for (auto& channel : main)
                scale (channel[(size_t)i], g);
        }

        // The mix scales dry in place, so the input level needs its own copy.
        const auto dryLevel = dry;

        // Mix.
        mixSmoother.setTargetValue (p.mix / 100);
        const float mm = p.mixMod / 100;
        for (int i = 0; i < n; ++i)
        {
            const float w = mixSmoother.getNextValue();
            float wet;
            if (mm >= 0)
            {
                // This branch works in double and the negative one in float; the choice affects
                // the last bits of the result.
                const double d = (double)e[(size_t)i] * (double)mm * (1.0 - (double)w);
                wet = (float)juce::jlimit (0.0, 1.0, (double)w + d);
            }
            else
            {
                const float d = e[(size_t)i] * mm * w;
                wet = juce::jlimit (0.0f, 1.0f, w + d);
            }
            for (int c = 0; c < C; ++c)
            {
                scale (dry[(size_t)c][(size_t)i], 1 - wet);
                scale (main[(size_t)c][(size_t)i], wet);
            }
        }
        for (int c = 0; c < C; ++c)
            for (int i = 0; i < n; ++i)
                main[(size_t)c][(size_t)i] += dry[(size_t)c][(size_t)i];

        // Play position.
        if (n > 0)
            playPosition = (float)((samplePosition + n - 1 + offsets[(size_t)n - 1]) % L) / (float)L;
        // An empty block reports the position of the block before it.
        result.playPosition = playPosition;

        // Level rows.
        const int D = L / 256;
        // At least D samples pass between columns, 46 for L = 12000. Cycles shorter than 256
        // samples give D = 0 and write a column on every sample.
        for (int i = 0; i < n; ++i)
        {
            float outSum = 0, inSum = 0;
            for (int c = 0; c < C; ++c)
            {
                // The output level averages magnitudes, while the input level is the magnitude of
                // the signed mean: channels at 0.5 and -0.5 give 0.5 and 0.
                outSum += std::abs (main[(size_t)c][(size_t)i]);
                inSum += dryLevel[(size_t)c][(size_t)i];
            }
            float inMean = std::abs (inSum / (float)C);
            // A NaN would stay in the follower's feedback and spoil all later levels.
            if (std::isnan (inMean))
                inMean = 0;
            outputLevel = outputFollower.processSample (0, outSum / (float)C);
            inputLevel = inputFollower.processSample (0, inMean);

            ++samplesSinceRow;
            ++samplesSinceColumn;
            if (samplesSinceColumn >= D)
            {
                const float phase = (float)((samplePosition + i + offsets[(size_t)i]) % L) / (float)L;
                const int col = (int)(phase * 256);
                // Rounding can lift the phase to 1, which would index column 256.
                if (col >= 0 && col < 256)
                {
                    // The limit applies to the stored reading; the follower's own state keeps the
                    // higher level.
                    outputLevel = juce::jmin (outputLevel, 1.0f);
                    inputLevel = juce::jmin (inputLevel, 1.0f);
                    rows[0][(size_t)col] = std::sqrt (outputLevel);
                    rows[1][(size_t)col] = std::sqrt (inputLevel);
                }
                // Checked only when a column is due. The time limit is 1600 samples at 48 kHz.
                // Rows are not cleared afterwards, so columns not yet rewritten show older levels.
                if (col == 89 || samplesSinceRow > sampleRate / 30)
                {
                    // A queue without room for a whole row drops it.
                    if (queued[0] + 256 <= queueCapacity - 1)
                    {
                        queued[0] += 256;
                        result.outputRows.push_back (rows[0]);
                    }
                    if (queued[1] + 256 <= queueCapacity - 1)
                    {
                        queued[1] += 256;
                        result.inputRows.push_back (rows[1]);
                    }
                    // Restarts even when the queues were full and the row was dropped.
                    samplesSinceRow = 0;
                }
                samplesSinceColumn = 0;
            }
        }
        if (block.drainQueuesAfter)
            queued[0] = queued[1] = 0;

        result.output = main;
        return result;
    }

private:
    static void scale (float& sample, float factor)
    {
        if (factor == 1)
            return;
        // Assigning 0 instead of multiplying silences infinite and NaN samples too.
        if (factor == 0)
            sample = 0;
        else
            sample *= factor;
    }

    const double sampleRate;
    const Layout layout;

    // With lastBlockSize at 0, a stopped engine's first block starts at position 0.
    juce::int64 samplePosition = 0;
    int lastBlockSize = 0;
    bool wasPlaying = false;
    int currentOffset = 0, lastOffset = 0, lastCycleLength = 0;
    int fadeLength = 0, fadeCounter = 0;
    float fadeStartValue = 0, lastValidValue = 0;
    double previousPhase = 0;
    float playPosition = 0;

    juce::dsp::BallisticsFilter<float> envelopeSmoother, inputFollower, outputFollower;
    juce::SmoothedValue<float> ampSmoother, ampModSmoother, mixSmoother;
    juce::dsp::StateVariableTPTFilter<float> filter;
    int currentMode = 0;

    std::array<std::vector<float>, 2> rows;
    float outputLevel = 0, inputLevel = 0;
    int samplesSinceColumn = 0, samplesSinceRow = 0;
    // One slot stays free: seven rows take 1792 values, and an eighth would need 2048, above the
    // limit of 2047.
    static constexpr int queueCapacity = 2048;
    int queued[2] = {0, 0};
};
} // namespace

float envelopeAt (const std::array<Point, 100>& points, float x)
{
    // Up to the first node the envelope is flat, whatever that node's en says.
    if (points[0].nodeX >= x)
        return points[0].nodeY;

    int last = (int)points.size() - 1;
    for (int k = 1; k < (int)points.size(); ++k)
    {
        // The first disabled point ends the list, so enabled points behind a gap have no effect.
        if (points[(size_t)k].en != 1.0f)
        {
            last = k - 1;
            break;
        }
        // Of several nodes at the same x the first one met gives the height, so a vertical step
        // takes its new height only just after x.
        if (points[(size_t)k].nodeX == x)
            return points[(size_t)k].nodeY;
        if (points[(size_t)k - 1].nodeX < x && x < points[(size_t)k].nodeX)
            return segment (points[(size_t)k - 1], points[(size_t)k].nodeX, points[(size_t)k].nodeY, x);
    }

    const auto& end = points[(size_t)last];
    if (end.nodeX == x)
        return end.nodeY;
    // Written as a negation so that NaN also ends here and returns 0.
    if (!(x > end.nodeX))
        return 0;
    // The last node's own shape leads back to the first node's height at x = 1, which makes the
    // cycle join up.
    return segment (end, 1.0f, points[0].nodeY, x);
}

std::vector<BlockResult> run (double sampleRate, const Layout& layout, const std::vector<Block>& blocks,
                              const Input& input)
{
    // One engine serves the whole run; a fresh one per block would restart the ramps, fades and
    // timeline.
    Engine engine (sampleRate, layout);
    std::vector<BlockResult> results;
    int firstSample = 0;
    for (const auto& block : blocks)
    {
        results.push_back (engine.process (block, input, firstSample));
        firstSample += block.numSamples;
    }
    return results;
}
} // namespace ReferenceEngine
