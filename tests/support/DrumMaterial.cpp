#include "support/DrumMaterial.h"

#include "engine/ParameterIds.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <random>

namespace DrumMaterial
{
namespace
{
const char* const kitsFolder = "/usr/share/hydrogen/data/drumkits";

struct Source
{
    Kind kind;
    const char* path; // under kitsFolder
};

// Acoustic and electronic kits, close and room miked. Each rises out of its own silence or noise floor
// within a few samples, so that where it starts is plain.
const Source sources[] = {
    {Kind::kick, "The Black Pearl 1.0/PearlKick-Hard.wav"},
    {Kind::kick, "Millo_MultiLayered2/bd_01.flac"},
    {Kind::kick, "HardElectro1/HardHse_K_02.flac"},
    {Kind::kick, "ForzeeStereo/Kick-1.wav"},
    {Kind::kick, "ForzeeStereo/Kick-2.wav"},
    {Kind::snare, "ForzeeStereo/Snare-3.wav"},
    {Kind::snare, "ColomboAcousticDrumkit/snare-opaque-normal-mic-rimshot7.flac"},
    {Kind::snare, "ElectricEmpireKit/EE_Snare_2.flac"},
    {Kind::snare, "The Black Pearl 1.0/PearlSnare-Hard.wav"},
    {Kind::clap, "Gimme A Hand 1.0/HandClap-Hard.wav"},
    {Kind::clap, "HardElectro1/Amp_Clap_1.flac"},
    {Kind::clap, "Millo_MultiLayered2/clap_02.flac"},
    {Kind::tom, "ForzeeStereo/TomLow-3.wav"},
    {Kind::tom, "ColomboAcousticDrumkit/tom-low-1.flac"},
    {Kind::tom, "ForzeeStereo/TomHigh-0.wav"},
    {Kind::tom, "The Black Pearl 1.0/PearlTom1-Hard.wav"},
    {Kind::hat, "ForzeeStereo/HiHatClosed-1.wav"},
    {Kind::hat, "Millo_MultiLayered2/hhclosed_02.flac"},
    {Kind::hat, "HardElectro1/Hard_CHH_02.flac"},
};

std::vector<float> readMono (const juce::File& file, double sampleRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return {};

    const auto length = (int)reader->lengthInSamples;
    juce::AudioBuffer<float> buffer ((int)reader->numChannels, length);
    reader->read (&buffer, 0, length, 0, true, true);

    std::vector<float> mono ((size_t)length, 0.0f);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < length; ++i)
            mono[(size_t)i] += buffer.getSample (channel, i) / (float)buffer.getNumChannels();

    if (std::abs (reader->sampleRate - sampleRate) < 0.5)
        return mono;

    const auto ratio = reader->sampleRate / sampleRate;
    std::vector<float> converted ((size_t)((double)length / ratio), 0.0f);
    juce::WindowedSincInterpolator interpolator;
    // The interpolator reads ahead of what it writes: pad the input so it never runs off the end.
    mono.resize (mono.size() + 256, 0.0f);
    interpolator.process (ratio, mono.data(), converted.data(), (int)converted.size());
    return converted;
}

Recording recordingOf (const Source& source, double sampleRate)
{
    Recording recording;
    recording.file = source.path;
    recording.kind = source.kind;
    recording.samples = readMono (juce::File (kitsFolder).getChildFile (source.path), sampleRate);
    for (auto sample : recording.samples)
        recording.peak = std::max (recording.peak, std::abs (sample));
    const auto onset =
        std::find_if (recording.samples.begin(), recording.samples.end(),
                      [&] (float sample) { return std::abs (sample) >= onsetFraction * recording.peak; });
    recording.onset = (int)(onset - recording.samples.begin());
    for (int band = 0; band < 3; ++band)
        recording.bandPeakDb[band] = bandPeakDb (recording, band, sampleRate);
    return recording;
}

struct Biquad
{
    double b0, b1, b2, a1, a2;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    double next (double x)
    {
        const auto y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The analogue prototype 1 / (s^2 + sqrt2 s + 1) through the bilinear transform, prewarped at the cutoff.
Biquad butterworth (double cutoffHz, double sampleRate, bool highPass)
{
    const auto w = std::tan (juce::MathConstants<double>::pi * cutoffHz / sampleRate);
    const auto d = 1.0 + std::sqrt (2.0) * w + w * w;
    const auto a1 = 2.0 * (w * w - 1.0) / d, a2 = (1.0 - std::sqrt (2.0) * w + w * w) / d;
    if (highPass)
        return {1.0 / d, -2.0 / d, 1.0 / d, a1, a2};
    return {w * w / d, 2.0 * w * w / d, w * w / d, a1, a2};
}

float gainOf (float db)
{
    return db <= -200.0f ? 0.0f : std::pow (10.0f, db / 20.0f);
}
} // namespace

const char* nameOf (Kind kind)
{
    switch (kind)
    {
    case Kind::kick:
        return "kick";
    case Kind::snare:
        return "snare";
    case Kind::clap:
        return "clap";
    case Kind::tom:
        return "tom";
    case Kind::hat:
        return "hat";
    }
    return "?";
}

std::string missingPackage()
{
    for (const auto& source : sources)
        if (!juce::File (kitsFolder).getChildFile (source.path).existsAsFile())
            return std::string ("the recorded drum kits are missing (") + kitsFolder + "/" + source.path +
                   "): install Debian's package hydrogen-drumkits (scripts/setup.sh does)";
    return {};
}

const std::vector<Recording>& recordings (Kind kind, double sampleRate)
{
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::vector<Recording>> cache;
    const std::lock_guard<std::mutex> lock (mutex);

    auto& entry = cache[{(int)kind, (int)std::lround (sampleRate)}];
    if (entry.empty())
        for (const auto& source : sources)
            if (source.kind == kind)
            {
                auto recording = recordingOf (source, sampleRate);
                if (recording.peak > 0.0f)
                    entry.push_back (std::move (recording));
            }
    return entry;
}

float bandPeakDb (const Recording& recording, int band, double sampleRate)
{
    if (band == ParameterIds::fullBand)
        return 0.0f;
    auto filter = band == ParameterIds::lowBand ? butterworth (150.0, sampleRate, false)
                                                : butterworth (2500.0, sampleRate, true);
    double peak = 0.0;
    for (auto sample : recording.samples)
        peak = std::max (peak, std::abs (filter.next (sample)));
    return juce::Decibels::gainToDecibels ((float)peak / recording.peak, -200.0f);
}

std::vector<PlacedHit> hitsInBand (const Part& part, int band, float fromDb, float toDb)
{
    std::vector<PlacedHit> hits;
    for (const auto& hit : part.hits)
        if (hit.bandPeakDb[band] >= fromDb && hit.bandPeakDb[band] < toDb)
            hits.push_back (hit);
    return hits;
}

void place (Part& part, const Recording& recording, std::int64_t onset, float peakDb)
{
    const auto gain = gainOf (peakDb) / recording.peak;
    const auto start = onset - recording.onset;
    for (size_t i = 0; i < recording.samples.size(); ++i)
    {
        const auto at = start + (std::int64_t)i;
        if (at < 0 || at >= part.length())
            continue;
        part.left[(size_t)at] += gain * recording.samples[i];
        part.right[(size_t)at] += gain * recording.samples[i];
    }
    part.hits.push_back ({onset,
                          recording.kind,
                          peakDb,
                          recording.file,
                          {peakDb, peakDb + recording.bandPeakDb[ParameterIds::lowBand],
                           peakDb + recording.bandPeakDb[ParameterIds::highBand]}});
    std::sort (part.hits.begin(), part.hits.end(),
               [] (const PlacedHit& a, const PlacedHit& b) { return a.onset < b.onset; });
}

void addBed (Part& part, const Bed& bed, unsigned seed)
{
    std::mt19937 random (seed);
    std::normal_distribution<float> gaussian (0.0f, 1.0f);
    // Gaussian noise peaks near four times its RMS level.
    const auto white = gainOf (bed.whiteNoiseDb) / 4.0f, pink = gainOf (bed.pinkNoiseDb) / 4.0f;
    const auto bass55 = gainOf (bed.bass55Db), bass41 = gainOf (bed.bass41Db);
    const auto twoPi = juce::MathConstants<double>::twoPi;

    // Pink noise from white through Paul Kellet's economy filter (within 0.5 dB of -3 dB per octave).
    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    for (int i = 0; i < part.length(); ++i)
    {
        const auto noise = gaussian (random);
        b0 = 0.99765f * b0 + noise * 0.0990460f;
        b1 = 0.96300f * b1 + noise * 0.2965164f;
        b2 = 0.57000f * b2 + noise * 1.0526913f;
        const auto pinkSample = (b0 + b1 + b2 + noise * 0.1848f) * 0.2f;

        // The bass swells in over the first 200 ms, as an established tone under the part would.
        const auto t = (double)i / part.sampleRate;
        const auto swell = (float)std::min (1.0, t / 0.2);
        const auto sample = white * gaussian (random) + pink * pinkSample +
                            swell * (bass55 * (float)std::sin (twoPi * 55.0 * t) +
                                     bass41 * (float)std::sin (twoPi * 41.2 * t + 1.0));
        part.left[(size_t)i] += sample;
        part.right[(size_t)i] += sample;
    }
}

// The peak of a hit's first attackMs from its onset, at the hit's peak.
float attackPeakDb (const Recording& recording, float peakDb, double sampleRate)
{
    const auto end =
        std::min (recording.samples.size(), (size_t)(recording.onset + attackMs * sampleRate / 1000.0));
    float peak = 0.0f;
    for (auto i = (size_t)recording.onset; i < end; ++i)
        peak = std::max (peak, std::abs (recording.samples[i]));
    return peakDb + juce::Decibels::gainToDecibels (peak / recording.peak, -200.0f);
}

float peakAround (const Part& part, std::int64_t from, std::int64_t to)
{
    float peak = 0.0f;
    for (auto i = std::max<std::int64_t> (0, from); i < std::min<std::int64_t> (to, part.length()); ++i)
        peak = std::max (peak, std::abs (part.left[(size_t)i]));
    return peak;
}

Part playedPart (double sampleRate, const std::vector<Voice>& voices, const Bed& bed, double seconds,
                 unsigned seed, double minimumGapMs)
{
    Part part;
    part.sampleRate = sampleRate;
    part.left.assign ((size_t)(seconds * sampleRate), 0.0f);
    part.right = part.left;
    addBed (part, bed, seed + 1);

    // 104 beats a minute, sixteenths swung 62 %, each stroke up to 9 ms early or late, and a third of the
    // steps left out, so the gaps between hits vary from one step to several.
    std::mt19937 random (seed);
    std::uniform_real_distribution<double> human (-9.0, 9.0);
    std::uniform_int_distribution<int> skip (0, 2);
    const auto beatMs = 60000.0 / 104.0;
    const auto swing = 0.62;
    const auto msToSamples = sampleRate / 1000.0;

    std::vector<size_t> played (voices.size(), 0);
    size_t voice = 0;
    double lastMs = -1.0e9;
    for (int step = 1;; ++step)
    {
        const auto eighthMs = beatMs / 2.0;
        const auto ms = (step / 2) * eighthMs + (step % 2) * eighthMs * swing + human (random);
        const auto onset = (std::int64_t)std::llround (ms * msToSamples);
        if (onset > part.length() - (std::int64_t) (0.05 * sampleRate))
            break;
        if (skip (random) == 0 || ms - lastMs < minimumGapMs)
            continue;

        // The voices play in turn, each through its recordings and peaks; a stroke left out below still
        // takes its turn.
        const auto index = voice++ % voices.size();
        const auto turn = played[index]++;
        const auto& kindRecordings = recordings (voices[index].kind, sampleRate);
        const auto& recording = kindRecordings[turn % kindRecordings.size()];
        const auto peakDb = voices[index].peaksDb[turn % voices[index].peaksDb.size()];

        // A hit whose attack lies under the decay of a louder one does not rise out of it at any one
        // sample: such a stroke is left out.
        const auto under = peakAround (part, onset - (std::int64_t) (50.0 * msToSamples),
                                       onset + (std::int64_t) (2.0 * msToSamples));
        if (attackPeakDb (recording, peakDb, sampleRate) <
            juce::Decibels::gainToDecibels (under, -200.0f) + clearRiseDb)
            continue;

        place (part, recording, onset, peakDb);
        lastMs = ms;
    }
    return part;
}

std::vector<Detection> detect (TriggerDetector& detector, const Part& part,
                               const TriggerDetector::Settings& settings, const std::vector<int>& blockSizes)
{
    std::vector<Detection> detections;
    int onsets[16];
    size_t nextSize = 0;
    for (int start = 0; start < part.length();)
    {
        const auto size = std::min (blockSizes[nextSize++ % blockSizes.size()], part.length() - start);
        const float* channels[] = {part.left.data() + start, part.right.data() + start};
        const auto found = detector.process (channels, 2, size, settings, onsets, 16);
        for (int k = 0; k < found; ++k)
            detections.push_back ({start + (std::int64_t)onsets[k], start});
        start += size;
    }
    return detections;
}

std::int64_t restartFor (const Detection& detection, int lookaheadSamples)
{
    // The output is delayed by the lookahead: the onset is at output sample onset + lookahead, and the
    // call that reported it writes output from its first sample on.
    return std::max (detection.onset + lookaheadSamples, detection.reportedInCallStartingAt) -
           lookaheadSamples;
}

double Score::largestErrorMs() const
{
    double largest = 0.0;
    for (auto error : errorsMs)
        largest = std::max (largest, std::abs (error));
    return largest;
}

double Score::medianErrorMs() const
{
    if (errorsMs.empty())
        return 0.0;
    auto sorted = errorsMs;
    std::sort (sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
}

Score score (const std::vector<PlacedHit>& expected, const std::vector<Detection>& detections,
             int lookaheadSamples, double sampleRate, const std::vector<PlacedHit>& tolerated, double matchMs)
{
    Score result;
    std::vector<bool> used (detections.size(), false);
    const auto matchSamples = matchMs * sampleRate / 1000.0;
    const auto distanceOf = [&] (size_t k, const PlacedHit& hit)
    { return std::abs ((double)(restartFor (detections[k], lookaheadSamples) - hit.onset)); };
    for (const auto& hit : expected)
    {
        int best = -1;
        double bestDistance = matchSamples;
        for (size_t k = 0; k < detections.size(); ++k)
            if (!used[k] && distanceOf (k, hit) <= bestDistance)
            {
                best = (int)k;
                bestDistance = distanceOf (k, hit);
            }
        if (best < 0)
        {
            ++result.missed;
            continue;
        }
        used[(size_t)best] = true;
        const auto error = restartFor (detections[(size_t)best], lookaheadSamples) - hit.onset;
        result.errorsMs.push_back ((double)error * 1000.0 / sampleRate);
    }
    for (size_t k = 0; k < detections.size(); ++k)
        if (!used[k] &&
            std::none_of (tolerated.begin(), tolerated.end(),
                          [&] (const PlacedHit& hit) { return distanceOf (k, hit) <= matchSamples; }))
            ++result.extra;
    return result;
}

Score scoreAgainstThreshold (const Part& part, int band, float thresholdDb,
                             const std::vector<Detection>& detections, int lookaheadSamples)
{
    return score (hitsInBand (part, band, thresholdDb + 6.0f), detections, lookaheadSamples, part.sampleRate,
                  hitsInBand (part, band, thresholdDb - 6.0f, thresholdDb + 6.0f));
}
} // namespace DrumMaterial
