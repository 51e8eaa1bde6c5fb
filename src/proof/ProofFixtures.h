#pragma once

// The synthetic sources of the LAB proof: five WAV fixtures made from decaying partials and seeded
// noise, written byte for byte the same on every run.

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace tonekiln
{
struct ProofPartial
{
    double amplitude = 0.0;
    double decaySec = 1.0;
    double frequency = 0.0;
};

struct ProofFixture
{
    juce::String fileName;
    juce::String label;
    int sampleRate = 44100;
    int channels = 2;
    double seconds = 0.0;
    std::function<float (int channel, juce::int64 frame, double rate)> generator;
    juce::int64 startFrame = 0; // where the five-lane project places it

    juce::int64 frames() const { return (juce::int64) (sampleRate * seconds); }
};

/** amplitude x exp(-t / decay) x sin(2 pi f k t), k = 1.004 on every channel but the first. */
float decayingPartial (const ProofPartial& partial, int channel, juce::int64 frame, double rate);
float metallicHitSample (int channel, juce::int64 frame, double rate);
float subImpactSample (int channel, juce::int64 frame, double rate);
/** Noise that depends on the frame only, shaped by a linear attack and an exponential decay. */
float noiseLayerSample (double amplitude, double attackSec, double decaySec, juce::int64 frame, double rate);

/** The five fixtures in their table order. */
const std::vector<ProofFixture>& proofFixtures();

/** The generation candidate k (0 to 3: "A" to "D", "cand_a.wav" to "cand_d.wav"): 2 seconds of a
    decaying sine at 180 + 90 k Hz, the same on both channels. */
ProofFixture proofCandidate (int k);

/** Writes the fixture as 24-bit PCM WAV; false when the writer could not be made or the write failed. */
bool writeFixtureWav (const ProofFixture& fixture, const juce::File& file);
} // namespace tonekiln
