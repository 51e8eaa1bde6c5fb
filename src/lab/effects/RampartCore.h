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

    struct Step
    {
        float drive, output, mix, threshold, ratio, knee, amount, ceiling, makeup;
    };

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

    void applySettings() noexcept;
    void updateTimeConstants() noexcept;
    void designCrossovers() noexcept;
    bool advanceCrossovers() noexcept;
    void clearSignalState() noexcept;
    Step advanceSmoothers() noexcept;

    /** True when no smoother (crossovers included) has a ramp pending: every step then gives the targets. */
    bool smoothersSettled() const noexcept;
    Step targetStep() const noexcept;

    void processFullBand (float* left, float* right, int numSamples, const BlockConstants& k) noexcept;
    void processOversampled (float* left, float* right, int numSamples, const BlockConstants& k) noexcept;
    template <bool settled>
    void processTwoBand (float* left, float* right, int numSamples, const BlockConstants& k) noexcept;
    template <bool settled, bool bandLanes>
    void processThreeBand (float* left, float* right, int numSamples, const BlockConstants& k) noexcept;

    float fullBandGainDb (float driveLeft, float driveRight, const Step& s, const BlockConstants& k) noexcept;

    /** The full-band dynamics of one sample: drive, gain computer, GLUE saturation, make-up and LIMIT push. */
    struct Dynamics
    {
        float wetLeft, wetRight, analysisInput;
    };
    Dynamics fullBandDynamics (float xLeft, float xRight, const Step& s, const BlockConstants& k) noexcept;
    void compressBand (float& left, float& right, int band, const Step& s, const BlockConstants& k) noexcept;

    /** The three band detectors of a 3-band block, band b in lane b (lane 3 runs unused). */
    struct BandLanes
    {
        rampart::CrossoverPair::Lanes envelopeDb, meanSquare, hpOutLeft, hpOutRight, hpInLeft, hpInRight, gainDb, peak,
            blockPeak, reductionDb;
    };
    BandLanes loadBandLanes() const noexcept;
    void storeBandLanes (const BandLanes& lanes) noexcept;

    /** compressBand for the three bands at once, lane by lane the same arithmetic; not for UP/DOWN. */
    void compressBandLanes (rampart::CrossoverPair::Lanes& left, rampart::CrossoverPair::Lanes& right, BandLanes& b,
                            const Step& s, const BlockConstants& k) noexcept;
    void finishSample (float yLeft, float yRight, float dryLeft, float dryRight, float analysisInput, float outputGain,
                       float mix, float ceiling, const BlockConstants& k, float& outLeft, float& outRight) noexcept;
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

    juce::AudioBuffer<float> processingBuffer;
    juce::AudioBuffer<float> sideBuffer;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;

    RampartSpectrum analysis;
    RampartMeterRing meterRing;
};
} // namespace tonekiln::lab
