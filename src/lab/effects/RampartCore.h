#pragma once

// The processing core of the RAMPART dynamics processor: settings in force, smoothed values,
// detectors, the band split, the clip/ceiling output stage with its optional 2x oversampled clip,
// the spectrum analysis and the meter ring. Real-time: process() allocates, locks and waits on
// nothing; everything it needs is made in prepare() or at construction.

#include <array>
#include <memory>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "RampartCrossover.h"
#include "RampartCrossoverPair.h"
#include "RampartDetector.h"
#include "RampartMeterRing.h"
#include "RampartSettings.h"
#include "RampartSpectrum.h"

namespace tonekiln::lab
{
class RampartCore
{
public:
    RampartCore();
    ~RampartCore();

    /** Copies the settings as given and derives the settings in force from them. */
    void setSettings (const RampartSettings& settings) noexcept;

    void prepare (double rate, int maximumBlock, int numChannels);
    void reset() noexcept;

    /** Processes one or two channels in place; channel 0 is left. */
    void process (float* const* channelData, int numChannels, int numSamples) noexcept;

    /** Consumer side of the meter ring; safe from another thread while process() runs. */
    bool popMeters (RampartMeterSnapshot& record) noexcept { return meterRing.pop (record); }

    const RampartSettings& effectiveSettings() const noexcept { return effective; }
    const RampartSpectrum& spectrum() const noexcept { return analysis; }

private:
    using Smoothed = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;
    using Biquad = rampart::CrossoverBiquad;

    /** How a block runs: its settings in force, read once. */
    struct BlockConstants
    {
        int mode, detector, clip;
        float highPassAlpha, balance;
        float limitBoostDb;
        float trims[3];
        bool stereo;
    };

    enum CrossoverIndex
    {
        lowSplitLowPass1,
        lowSplitLowPass2,
        lowSplitHighPass1,
        lowSplitHighPass2,
        highSplitLowPass1,
        highSplitLowPass2,
        highSplitHighPass1,
        highSplitHighPass2,
        highSplitAllPass,
        numCrossoverFilters
    };

    /** Blocks run in chunks of at most this many samples, stage by stage: each stage runs over the
        whole chunk before the next, so the library functions run on many values at once while every
        sample goes through the same arithmetic as it would alone. */
    static constexpr int chunkSize = 64;
    using Lanes = rampart::Lanes;

    /** The smoothed values of each sample of a chunk. */
    struct Steps
    {
        float drive[chunkSize], output[chunkSize], mix[chunkSize], threshold[chunkSize], ratio[chunkSize],
            knee[chunkSize], amount[chunkSize], ceiling[chunkSize], makeup[chunkSize];
    };

    /** What the stages of a chunk hand on: the driven input, the bands (band b in lane b), the
        wet signal before the clip, and room for the library functions' arguments. */
    struct Chunk
    {
        Steps steps;
        float driveLeft[chunkSize], driveRight[chunkSize], analysisInput[chunkSize];
        float wetLeft[chunkSize], wetRight[chunkSize];
        Lanes bandsLeft[chunkSize], bandsRight[chunkSize];
        Lanes offsets[chunkSize], results[chunkSize], gainsDb[chunkSize];
        float scratch[8 * chunkSize];
    };

    /** The three band detectors of a multiband block, band b in lane b (lane 3 runs unused). */
    struct BandLanes
    {
        Lanes envelopeDb, meanSquare, hpOutLeft, hpOutRight, hpInLeft, hpInRight, gainDb, peak, blockPeak, reductionDb;
    };

    void applySettings() noexcept;
    void updateTimeConstants() noexcept;
    void designCrossovers() noexcept;
    bool advanceCrossovers() noexcept;
    void clearSignalState() noexcept;

    /** True when no smoother (crossovers included) has a ramp pending: every step then gives the targets. */
    bool smoothersSettled() const noexcept;

    /** The smoothed values of the chunk's n samples: the targets when settled, else one step each. */
    void fillSteps (int n, bool settled) noexcept;

    void processFullBand (float* left, float* right, int numSamples, bool settled, const BlockConstants& k) noexcept;
    void processOversampled (float* left, float* right, int numSamples, bool settled, const BlockConstants& k) noexcept;
    template <bool settled>
    void processTwoBand (float* left, float* right, int numSamples, const BlockConstants& k) noexcept;
    template <bool settled>
    void processThreeBand (float* left, float* right, int numSamples, const BlockConstants& k) noexcept;

    /** The full-band dynamics of a chunk: drive, detector, gain computer, GLUE saturation, make-up
        and LIMIT push, into the wet signal and the analysis input. */
    void fullBandDynamics (const float* left, const float* right, int n, const BlockConstants& k) noexcept;

    /** The detectors, gain computers and GLUE saturation of the bands of a chunk, in place. In a
        2-band block the mid lane carries no band and its detector is not stored. */
    void compressBands (int n, BandLanes& b, const BlockConstants& k) noexcept;

    /** Clip, output gain, output analysis, parallel mix and ceiling of a chunk. */
    void finishChunk (float* wetLeft, float* wetRight, const float* analysisInput, const float* dryLeft,
                      const float* dryRight, const float* outputGains, const float* mixes, const float* ceilings,
                      int clip, bool stereo, float* left, float* right, int n) noexcept;

    BandLanes loadBandLanes() const noexcept;
    void storeBandLanes (const BandLanes& lanes, bool twoBand) noexcept;
    void publishMeters() noexcept;

    RampartSettings requested;
    RampartSettings effective;
    double sampleRate = 44100.0;

    Smoothed driveGain, outputGain, mixAmount, thresholdDb, ratio, kneeDb, amount, ceilingGain, makeupGain;
    Smoothed lowCrossover, highCrossover;

    float attackCoeff = 0.0f, releaseCoeff = 0.0f;
    float lastAttackMs = -1.0f, lastReleaseMs = -1.0f;
    bool prepared = false, oversamplerReady = false;
    int channels = 2, maxBlock = 256;
    int lastQuality = -1;
    int blockCount = 0;

    rampart::DetectorState detector;
    std::array<rampart::DetectorState, 3> bandDetectors;
    std::array<Biquad, numCrossoverFilters> crossovers;
    float designedLowHz = -1.0f, designedHighHz = -1.0f;
    int designedBandMode = -1;

    bool ceilingActive = false;
    float inputPeak = 0.0f, outputPeak = 0.0f;
    float compressorReductionDb = 0.0f, ceilingReductionDb = 0.0f;
    std::array<float, 3> bandGainDb{}, bandLevel{}, bandPeak{};

    Chunk chunk;
    juce::AudioBuffer<float> processingBuffer;
    juce::AudioBuffer<float> sideBuffer;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;

    RampartSpectrum analysis;
    RampartMeterRing meterRing;
};
} // namespace tonekiln::lab
