#pragma once

#include "engine/TriggerDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <string>
#include <vector>

// Test material for the trigger detector made of real recorded drum hits: Debian's hydrogen-drumkits
// package (GPL-2) installs free recorded kits, read here from the system at run time. Hits are placed at
// known positions over noise and a sustained bass, and detections are scored against where each hit
// rises out of what was there before.
namespace DrumMaterial
{
enum class Kind
{
    kick,
    snare,
    clap,
    tom,
    hat
};

const char* nameOf (Kind kind);

// Empty when the package's kits are installed; otherwise what is missing and how to install it.
std::string missingPackage();

// One recorded hit, mono, at the material's rate, with its own onset: the first sample whose magnitude
// reaches onsetFraction of the hit's peak. The recordings start at or just before the stroke, so that
// sample is where the hit rises out of the silence (or the recording's own noise floor) before it.
struct Recording
{
    std::string file;
    Kind kind;
    std::vector<float> samples;
    int onset = 0;
    float peak = 0.0f;
    float bandPeakDb[3] = {}; // bandPeakDb() of each band
};
constexpr float onsetFraction = 0.03f; // -30 dB under the hit's peak

// A recording's peak in a detection band (ParameterIds::TriggerBand), in dB against its own peak: through a
// second-order Butterworth low-pass at 150 Hz or high-pass at 2.5 kHz of its own, written out here.
float bandPeakDb (const Recording& recording, int band, double sampleRate);

// The recordings of a kind, read from the kits and converted to the rate (three or four of each kind).
const std::vector<Recording>& recordings (Kind kind, double sampleRate);

struct PlacedHit
{
    std::int64_t onset; // in the part's samples
    Kind kind;
    float peakDb; // the hit's own peak, in dBFS
    std::string file;
    float bandPeakDb[3]; // its peak in each detection band, in dBFS
};

// What plays under the hits. Levels are peaks in dBFS; below -200 leaves a component out.
struct Bed
{
    float whiteNoiseDb = -200.0f;
    float pinkNoiseDb = -200.0f;
    float bass55Db = -200.0f;
    float bass41Db = -200.0f;
};

struct Part
{
    double sampleRate = 44100.0;
    std::vector<float> left, right;
    std::vector<PlacedHit> hits;

    int length() const { return (int)left.size(); }
};

// The hits of a part whose peak in the band is at least `fromDb` and below `toDb`.
std::vector<PlacedHit> hitsInBand (const Part& part, int band, float fromDb, float toDb = 1000.0f);

// A voice of a played part: one kind of hit, at peaks (dBFS) taken in turn.
struct Voice
{
    Kind kind;
    std::vector<float> peaksDb;
};

// How far above what already plays around its onset (the peak of the decays of earlier hits and of the bed
// over the 50 ms before it) a placed hit's first attackMs must peak: a hit whose attack lies under the
// decay of a louder one does not rise out of it at any one sample, and a part leaves such a stroke out.
constexpr float clearRiseDb = 9.0f;
constexpr double attackMs = 1.0;

// A played drum part: hits of the voices in turn, on a swung sixteenth grid with an irregular human
// timing, each with its full decay and room sound, mixed over the bed. Hits are never closer than
// minimumGapMs; the seed picks the pattern.
Part playedPart (double sampleRate, const std::vector<Voice>& voices, const Bed& bed, double seconds,
                 unsigned seed, double minimumGapMs = 110.0);

// Adds a component of a bed (or a whole bed) into a part's channels.
void addBed (Part& part, const Bed& bed, unsigned seed);

// Places one recording at an onset position with the given peak (its own onset lands on `onset`).
void place (Part& part, const Recording& recording, std::int64_t onset, float peakDb);

// Each onset the detector reported, and the first sample of the call that reported it.
struct Detection
{
    std::int64_t onset;
    std::int64_t reportedInCallStartingAt;
};

// Runs a detector over the part in calls of the block sizes given in turn (one size for equal calls).
std::vector<Detection> detect (TriggerDetector& detector, const Part& part,
                               const TriggerDetector::Settings& settings, const std::vector<int>& blockSizes);

// Where the engine restarts for a detection with `lookaheadSamples` of lookahead: at the onset when the
// report came early enough to place it, otherwise at the first sample still to come.
std::int64_t restartFor (const Detection& detection, int lookaheadSamples);

struct Score
{
    std::vector<double> errorsMs; // restart minus onset, for each hit found
    int missed = 0;
    int extra = 0;

    double largestErrorMs() const;
    double medianErrorMs() const;
};

// Matches each expected hit with the restart nearest its onset within matchMs; restarts matched to none
// and not within matchMs of a tolerated hit (one whose level leaves open whether it should fire) are
// extra.
Score score (const std::vector<PlacedHit>& expected, const std::vector<Detection>& detections,
             int lookaheadSamples, double sampleRate, const std::vector<PlacedHit>& tolerated = {},
             double matchMs = 10.0);

// Scores a part against a threshold in a band: hits 6 dB or more above it must be found, hits more than
// 6 dB below it must not fire, and those between may do either.
Score scoreAgainstThreshold (const Part& part, int band, float thresholdDb,
                             const std::vector<Detection>& detections, int lookaheadSamples);
} // namespace DrumMaterial
