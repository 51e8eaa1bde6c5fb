#include "RampartCore.h"

#include <algorithm>
#include <cmath>

#include <xmmintrin.h>

namespace tonekiln::lab
{
namespace
{
using namespace rampart;

/** NaN reads as 0, as a missing value does; infinities land on the bounds. */
float clampSetting (float value, float low, float high) noexcept
{
    return std::clamp (std::isnan (value) ? 0.0f : value, low, high);
}

float dbToLinear (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}

int rampSteps (double sampleRate) noexcept
{
    return (int) std::floor ((double) 0.015f * sampleRate);
}

float timeCoefficient (float milliseconds, double sampleRate) noexcept
{
    const auto n = (double) milliseconds * 0.001 * sampleRate;
    return n > 1.0 ? (float) std::exp (-1.0 / n) : 0.0f;
}

/** tanh within a few float steps, at a fraction of the library's cost: a series near 0, where the
    exponential form would cancel, and the exponential form elsewhere. */
float saturate (float x) noexcept
{
    const auto magnitude = std::abs (x);

    if (magnitude < 0.0625f)
    {
        const auto x2 = x * x;
        return x * (1.0f + x2 * (-1.0f / 3.0f + x2 * (2.0f / 15.0f + x2 * (-17.0f / 315.0f))));
    }

    if (magnitude > 9.0f)
        return std::copysign (1.0f, x);

    return std::copysign (1.0f - 2.0f / (std::exp (2.0f * magnitude) + 1.0f), x);
}

float applyClip (float y, int clip) noexcept
{
    if (clip == RampartSettings::clipSoft)
        return saturate (y);

    if (clip == RampartSettings::clipHard)
        return std::clamp (y, -1.0f, 1.0f);

    return y;
}

float glue (float y, float amount) noexcept
{
    const auto a = 0.15f * amount;
    return saturate (1.5f * y) * a * (2.0f / 3.0f) + y * (1.0f - a);
}

float bandLevelOf (float peak) noexcept
{
    return std::clamp ((levelToDb (peak) + 60.0f) / 60.0f, 0.0f, 1.0f);
}
} // namespace

RampartCore::RampartCore()
{
    applySettings();
}

RampartCore::~RampartCore() = default;

void RampartCore::setSettings (const RampartSettings& settings) noexcept
{
    requested = settings;
    applySettings();
}

void RampartCore::applySettings() noexcept
{
    auto& e = effective;
    const auto& r = requested;

    e.mode = std::clamp (r.mode, 0, 4);
    e.detector = std::clamp (r.detector, 0, 2);
    e.clip = std::clamp (r.clip, 0, 2);
    e.autoMakeup = r.autoMakeup;
    e.driveDb = clampSetting (r.driveDb, -12.0f, 24.0f);
    e.thresholdDb = clampSetting (r.thresholdDb, -60.0f, 0.0f);
    e.ratio = clampSetting (r.ratio, 1.0f, 20.0f);
    e.amount = clampSetting (r.amount, 0.0f, 1.0f);
    e.attackMs = clampSetting (r.attackMs, 0.1f, 100.0f);
    e.releaseMs = clampSetting (r.releaseMs, 10.0f, 1500.0f);
    e.kneeDb = clampSetting (r.kneeDb, 0.0f, 24.0f);
    e.makeupDb = clampSetting (r.makeupDb, -24.0f, 24.0f);
    e.outputDb = clampSetting (r.outputDb, -24.0f, 12.0f);
    e.ceilingDb = clampSetting (r.ceilingDb, -24.0f, 0.0f);
    e.mix = clampSetting (r.mix, 0.0f, 1.0f);
    e.detectorHpfHz = clampSetting (r.detectorHpfHz, 20.0f, 300.0f);
    e.bandMode = std::clamp (r.bandMode, 0, 2);
    e.lowCrossoverHz = clampSetting (r.lowCrossoverHz, 60.0f, 400.0f);
    e.highCrossoverHz = clampSetting (r.highCrossoverHz, 800.0f, 8000.0f);
    e.lowTrimDb = clampSetting (r.lowTrimDb, -12.0f, 12.0f);
    e.midTrimDb = clampSetting (r.midTrimDb, -12.0f, 12.0f);
    e.highTrimDb = clampSetting (r.highTrimDb, -12.0f, 12.0f);
    e.upDownBalance = clampSetting (r.upDownBalance, -1.0f, 1.0f);

    if (e.mode == RampartSettings::upDown && e.bandMode == RampartSettings::fullBand)
        e.bandMode = RampartSettings::threeBand;

    if (e.mode == RampartSettings::limit && e.bandMode > RampartSettings::fullBand)
        e.bandMode = RampartSettings::fullBand;

    e.quality = (r.quality >= 0 && r.quality <= 2) ? r.quality : (int32_t) RampartSettings::high;

    // Oversampling exists only in full band.
    if (e.bandMode > RampartSettings::fullBand && e.quality == RampartSettings::oversampled)
        e.quality = RampartSettings::high;

    lowCrossover.setTargetValue (e.lowCrossoverHz);
    highCrossover.setTargetValue (e.highCrossoverHz);

    const auto automaticMakeupDb =
        e.autoMakeup
            ? std::clamp ((1.0f - 1.0f / std::max (e.ratio, 1.0f)) * (-e.thresholdDb * 0.3f) * e.amount, 0.0f, 12.0f)
            : 0.0f;

    driveGain.setTargetValue (dbToLinear (e.driveDb));
    outputGain.setTargetValue (dbToLinear (e.outputDb));
    mixAmount.setTargetValue (e.mix);
    thresholdDb.setTargetValue (e.thresholdDb);
    ratio.setTargetValue (e.ratio);
    kneeDb.setTargetValue (e.kneeDb);
    amount.setTargetValue (e.amount);
    ceilingGain.setTargetValue (dbToLinear (e.ceilingDb));
    makeupGain.setTargetValue (dbToLinear (automaticMakeupDb + e.makeupDb));

    updateTimeConstants();
}

void RampartCore::updateTimeConstants() noexcept
{
    const auto attack = std::clamp (effective.attackMs, 0.1f, 250.0f);
    const auto release = std::clamp (effective.releaseMs, 5.0f, 4000.0f);

    if (std::abs (attack - lastAttackMs) > 0.0001f)
    {
        attackCoeff = timeCoefficient (attack, sampleRate);
        lastAttackMs = attack;
    }

    if (std::abs (release - lastReleaseMs) > 0.0001f)
    {
        releaseCoeff = timeCoefficient (release, sampleRate);
        lastReleaseMs = release;
    }
}

void RampartCore::clearSignalState() noexcept
{
    detector.clear();

    for (auto& band : bandDetectors)
        band.clear();

    for (auto& filter : crossovers)
        filter.clearState();

    ceilingActive = false;
    inputPeak = outputPeak = 0.0f;
    compressorReductionDb = ceilingReductionDb = 0.0f;
    bandGainDb.fill (0.0f);
    bandLevel.fill (0.0f);
    bandPeak.fill (0.0f);
}

void RampartCore::prepare (double rate, int maximumBlock, int numChannels)
{
    sampleRate = std::max (rate, 1.0);

    const auto steps = rampSteps (sampleRate);
    const std::pair<Smoothed*, float> starts[] = {
        {&driveGain, 1.0f},
        {&outputGain, 1.0f},
        {&mixAmount, 1.0f},
        {&thresholdDb, -18.0f},
        {&ratio, 4.0f},
        {&kneeDb, 6.0f},
        {&amount, 0.5f},
        {&ceilingGain, dbToLinear (-1.0f)},
        {&makeupGain, 1.0f},
        {&lowCrossover, effective.lowCrossoverHz},
        {&highCrossover, effective.highCrossoverHz},
    };

    for (auto [smoother, start] : starts)
    {
        smoother->reset (steps);
        smoother->setCurrentAndTargetValue (start);
    }

    clearSignalState();
    lastAttackMs = lastReleaseMs = -1.0f;
    updateTimeConstants();
    designedLowHz = designedHighHz = -1.0f;
    designedBandMode = -1;
    designCrossovers();

    analysis.prepare (sampleRate);

    channels = std::max (numChannels, 1);
    maxBlock = std::max (maximumBlock, 1);
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t) channels, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing ((size_t) maxBlock);
    oversampler->reset();
    processingBuffer.setSize (channels, maxBlock);
    sideBuffer.setSize (6, maxBlock);
    processingBuffer.clear();
    sideBuffer.clear();

    oversamplerReady = true;
    prepared = true;
    lastQuality = -1;
    blockCount = 0;
    meterRing.restart();

    applySettings();
}

void RampartCore::reset() noexcept
{
    clearSignalState();

    lowCrossover.setCurrentAndTargetValue (effective.lowCrossoverHz);
    highCrossover.setCurrentAndTargetValue (effective.highCrossoverHz);
    designedLowHz = designedHighHz = -1.0f;
    designedBandMode = -1;
    blockCount = 0;

    for (auto* smoother :
         {&driveGain, &outputGain, &mixAmount, &thresholdDb, &ratio, &kneeDb, &amount, &ceilingGain, &makeupGain})
        smoother->setCurrentAndTargetValue (smoother->getTargetValue());

    lastAttackMs = lastReleaseMs = -1.0f;
    updateTimeConstants();
    designCrossovers();

    analysis.reset();

    if (oversampler != nullptr)
        oversampler->reset();

    processingBuffer.clear();
    sideBuffer.clear();
    lastQuality = -1;
    meterRing.restart();
}

void RampartCore::designCrossovers() noexcept
{
    const auto lowHz = std::clamp (lowCrossover.getCurrentValue(), 60.0f, 400.0f);
    const auto highHz = std::clamp (highCrossover.getCurrentValue(), 800.0f, 8000.0f);
    const auto lowSplit = effective.bandMode == RampartSettings::twoBand ? std::sqrt (lowHz * highHz) : lowHz;
    using Shape = Biquad::Shape;

    crossovers[lowSplitLowPass1].design (Shape::lowPass, lowSplit, sampleRate);
    crossovers[lowSplitLowPass2].design (Shape::lowPass, lowSplit, sampleRate);
    crossovers[lowSplitHighPass1].design (Shape::highPass, lowSplit, sampleRate);
    crossovers[lowSplitHighPass2].design (Shape::highPass, lowSplit, sampleRate);
    crossovers[highSplitLowPass1].design (Shape::lowPass, highHz, sampleRate);
    crossovers[highSplitLowPass2].design (Shape::lowPass, highHz, sampleRate);
    crossovers[highSplitHighPass1].design (Shape::highPass, highHz, sampleRate);
    crossovers[highSplitHighPass2].design (Shape::highPass, highHz, sampleRate);
    crossovers[highSplitAllPass].design (Shape::allPass, highHz, sampleRate);
}

forcedinline bool RampartCore::advanceCrossovers() noexcept
{
    const auto low = lowCrossover.getNextValue();
    const auto high = highCrossover.getNextValue();

    if (effective.bandMode != designedBandMode || std::abs (low - designedLowHz) > 0.25f ||
        std::abs (high - designedHighHz) > 0.25f)
    {
        designCrossovers();
        designedLowHz = low;
        designedHighHz = high;
        designedBandMode = effective.bandMode;
        return true;
    }

    return false;
}

bool RampartCore::smoothersSettled() const noexcept
{
    for (const auto* smoother : {&driveGain, &outputGain, &mixAmount, &thresholdDb, &ratio, &kneeDb, &amount,
                                 &ceilingGain, &makeupGain, &lowCrossover, &highCrossover})
        if (smoother->isSmoothing())
            return false;

    return true;
}

RampartCore::Step RampartCore::targetStep() const noexcept
{
    return {driveGain.getTargetValue(),   outputGain.getTargetValue(),  mixAmount.getTargetValue(),
            thresholdDb.getTargetValue(), ratio.getTargetValue(),       kneeDb.getTargetValue(),
            amount.getTargetValue(),      ceilingGain.getTargetValue(), makeupGain.getTargetValue()};
}

forcedinline RampartCore::Step RampartCore::advanceSmoothers() noexcept
{
    return {driveGain.getNextValue(),   outputGain.getNextValue(),  mixAmount.getNextValue(),
            thresholdDb.getNextValue(), ratio.getNextValue(),       kneeDb.getNextValue(),
            amount.getNextValue(),      ceilingGain.getNextValue(), makeupGain.getNextValue()};
}

void RampartCore::process (float* const* channelData, int numChannels, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (!prepared || channelData == nullptr || numChannels <= 0 || numSamples <= 0)
        return;

    analysis.setHop (effective.quality == RampartSettings::eco ? 2048 : 256);

    if (effective.quality != lastQuality)
    {
        if (oversampler != nullptr)
            oversampler->reset();

        lastQuality = effective.quality;
    }

    BlockConstants k{};
    k.mode = effective.mode;
    k.detector = effective.detector;
    k.clip = effective.clip;
    k.highPassAlpha = detectorHighPassAlpha (effective.detectorHpfHz, sampleRate);
    k.balance = effective.upDownBalance;
    k.limitBoostDb = std::min (std::max (-effective.ceilingDb - 0.5f, 0.0f), 12.0f);
    k.trims[0] = dbToLinear (effective.lowTrimDb);
    k.trims[1] = dbToLinear (effective.midTrimDb);
    k.trims[2] = dbToLinear (effective.highTrimDb);
    k.stereo = numChannels > 1;

    auto* left = channelData[0];
    auto* right = k.stereo ? channelData[1] : channelData[0];

    ceilingActive = false;
    inputPeak = outputPeak = 0.0f;
    compressorReductionDb = ceilingReductionDb = 0.0f;
    bandPeak.fill (0.0f);

    const auto settled = smoothersSettled();

    if (effective.bandMode == RampartSettings::twoBand)
        settled ? processTwoBand<true> (left, right, numSamples, k)
                : processTwoBand<false> (left, right, numSamples, k);
    else if (effective.bandMode == RampartSettings::threeBand)
    {
        if (k.mode == RampartSettings::upDown)
            settled ? processThreeBand<true, false> (left, right, numSamples, k)
                    : processThreeBand<false, false> (left, right, numSamples, k);
        else
            settled ? processThreeBand<true, true> (left, right, numSamples, k)
                    : processThreeBand<false, true> (left, right, numSamples, k);
    }
    else if (effective.quality == RampartSettings::oversampled && effective.clip != RampartSettings::clipOff &&
             oversamplerReady && numSamples <= maxBlock && (k.stereo ? 2 : 1) <= channels)
        processOversampled (left, right, numSamples, k);
    else
        processFullBand (left, right, numSamples, k);

    ++blockCount;

    if (effective.bandMode == RampartSettings::fullBand)
    {
        bandGainDb.fill (0.0f);
        bandLevel.fill (0.0f);
    }
    else
    {
        const auto threeBand = effective.bandMode == RampartSettings::threeBand;
        auto envelope = std::max (bandDetectors[0].envelopeDb, bandDetectors[2].envelopeDb);

        if (threeBand)
            envelope = std::max (envelope, bandDetectors[1].envelopeDb);

        detector.envelopeDb = envelope;

        for (int band = 0; band < 3; ++band)
        {
            const auto used = threeBand || band != 1;
            bandGainDb[(size_t) band] = used ? bandDetectors[(size_t) band].gainDb : 0.0f;
            bandLevel[(size_t) band] = used ? bandLevelOf (bandPeak[(size_t) band]) : 0.0f;
        }
    }

    publishMeters();
}

forcedinline float RampartCore::fullBandGainDb (float driveLeft, float driveRight, const Step& s,
                                                const BlockConstants& k) noexcept
{
    auto detectLeft = driveLeft;
    auto detectRight = driveRight;

    if (k.highPassAlpha > 0.0f)
    {
        detectLeft = detectorHighPass (driveLeft, detector.hpOutLeft, detector.hpInLeft, k.highPassAlpha);
        detectRight = detectorHighPass (driveRight, detector.hpOutRight, detector.hpInRight, k.highPassAlpha);
    }

    const auto envelope = detectLevel (detectLeft, detectRight, detector, attackCoeff, releaseCoeff, k.detector);
    const auto gainDb = computeGainDb (envelope, s.threshold, s.ratio, s.knee, k.mode, s.amount);
    compressorReductionDb = std::min (compressorReductionDb, gainDb);
    return gainDb;
}

forcedinline void RampartCore::compressBand (float& left, float& right, int band, const Step& s,
                                             const BlockConstants& k) noexcept
{
    auto& state = bandDetectors[(size_t) band];
    state.peak = std::max (std::abs (left), std::abs (right));
    bandPeak[(size_t) band] = std::max (bandPeak[(size_t) band], state.peak);

    auto detectLeft = left;
    auto detectRight = right;

    if (k.highPassAlpha > 0.0f)
    {
        detectLeft = detectorHighPass (left, state.hpOutLeft, state.hpInLeft, k.highPassAlpha);
        detectRight = detectorHighPass (right, state.hpOutRight, state.hpInRight, k.highPassAlpha);
    }

    const auto envelope = detectLevel (detectLeft, detectRight, state, attackCoeff, releaseCoeff, k.detector);
    auto gainDb = computeGainDb (envelope, s.threshold, s.ratio, s.knee, k.mode, s.amount);

    if (k.mode == RampartSettings::upDown)
        gainDb = balancedGainDb (gainDb, upwardGainDb (envelope, s.threshold, s.ratio, s.amount), k.balance);

    state.gainDb = gainDb;

    if (gainDb < 0.0f)
        compressorReductionDb = std::min (compressorReductionDb, gainDb);

    const auto gain = gainDbToGain (gainDb);
    left *= gain;
    right *= gain;

    if (k.mode == RampartSettings::glue)
    {
        left = glue (left, s.amount);
        right = glue (right, s.amount);
    }
}

forcedinline void RampartCore::finishSample (float yLeft, float yRight, float dryLeft, float dryRight,
                                             float analysisInput, float outputGainValue, float mix, float ceiling,
                                             const BlockConstants& k, float& outLeft, float& outRight) noexcept
{
    yLeft = applyClip (yLeft, k.clip) * outputGainValue;
    yRight = applyClip (yRight, k.clip) * outputGainValue;
    analysis.push (analysisInput, (yLeft + yRight) * 0.5f);

    // The ceiling follows the parallel mix, so the dry signal is limited too.
    const auto zLeft = dryLeft + (yLeft - dryLeft) * mix;
    const auto zRight = dryRight + (yRight - dryRight) * mix;
    auto factorLeft = 1.0f;
    auto factorRight = 1.0f;

    if (std::abs (zLeft) > ceiling && std::abs (zLeft) > 0.000000001f)
    {
        ceilingActive = true;
        factorLeft = ceiling / std::abs (zLeft);
    }

    if (std::abs (zRight) > ceiling && std::abs (zRight) > 0.000000001f)
    {
        ceilingActive = true;
        factorRight = ceiling / std::abs (zRight);
    }

    const auto g = std::min (factorLeft, factorRight);

    if (g < 1.0f)
        ceilingReductionDb = std::min (ceilingReductionDb, g <= 0.000000001f ? -180.0f : 20.0f * std::log10 (g));

    outLeft = std::clamp (zLeft * g, -ceiling, ceiling);
    outRight = std::clamp (zRight * g, -ceiling, ceiling);
    outputPeak = std::max (outputPeak, std::max (std::abs (outLeft), std::abs (outRight)));
}

forcedinline RampartCore::Dynamics RampartCore::fullBandDynamics (float xLeft, float xRight, const Step& s,
                                                                  const BlockConstants& k) noexcept
{
    constexpr float ln10Over20 = 0.115129254649702f;
    const auto dLeft = s.drive * xLeft;
    const auto dRight = s.drive * xRight;
    inputPeak = std::max (inputPeak, std::max (std::abs (dLeft), std::abs (dRight)));

    const auto gain = gainDbToGain (fullBandGainDb (dLeft, dRight, s, k));
    auto yLeft = gain * dLeft;
    auto yRight = gain * dRight;

    if (k.mode == RampartSettings::glue)
    {
        yLeft = glue (yLeft, s.amount);
        yRight = glue (yRight, s.amount);
    }

    auto post = s.makeup;

    if (k.mode == RampartSettings::limit)
        post *= std::exp (k.limitBoostDb * s.amount * ln10Over20);

    return {yLeft * post, yRight * post, (dLeft + dRight) * 0.5f};
}

void RampartCore::processFullBand (float* left, float* right, int numSamples, const BlockConstants& k) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto s = advanceSmoothers();
        const auto xLeft = left[i];
        const auto xRight = right[i];
        const auto d = fullBandDynamics (xLeft, xRight, s, k);

        float outLeft, outRight;
        finishSample (d.wetLeft, d.wetRight, xLeft, xRight, d.analysisInput, s.output, s.mix, s.ceiling, k, outLeft,
                      outRight);
        left[i] = outLeft;

        if (k.stereo)
            right[i] = outRight;
    }
}

void RampartCore::processOversampled (float* left, float* right, int numSamples, const BlockConstants& k) noexcept
{
    const auto clipChannels = std::min (2, channels);
    auto* wetLeft = processingBuffer.getWritePointer (0);
    auto* wetRight = processingBuffer.getWritePointer (clipChannels - 1);
    auto* dryLeft = sideBuffer.getWritePointer (0);
    auto* dryRight = sideBuffer.getWritePointer (1);
    auto* outputGains = sideBuffer.getWritePointer (2);
    auto* mixes = sideBuffer.getWritePointer (3);
    auto* ceilings = sideBuffer.getWritePointer (4);
    auto* analysisInputs = sideBuffer.getWritePointer (5);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto s = advanceSmoothers();
        const auto xLeft = left[i];
        const auto xRight = right[i];
        const auto d = fullBandDynamics (xLeft, xRight, s, k);
        analysisInputs[i] = d.analysisInput;
        wetLeft[i] = d.wetLeft;
        wetRight[i] = d.wetRight;
        dryLeft[i] = xLeft;
        dryRight[i] = xRight;
        outputGains[i] = s.output;
        mixes[i] = s.mix;
        ceilings[i] = s.ceiling;
    }

    juce::dsp::AudioBlock<float> block (processingBuffer.getArrayOfWritePointers(), (size_t) clipChannels, 0,
                                        (size_t) numSamples);
    auto upsampled = oversampler->processSamplesUp (block);

    for (size_t channel = 0; channel < upsampled.getNumChannels(); ++channel)
    {
        auto* samples = upsampled.getChannelPointer (channel);

        for (size_t i = 0; i < upsampled.getNumSamples(); ++i)
            samples[i] = applyClip (samples[i], k.clip);
    }

    oversampler->processSamplesDown (block);

    const BlockConstants unclipped{k.mode,
                                   k.detector,
                                   RampartSettings::clipOff,
                                   k.highPassAlpha,
                                   k.balance,
                                   k.limitBoostDb,
                                   {k.trims[0], k.trims[1], k.trims[2]},
                                   k.stereo};

    for (int i = 0; i < numSamples; ++i)
    {
        float outLeft, outRight;
        finishSample (wetLeft[i], wetRight[i], dryLeft[i], dryRight[i], analysisInputs[i], outputGains[i], mixes[i],
                      ceilings[i], unclipped, outLeft, outRight);
        left[i] = outLeft;

        if (k.stereo)
            right[i] = outRight;
    }
}

RampartCore::BandLanes RampartCore::loadBandLanes() const noexcept
{
    using Lanes = rampart::CrossoverPair::Lanes;
    const auto& d = bandDetectors;
    const auto gather = [&] (float rampart::DetectorState::*field) {
        return Lanes{d[0].*field, d[1].*field, d[2].*field, 0.0f};
    };
    BandLanes b;
    b.envelopeDb = gather (&rampart::DetectorState::envelopeDb);
    b.meanSquare = gather (&rampart::DetectorState::meanSquare);
    b.hpOutLeft = gather (&rampart::DetectorState::hpOutLeft);
    b.hpOutRight = gather (&rampart::DetectorState::hpOutRight);
    b.hpInLeft = gather (&rampart::DetectorState::hpInLeft);
    b.hpInRight = gather (&rampart::DetectorState::hpInRight);
    b.gainDb = gather (&rampart::DetectorState::gainDb);
    b.peak = gather (&rampart::DetectorState::peak);
    b.blockPeak = Lanes{bandPeak[0], bandPeak[1], bandPeak[2], 0.0f};
    b.reductionDb = Lanes{0.0f, 0.0f, 0.0f, 0.0f};
    return b;
}

void RampartCore::storeBandLanes (const BandLanes& b) noexcept
{
    for (int band = 0; band < 3; ++band)
    {
        auto& d = bandDetectors[(size_t) band];
        d.envelopeDb = b.envelopeDb[band];
        d.meanSquare = b.meanSquare[band];
        d.hpOutLeft = b.hpOutLeft[band];
        d.hpOutRight = b.hpOutRight[band];
        d.hpInLeft = b.hpInLeft[band];
        d.hpInRight = b.hpInRight[band];
        d.gainDb = b.gainDb[band];
        d.peak = b.peak[band];
        bandPeak[(size_t) band] = b.blockPeak[band];
        compressorReductionDb = std::min (compressorReductionDb, b.reductionDb[band]);
    }
}

forcedinline void RampartCore::compressBandLanes (rampart::CrossoverPair::Lanes& left,
                                                  rampart::CrossoverPair::Lanes& right, BandLanes& b, const Step& s,
                                                  const BlockConstants& k) noexcept
{
    using Lanes = rampart::CrossoverPair::Lanes;
    using Mask = Undertow::LaneMask;
    const auto splat = [] (float x) { return Lanes{x, x, x, x}; };
    const auto abs = [] (Lanes x) { return (Lanes) ((Mask) x & 0x7fffffff); };
    const auto max = [] (Lanes a, Lanes c) { return a < c ? c : a; }; // std::max, lane by lane
    const auto zero = splat (0.0f);

    b.peak = max (abs (left), abs (right));
    b.blockPeak = max (b.blockPeak, b.peak);

    auto detectLeft = left;
    auto detectRight = right;

    if (k.highPassAlpha > 0.0f)
    {
        detectLeft = k.highPassAlpha * (b.hpOutLeft + left - b.hpInLeft);
        detectRight = k.highPassAlpha * (b.hpOutRight + right - b.hpInRight);
        b.hpOutLeft = detectLeft;
        b.hpOutRight = detectRight;
        b.hpInLeft = left;
        b.hpInRight = right;
    }

    // detectLevel
    const auto peak = max (abs (detectLeft), abs (detectRight));
    auto level = peak;
    const auto power = detectLeft * detectLeft + detectRight * detectRight;

    if (k.detector == RampartSettings::rmsDetector)
    {
        b.meanSquare = 0.995f * b.meanSquare + 0.005f * power * 0.5f;
        level = (Lanes) _mm_sqrt_ps ((__m128) max (b.meanSquare, zero));
    }
    else if (k.detector == RampartSettings::hybridDetector)
    {
        b.meanSquare = 0.99f * b.meanSquare + 0.01f * power * 0.5f;
        level = 0.6f * peak + 0.4f * (Lanes) _mm_sqrt_ps ((__m128) max (b.meanSquare, zero));
    }

    const Lanes levelDb{levelToDb (level[0]), levelToDb (level[1]), levelToDb (level[2]), 0.0f};
    const auto coeff = levelDb > b.envelopeDb ? splat (attackCoeff) : splat (releaseCoeff);
    b.envelopeDb = (1.0f - coeff) * levelDb + coeff * b.envelopeDb;

    // computeGainDb (never LIMIT here: LIMIT is always full band)
    auto width = s.knee;

    if (k.mode == RampartSettings::clean)
        width = s.knee * (1.0f + 0.5f * s.amount);

    const auto halfKnee = std::max (width, 0.0f) * 0.5f;
    const auto x = b.envelopeDb - s.threshold;
    const auto slope = 1.0f - 1.0f / std::max (s.ratio, 1.0f);
    const auto linear = slope * x;
    Lanes reduction;

    if (halfKnee > 0.0f)
    {
        const auto t = (x + halfKnee) / std::max (width, 0.000001f);
        const auto knee = slope * x * t * (t + 1.0f) * 0.5f;
        reduction = x >= halfKnee ? linear : knee;
    }
    else
    {
        reduction = x > 0.0f ? linear : zero;
    }

    reduction = x <= -halfKnee ? zero : reduction;
    const auto scaled = reduction * s.amount;
    const auto gainDb = -(scaled < 0.0f ? zero : scaled);

    b.gainDb = gainDb;
    b.reductionDb = gainDb < b.reductionDb ? gainDb : b.reductionDb;

    const Lanes gain{gainDbToGain (gainDb[0]), gainDbToGain (gainDb[1]), gainDbToGain (gainDb[2]), 1.0f};
    left *= gain;
    right *= gain;

    if (k.mode == RampartSettings::glue)
        for (int band = 0; band < 3; ++band)
        {
            left[band] = glue (left[band], s.amount);
            right[band] = glue (right[band], s.amount);
        }
}

// The multiband paths split the band pairs two sections at a time in the four lanes of a
// CrossoverPair. With every smoother settled, each step gives the targets and only the first sample's
// crossover check can redesign, so the block runs on one step.
template <bool settled>
void RampartCore::processTwoBand (float* left, float* right, int numSamples, const BlockConstants& k) noexcept
{
    using Lanes = rampart::CrossoverPair::Lanes;
    auto& lp1 = crossovers[lowSplitLowPass1];
    auto& lp2 = crossovers[lowSplitLowPass2];
    auto& hp1 = crossovers[lowSplitHighPass1];
    auto& hp2 = crossovers[lowSplitHighPass2];

    if (settled)
        advanceCrossovers();

    rampart::CrossoverPair first, second;
    first.load (lp1, &hp1);
    second.load (lp2, &hp2);
    const auto steady = targetStep();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto s = settled ? steady : advanceSmoothers();

        if (!settled && advanceCrossovers())
        {
            first.loadCoefficients (lp1, &hp1);
            second.loadCoefficients (lp2, &hp2);
        }

        const auto xLeft = left[i];
        const auto xRight = right[i];
        const auto dLeft = s.drive * xLeft;
        const auto dRight = s.drive * xRight;
        inputPeak = std::max (inputPeak, std::max (std::abs (dLeft), std::abs (dRight)));

        const auto split = second.process (first.process (Lanes{dLeft, dRight, dLeft, dRight}));
        auto lowLeft = split[0], lowRight = split[1], highLeft = split[2], highRight = split[3];

        compressBand (lowLeft, lowRight, 0, s, k);
        compressBand (highLeft, highRight, 2, s, k);

        const auto yLeft = (lowLeft * k.trims[0] + highLeft * k.trims[2]) * s.makeup;
        const auto yRight = (lowRight * k.trims[0] + highRight * k.trims[2]) * s.makeup;

        float outLeft, outRight;
        finishSample (yLeft, yRight, xLeft, xRight, (dLeft + dRight) * 0.5f, s.output, s.mix, s.ceiling, k, outLeft,
                      outRight);
        left[i] = outLeft;

        if (k.stereo)
            right[i] = outRight;
    }

    first.store (lp1, &hp1);
    second.store (lp2, &hp2);
}

template <bool settled, bool bandLanes>
void RampartCore::processThreeBand (float* left, float* right, int numSamples, const BlockConstants& k) noexcept
{
    using Lanes = rampart::CrossoverPair::Lanes;
    auto& lowLp1 = crossovers[lowSplitLowPass1];
    auto& lowLp2 = crossovers[lowSplitLowPass2];
    auto& lowHp1 = crossovers[lowSplitHighPass1];
    auto& lowHp2 = crossovers[lowSplitHighPass2];
    auto& highLp1 = crossovers[highSplitLowPass1];
    auto& highLp2 = crossovers[highSplitLowPass2];
    auto& highHp1 = crossovers[highSplitHighPass1];
    auto& highHp2 = crossovers[highSplitHighPass2];
    auto& allPass = crossovers[highSplitAllPass];

    if (settled)
        advanceCrossovers();

    // The low band takes the high split's phase through one all-pass section, which is exactly the
    // phase of the summed high-split pair, so the three bands add up flat.
    rampart::CrossoverPair lowSplit1, lowSplit2, lowPhaseAndMid1, high1, highSplit2;
    const auto loadAll = [&] (bool coefficientsOnly)
    {
        const std::pair<rampart::CrossoverPair*, std::pair<Biquad*, Biquad*>> pairs[] = {
            {&lowSplit1, {&lowLp1, &lowHp1}},         {&lowSplit2, {&lowLp2, &lowHp2}},
            {&lowPhaseAndMid1, {&allPass, &highLp1}}, {&high1, {&highHp1, nullptr}},
            {&highSplit2, {&highLp2, &highHp2}},
        };

        for (const auto& [pair, sections] : pairs)
            coefficientsOnly ? pair->loadCoefficients (*sections.first, sections.second)
                             : pair->load (*sections.first, sections.second);
    };
    loadAll (false);
    const auto steady = targetStep();
    auto lanes = loadBandLanes();

    for (int i = 0; i < numSamples; ++i)
    {
        const auto s = settled ? steady : advanceSmoothers();

        if (!settled && advanceCrossovers())
            loadAll (true);

        const auto xLeft = left[i];
        const auto xRight = right[i];
        const auto dLeft = s.drive * xLeft;
        const auto dRight = s.drive * xRight;
        inputPeak = std::max (inputPeak, std::max (std::abs (dLeft), std::abs (dRight)));

        // Lanes: low left, low right, rest left, rest right; then the phased low band and the first
        // high-split low-pass of the rest, the first high-split high-pass of the rest, and mid and high.
        const auto lowAndRest = lowSplit2.process (lowSplit1.process (Lanes{dLeft, dRight, dLeft, dRight}));
        const auto lowAndMid = lowPhaseAndMid1.process (lowAndRest);
        const auto highHalf = high1.process (__builtin_shufflevector (lowAndRest, lowAndRest, 2, 3, 2, 3));
        const auto midAndHigh = highSplit2.process (__builtin_shufflevector (lowAndMid, highHalf, 2, 3, 4, 5));

        auto lowLeft = lowAndMid[0], lowRight = lowAndMid[1];
        auto midLeft = midAndHigh[0], midRight = midAndHigh[1];
        auto highLeft = midAndHigh[2], highRight = midAndHigh[3];

        if constexpr (bandLanes)
        {
            Lanes bandsLeft{lowLeft, midLeft, highLeft, 0.0f}, bandsRight{lowRight, midRight, highRight, 0.0f};
            compressBandLanes (bandsLeft, bandsRight, lanes, s, k);
            lowLeft = bandsLeft[0], midLeft = bandsLeft[1], highLeft = bandsLeft[2];
            lowRight = bandsRight[0], midRight = bandsRight[1], highRight = bandsRight[2];
        }
        else
        {
            compressBand (lowLeft, lowRight, 0, s, k);
            compressBand (midLeft, midRight, 1, s, k);
            compressBand (highLeft, highRight, 2, s, k);
        }

        const auto yLeft = (lowLeft * k.trims[0] + midLeft * k.trims[1] + highLeft * k.trims[2]) * s.makeup;
        const auto yRight = (lowRight * k.trims[0] + midRight * k.trims[1] + highRight * k.trims[2]) * s.makeup;

        float outLeft, outRight;
        finishSample (yLeft, yRight, xLeft, xRight, (dLeft + dRight) * 0.5f, s.output, s.mix, s.ceiling, k, outLeft,
                      outRight);
        left[i] = outLeft;

        if (k.stereo)
            right[i] = outRight;
    }

    if constexpr (bandLanes)
        storeBandLanes (lanes);

    lowSplit1.store (lowLp1, &lowHp1);
    lowSplit2.store (lowLp2, &lowHp2);
    lowPhaseAndMid1.store (allPass, &highLp1);
    high1.store (highHp1, nullptr);
    highSplit2.store (highLp2, &highHp2);
}

void RampartCore::publishMeters() noexcept
{
    auto* slot = meterRing.beginPublish();

    if (slot == nullptr)
        return;

    slot->mode = effective.mode;
    slot->detector = effective.detector;
    slot->ceilingActive = ceilingActive;
    slot->multiband = effective.bandMode > RampartSettings::fullBand;
    slot->inputPeakDb = levelToDb (inputPeak);
    slot->outputPeakDb = levelToDb (outputPeak);
    slot->detectorDb = detector.envelopeDb;
    slot->gainReductionDb = compressorReductionDb;
    slot->ceilingReductionDb = ceilingReductionDb;
    slot->thresholdDb = effective.thresholdDb;
    slot->ceilingDb = effective.ceilingDb;
    slot->mix = effective.mix;
    slot->amount = effective.amount;
    slot->bandGainDb = bandGainDb;
    slot->bandLevel = bandLevel;
    slot->inputSpectrumDb = analysis.inputSpectrumDb();
    slot->outputSpectrumDb = analysis.outputSpectrumDb();
    slot->blockCount = blockCount;
    meterRing.endPublish();
}
} // namespace tonekiln::lab
