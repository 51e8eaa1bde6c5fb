/*
 * Runs a stereo dynamics processor: drive, level detection with attack and release, a gain curve,
 * optional saturation and clipping, a dry/wet mix and a linked ceiling, on the full signal or on
 * two or three bands. Settings are clamped into `effective`, which sets the targets of the
 * smoothers. prepare has to run first, since process returns early without it. process then picks
 * one path for the block, and the path works in chunks through the shared `chunk` arrays, so that
 * logarithms and exponentials are taken over whole arrays. Every path ends in finishChunk, and the
 * block's peaks and reductions go to the meter ring.
 */
#include "RampartCore.h"

#include <algorithm>
#include <cmath>

#include "LaneMath.h"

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

// Twenty decibels make a factor of ten: 0 dB gives 1, -20 dB gives 0.1 and -6 dB about 0.501.
float dbToLinear (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}

// The ramp length in samples, 15 ms rounded down. The float 0.015f lies just below 0.015, so 48000
// Hz gives 719 steps, not 720.
int rampSteps (double sampleRate) noexcept
{
    return (int) std::floor ((double) 0.015f * sampleRate);
}

// The factor that, applied once a sample, brings a value down to 1/e after the given time. With 10
// ms at 48000 Hz, n is 480 and the result about 0.9979.
float timeCoefficient (float milliseconds, double sampleRate) noexcept
{
    const auto n = (double) milliseconds * 0.001 * sampleRate;
    // A time of one sample or less gives 0, which also keeps the division away from n = 0.
    return n > 1.0 ? (float) std::exp (-1.0 / n) : 0.0f;
}

float copySignOf (float magnitude, float sign) noexcept
{
    return std::copysign (magnitude, sign);
}

// The lane form of the function above, under the same name so that saturateWith compiles for a
// float and for four lanes.
Lanes copySignOf (Lanes magnitude, Lanes sign) noexcept
{
    using Mask = Undertow::LaneMask;
    // A cast between vector types of one size keeps the bits, so this joins the lower 31 bits of
    // the magnitude to the top bit of the sign.
    return (Lanes) (((Mask) magnitude & 0x7fffffff) | ((Mask) sign & (int) 0x80000000u));
}

/** tanh within a few float steps, at a fraction of the library's cost, given e = exp (2 |x|): a
    series near 0, where the exponential form would cancel, and the exponential form elsewhere. */
template <typename V> V saturateWith (V x, V e) noexcept
{
    // All three forms are computed and the last line picks one, lane by lane, because four lanes
    // cannot branch separately.
    const auto magnitude = absOf (x);
    const V x2 = x * x;
    // The Taylor series of tanh up to x^7. At the 0.0625 limit the next term is about 5e-12 of x,
    // far less than a float step.
    const V series = x * (1.0f + x2 * (-1.0f / 3.0f + x2 * (2.0f / 15.0f + x2 * (-17.0f / 315.0f))));
    // tanh |x| = 1 - 2 / (exp (2 |x|) + 1), with the sign put back afterwards. For x = -1, e is
    // 7.389, the quotient 0.2384 and the result -0.7616.
    const V exponential = copySignOf (1.0f - 2.0f / (e + 1.0f), x);
    // Adding 1 to a zero V gives 1 in every lane, and a plain 1 when V is float.
    const V clipped = copySignOf (V{} + 1.0f, x);
    return magnitude < 0.0625f ? series : (magnitude > 9.0f ? clipped : exponential);
}

/** The saturation of every value, in place, with the exponentials taken scratchSize at a time. */
template <int scratchSize> void saturateInPlace (float* values, int count, float (&scratch)[scratchSize]) noexcept
{
    // Working in slices lets count exceed the scratch size, as it may when a caller passes two
    // channels or four lanes a sample in one run.
    for (int start = 0; start < count; start += scratchSize)
    {
        auto* x = values + start;
        const auto n = std::min (scratchSize, count - start);

        // Only the exponent's argument goes to scratch. The values themselves stay in place, since
        // saturateWith still needs them with their signs.
        for (int i = 0; i < n; ++i)
            scratch[i] = 2.0f * std::abs (x[i]);

        laneMath::exp (scratch, scratch, n);
        int i = 0;

        // Four values at a time, then the remaining zero to three one by one with the same
        // formula.
        for (; i + 4 <= n; i += 4)
            Undertow::storeLanes (x + i, saturateWith (Undertow::loadLanes (x + i), Undertow::loadLanes (scratch + i)));

        for (; i < n; ++i)
            x[i] = saturateWith (x[i], scratch[i]);
    }
}

/** The GLUE saturation's mix of the saturated signal into the signal, for a saturated value of 1.5 y. */
template <typename V> V glueWith (V y, V saturated, float amount) noexcept
{
    // tanh (1.5 y) times 2/3 is close to y for small y, so quiet signals keep their level and only
    // louder ones are bent. With amount 1 and y = 0.8, the saturated value is 0.8337 and the
    // result 0.0834 + 0.68 = 0.763.
    const auto a = 0.15f * amount;
    return saturated * a * (2.0f / 3.0f) + y * (1.0f - a);
}

// Maps -60 dB to 0 dB onto 0 to 1 for the band meters, so -30 dB reads 0.5. Levels outside that
// range stick to the ends.
float bandLevelOf (float peak) noexcept
{
    return std::clamp ((levelToDb (peak) + 60.0f) / 60.0f, 0.0f, 1.0f);
}
} // namespace

// Fills `effective` from the default request, because prepare reads the crossover frequencies from
// it before it applies the settings itself.
RampartCore::RampartCore()
{
    applySettings();
}

RampartCore::~RampartCore() = default;

void RampartCore::setSettings (const RampartSettings& settings) noexcept
{
    // The request is kept as it came, since prepare applies it again after restarting the
    // smoothers.
    requested = settings;
    applySettings();
}

// Turns the request into usable values in a fixed order: clamp each setting, settle combinations
// of mode, bands and quality, then hand the results to the smoothers. The smoothers move towards
// them during later blocks, while integer choices such as the mode take effect with the next
// block.
void RampartCore::applySettings() noexcept
{
    auto& e = effective;
    const auto& r = requested;

    e.mode = std::clamp (r.mode, 0, 4);
    e.detector = std::clamp (r.detector, 0, 2);
    e.clip = std::clamp (r.clip, 0, 2);
    e.autoMakeup = r.autoMakeup;
    // A NaN becomes 0 before the clamp, so it ends on the lower bound where 0 is out of range: a
    // NaN ratio gives 1 and a NaN attack 0.1 ms.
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

    // The upward gain is computed only in compressBands, so this mode needs a band path and full
    // band is raised to three bands.
    if (e.mode == RampartSettings::upDown && e.bandMode == RampartSettings::fullBand)
        e.bandMode = RampartSettings::threeBand;

    // The limiter's boost is applied only in fullBandDynamics, so this mode has to run in full
    // band.
    if (e.mode == RampartSettings::limit && e.bandMode > RampartSettings::fullBand)
        e.bandMode = RampartSettings::fullBand;

    // Unlike the other choices, an unknown quality is not moved to the nearest bound: 7 and -1
    // both become high.
    e.quality = (r.quality >= 0 && r.quality <= 2) ? r.quality : (int32_t) RampartSettings::high;

    // Oversampling exists only in full band.
    if (e.bandMode > RampartSettings::fullBand && e.quality == RampartSettings::oversampled)
        e.quality = RampartSettings::high;

    // These targets come after the band mode is settled, but they are set in full band too, so a
    // later change to a band mode finds them up to date.
    lowCrossover.setTargetValue (e.lowCrossoverHz);
    highCrossover.setTargetValue (e.highCrossoverHz);

    // An estimate of the level lost to compression, using 0.3 of the threshold's depth. Ratio 4,
    // threshold -18 dB and amount 0.5 give 0.75 * 5.4 * 0.5 = 2.025 dB. The cap is 12 dB.
    const auto automaticMakeupDb =
        e.autoMakeup
            ? std::clamp ((1.0f - 1.0f / std::max (e.ratio, 1.0f)) * (-e.thresholdDb * 0.3f) * e.amount, 0.0f, 12.0f)
            : 0.0f;

    // Gains are smoothed as linear factors, while threshold and knee are smoothed in decibels, the
    // form the gain curve takes them in.
    driveGain.setTargetValue (dbToLinear (e.driveDb));
    outputGain.setTargetValue (dbToLinear (e.outputDb));
    mixAmount.setTargetValue (e.mix);
    thresholdDb.setTargetValue (e.thresholdDb);
    ratio.setTargetValue (e.ratio);
    kneeDb.setTargetValue (e.kneeDb);
    amount.setTargetValue (e.amount);
    ceilingGain.setTargetValue (dbToLinear (e.ceilingDb));
    // Automatic and manual makeup add up in decibels and share one smoother. The sum is not
    // clamped again, so it can reach 12 + 24 = 36 dB.
    makeupGain.setTargetValue (dbToLinear (automaticMakeupDb + e.makeupDb));

    updateTimeConstants();
}

// Recomputes a coefficient only when its time has moved by more than 0.0001 ms, which spares an
// exponential on each change of some other setting. The coefficients depend on the sample rate as
// well, which this test does not see, so a change of rate has to invalidate the remembered times
// first.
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

// Empties what past audio left behind: detectors, filter histories and the readings for the
// meters. Smoothers and remembered designs are left alone. Both callers, prepare and reset, deal
// with those themselves.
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

// Allocates everything the audio path needs and sets the starting state. The sample rate is stored
// first because ramp lengths, time constants and filters are all derived from it, and the settings
// are applied last.
void RampartCore::prepare (double rate, int maximumBlock, int numChannels)
{
    sampleRate = std::max (rate, 1.0);

    const auto steps = rampSteps (sampleRate);
    // Fixed starting points, whatever the settings are. The final applySettings sets the real
    // targets, so a threshold of -30 dB is reached by a ramp from -18 dB. The crossovers start at
    // their set frequencies and have no way to go.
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
    // No clamped time can be within 0.0001 of -1, so both coefficients are computed anew for the
    // new rate.
    lastAttackMs = lastReleaseMs = -1.0f;
    updateTimeConstants();
    // These impossible values make the next advanceCrossovers redesign the filters, since
    // designCrossovers does not record what it designed.
    designedLowHz = designedHighHz = -1.0f;
    designedBandMode = -1;
    designCrossovers();

    analysis.prepare (sampleRate);

    channels = std::max (numChannels, 1);
    maxBlock = std::max (maximumBlock, 1);
    // The second argument is the exponent of the oversampling factor: 1 means twice the sample
    // rate.
    oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t) channels, 1, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    // The oversampler's memory is taken here for maxBlock samples. process sends longer blocks
    // down the plain full-band path.
    oversampler->initProcessing ((size_t) maxBlock);
    oversampler->reset();
    processingBuffer.setSize (channels, maxBlock);
    // Six rows, one for each per-sample signal that processOversampled has to keep for a whole
    // block: dry left and right, output gain, mix, ceiling and the analysis input.
    sideBuffer.setSize (6, maxBlock);
    processingBuffer.clear();
    sideBuffer.clear();

    oversamplerReady = true;
    prepared = true;
    // No quality equals -1, so the first block takes the branch for a changed quality.
    lastQuality = -1;
    blockCount = 0;
    meterRing.restart();

    // This has to follow the smoother restart above, which would otherwise overwrite the targets
    // with the fixed starting values.
    applySettings();
}

// Returns to silence without allocating. In contrast to prepare, the smoothers jump straight to
// their targets, so the next block starts settled on the current settings.
void RampartCore::reset() noexcept
{
    clearSignalState();

    // The crossovers have to be in place before designCrossovers below reads their current values.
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

// Computes the filter sections from the current smoother values without stepping them. Each slope
// is made of two equal sections in series. All nine sections are designed in any band mode,
// although two bands use only the four of the low split.
void RampartCore::designCrossovers() noexcept
{
    const auto lowHz = std::clamp (lowCrossover.getCurrentValue(), 60.0f, 400.0f);
    const auto highHz = std::clamp (highCrossover.getCurrentValue(), 800.0f, 8000.0f);
    // Two bands have one split, placed at the geometric mean of the two frequencies: 200 Hz and
    // 3200 Hz give 800 Hz.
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

// Steps both crossover smoothers by one sample and redesigns when the filters are out of date.
// Returns true after a redesign, because the band paths filter with their own copies of the
// coefficients and have to load them again.
forcedinline bool RampartCore::advanceCrossovers() noexcept
{
    // Stepping comes first, since designCrossovers reads the values that these calls have just
    // reached.
    const auto low = lowCrossover.getNextValue();
    const auto high = highCrossover.getNextValue();

    // The 0.25 Hz margin avoids a redesign at each sample of a ramp. A move from 200 Hz to 200.2
    // Hz redesigns nothing, so the filters may rest up to 0.25 Hz from the target.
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

// Asked once a block. When it holds, each smoother would return its target at every step, so the
// paths may use constant values and skip the stepping. All eleven smoothers count, the two
// crossovers included.
bool RampartCore::smoothersSettled() const noexcept
{
    for (const auto* smoother : {&driveGain, &outputGain, &mixAmount, &thresholdDb, &ratio, &kneeDb, &amount,
                                 &ceilingGain, &makeupGain, &lowCrossover, &highCrossover})
        if (smoother->isSmoothing())
            return false;

    return true;
}

// Writes the values of nine smoothers for the next n samples, with n at most chunkSize. While
// ramping, a call moves them n steps on, so each chunk needs exactly one call. The crossover
// smoothers are left to advanceCrossovers.
void RampartCore::fillSteps (int n, bool settled) noexcept
{
    auto& s = chunk.steps;
    const std::pair<float*, Smoothed*> smoothers[] = {
        {s.drive, &driveGain},       {s.output, &outputGain},   {s.mix, &mixAmount},
        {s.threshold, &thresholdDb}, {s.ratio, &ratio},         {s.knee, &kneeDb},
        {s.amount, &amount},         {s.ceiling, &ceilingGain}, {s.makeup, &makeupGain},
    };

    for (const auto& [values, smoother] : smoothers)
    {
        if (settled)
            std::fill (values, values + n, smoother->getTargetValue());
        else
            for (int i = 0; i < n; ++i)
                values[i] = smoother->getNextValue();
    }
}

// Processes one block in place, using at most the first two channels. The order matters: block
// constants and cleared readings first, then one path, then the band readings, and the meters
// last.
void RampartCore::process (float* const* channelData, int numChannels, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals;

    if (!prepared || channelData == nullptr || numChannels <= 0 || numSamples <= 0)
        return;

    // Eco quality spaces the spectrum analysis eight times wider than the other qualities.
    analysis.setHop (effective.quality == RampartSettings::eco ? 2048 : 256);

    if (effective.quality != lastQuality)
    {
        // The filters still hold audio from the last time they ran, which would otherwise sound at
        // the start of the new quality.
        if (oversampler != nullptr)
            oversampler->reset();

        lastQuality = effective.quality;
    }

    // Values that hold for the whole block. They are not smoothed, so a change in them takes
    // effect at the block's edge.
    BlockConstants k{};
    k.mode = effective.mode;
    k.detector = effective.detector;
    k.clip = effective.clip;
    k.highPassAlpha = detectorHighPassAlpha (effective.detectorHpfHz, sampleRate);
    k.balance = effective.upDownBalance;
    // The limiter's boost aims at 0.5 dB less than the ceiling's depth, within 0 to 12 dB: a
    // ceiling of -6 dB gives 5.5, -0.3 dB gives 0 and -24 dB gives 12.
    k.limitBoostDb = std::min (std::max (-effective.ceilingDb - 0.5f, 0.0f), 12.0f);
    k.trims[0] = dbToLinear (effective.lowTrimDb);
    k.trims[1] = dbToLinear (effective.midTrimDb);
    k.trims[2] = dbToLinear (effective.highTrimDb);
    k.stereo = numChannels > 1;

    auto* left = channelData[0];
    // In mono both pointers name the same samples. The paths then compute two equal channels, and
    // finishChunk writes just one.
    auto* right = k.stereo ? channelData[1] : channelData[0];

    // These readings cover one block. The detectors' envelopes are not touched here and carry over
    // from block to block.
    ceilingActive = false;
    inputPeak = outputPeak = 0.0f;
    compressorReductionDb = ceilingReductionDb = 0.0f;
    bandPeak.fill (0.0f);

    const auto settled = smoothersSettled();

    // Oversampling serves the clipper alone, so without clipping the plain path runs. The plain
    // path also takes blocks that are longer, or have more channels, than prepare made room for.
    if (effective.bandMode == RampartSettings::twoBand)
        settled ? processTwoBand<true> (left, right, numSamples, k)
                : processTwoBand<false> (left, right, numSamples, k);
    else if (effective.bandMode == RampartSettings::threeBand)
        settled ? processThreeBand<true> (left, right, numSamples, k)
                : processThreeBand<false> (left, right, numSamples, k);
    else if (effective.quality == RampartSettings::oversampled && effective.clip != RampartSettings::clipOff &&
             oversamplerReady && numSamples <= maxBlock && (k.stereo ? 2 : 1) <= channels)
        processOversampled (left, right, numSamples, settled, k);
    else
        processFullBand (left, right, numSamples, settled, k);

    ++blockCount;

    if (effective.bandMode == RampartSettings::fullBand)
    {
        bandGainDb.fill (0.0f);
        bandLevel.fill (0.0f);
    }
    else
    {
        const auto threeBand = effective.bandMode == RampartSettings::threeBand;
        // Two bands use slots 0 and 2, so slot 1 counts only with three bands; its envelope may
        // date from an earlier block.
        auto envelope = std::max (bandDetectors[0].envelopeDb, bandDetectors[2].envelopeDb);

        if (threeBand)
            envelope = std::max (envelope, bandDetectors[1].envelopeDb);

        // The loudest band stands for the detector in the meters, and a later full-band block goes
        // on from this envelope.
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

// Detection, gain and makeup for one chunk, leaving the result in wetLeft and wetRight. The work
// is split into passes so that log2 and exp each run over a whole array. The input arrays are only
// read, because the dry signal is still needed for the mix.
void RampartCore::fullBandDynamics (const float* left, const float* right, int n, const BlockConstants& k) noexcept
{
    auto& c = chunk;
    const auto& s = c.steps;
    // The same arrays hold four lanes a sample on the band paths. Seen as floats they have room
    // for four values a sample, which the glue pass relies on when it stores 2 n of them.
    auto* offsets = (float*) c.offsets;
    auto* results = (float*) c.results;
    auto* gainsDb = (float*) c.gainsDb;

    for (int i = 0; i < n; ++i)
    {
        const auto dLeft = s.drive[i] * left[i];
        const auto dRight = s.drive[i] * right[i];
        // The input peak is taken after the drive, the level the detector works from.
        inputPeak = std::max (inputPeak, std::max (std::abs (dLeft), std::abs (dRight)));
        c.driveLeft[i] = dLeft;
        c.driveRight[i] = dRight;
        c.analysisInput[i] = (dLeft + dRight) * 0.5f;

        auto detectLeft = dLeft;
        auto detectRight = dRight;

        // The high-pass shapes only what the detector hears. The audio stays as it is in driveLeft
        // and driveRight.
        if (k.highPassAlpha > 0.0f)
        {
            detectLeft = detectorHighPass (dLeft, detector.hpOutLeft, detector.hpInLeft, k.highPassAlpha);
            detectRight = detectorHighPass (dRight, detector.hpOutRight, detector.hpInRight, k.highPassAlpha);
        }

        offsets[i] = levelOffset (detectorLevel (detectLeft, detectRight, detector.meanSquare, k.detector));
    }

    laneMath::log2 (offsets, results, n);

    for (int i = 0; i < n; ++i)
    {
        // Each envelope value depends on the one before it, so this loop has to run in sample
        // order.
        detector.envelopeDb =
            followEnvelope (levelDbOf (offsets[i], results[i]), detector.envelopeDb, attackCoeff, releaseCoeff);
        const auto gainDb =
            computeGainDb (detector.envelopeDb, s.threshold[i], s.ratio[i], s.knee[i], k.mode, s.amount[i]);
        // Reductions are negative decibels, so the minimum is the deepest one in the block.
        compressorReductionDb = std::min (compressorReductionDb, gainDb);
        gainsDb[i] = gainDb;
        results[i] = gainExponent (gainDb);
    }

    laneMath::exp (results, results, n);

    for (int i = 0; i < n; ++i)
    {
        const auto gain = gainOf (gainsDb[i], results[i]);
        c.wetLeft[i] = gain * c.driveLeft[i];
        c.wetRight[i] = gain * c.driveRight[i];
    }

    if (k.mode == RampartSettings::glue)
    {
        // Left fills the first n values and right the next n, so one call saturates both. The
        // factor 1.5 is what glueWith expects.
        for (int i = 0; i < n; ++i)
        {
            results[i] = 1.5f * c.wetLeft[i];
            results[n + i] = 1.5f * c.wetRight[i];
        }

        saturateInPlace (results, 2 * n, c.scratch);

        for (int i = 0; i < n; ++i)
        {
            c.wetLeft[i] = glueWith (c.wetLeft[i], results[i], s.amount[i]);
            c.wetRight[i] = glueWith (c.wetRight[i], results[n + i], s.amount[i]);
        }
    }

    if (k.mode == RampartSettings::limit)
    {
        // Decibels times ln (10) / 20 give the argument for exp. A boost of 5.5 dB at amount 0.5
        // is 2.75 dB, or a factor of about 1.372.
        for (int i = 0; i < n; ++i)
            results[i] = k.limitBoostDb * s.amount[i] * ln10Over20;

        laneMath::exp (results, results, n);

        for (int i = 0; i < n; ++i)
        {
            const auto post = s.makeup[i] * results[i];
            c.wetLeft[i] *= post;
            c.wetRight[i] *= post;
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            c.wetLeft[i] *= s.makeup[i];
            c.wetRight[i] *= s.makeup[i];
        }
    }
}

// The shared last stage: clip, output gain, dry/wet mix, then the ceiling. The clip overwrites the
// wet arrays. dryLeft and dryRight may be the output arrays themselves, so within each sample both
// dry values are read before anything is written.
void RampartCore::finishChunk (float* wetLeft, float* wetRight, const float* analysisInput, const float* dryLeft,
                               const float* dryRight, const float* outputGains, const float* mixes,
                               const float* ceilings, int clip, bool stereo, float* left, float* right, int n) noexcept
{
    if (clip == RampartSettings::clipSoft)
    {
        saturateInPlace (wetLeft, n, chunk.scratch);
        saturateInPlace (wetRight, n, chunk.scratch);
    }
    else if (clip == RampartSettings::clipHard)
    {
        for (int i = 0; i < n; ++i)
        {
            wetLeft[i] = std::clamp (wetLeft[i], -1.0f, 1.0f);
            wetRight[i] = std::clamp (wetRight[i], -1.0f, 1.0f);
        }
    }

    for (int i = 0; i < n; ++i)
    {
        const auto yLeft = wetLeft[i] * outputGains[i];
        const auto yRight = wetRight[i] * outputGains[i];
        // The analysis gets the wet signal before the mix and the ceiling, paired with the driven
        // input, both as the mean of two channels.
        analysis.push (analysisInput[i], (yLeft + yRight) * 0.5f);

        // The ceiling follows the parallel mix, so the dry signal is limited too.
        const auto mix = mixes[i];
        const auto ceiling = ceilings[i];
        // Written as dry plus a share of the difference: mix 0 leaves the dry sample and mix 0.5
        // lands halfway.
        const auto zLeft = dryLeft[i] + (yLeft - dryLeft[i]) * mix;
        const auto zRight = dryRight[i] + (yRight - dryRight[i]) * mix;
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

        // Both channels take the smaller factor, which keeps their balance. With a ceiling of 0.5,
        // samples of 1.0 and 0.2 give g = 0.5 and come out as 0.5 and 0.1.
        const auto g = std::min (factorLeft, factorRight);

        // The logarithm is taken only when the gain is reduced. The floor of -180 dB is 20 log10
        // of 1e-9 and keeps log10 away from 0.
        if (g < 1.0f)
            ceilingReductionDb = std::min (ceilingReductionDb, g <= 0.000000001f ? -180.0f : 20.0f * std::log10 (g));

        // The product can round to slightly more than the ceiling; the clamp makes the limit
        // exact.
        const auto outLeft = std::clamp (zLeft * g, -ceiling, ceiling);
        const auto outRight = std::clamp (zRight * g, -ceiling, ceiling);
        outputPeak = std::max (outputPeak, std::max (std::abs (outLeft), std::abs (outRight)));
        left[i] = outLeft;

        // In mono `right` points at the same samples as `left`, which have already been written.
        if (stereo)
            right[i] = outRight;
    }
}

// The plain path: every chunk goes through the smoothers, the dynamics and the last stage before
// the next one starts, so the chunk arrays can be reused. The final chunk may be shorter.
void RampartCore::processFullBand (float* left, float* right, int numSamples, bool settled,
                                   const BlockConstants& k) noexcept
{
    auto& c = chunk;

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const auto n = std::min (chunkSize, numSamples - start);
        auto* l = left + start;
        auto* r = right + start;
        fillSteps (n, settled);
        fullBandDynamics (l, r, n, k);
        finishChunk (c.wetLeft, c.wetRight, c.analysisInput, l, r, c.steps.output, c.steps.mix, c.steps.ceiling, k.clip,
                     k.stereo, l, r, n);
    }
}

// Works in three stages, because the resampling filters take the whole block at once: dynamics
// chunk by chunk into block-long buffers, clipping at twice the rate, then the last stage chunk by
// chunk. process has checked that the block fits the buffers.
void RampartCore::processOversampled (float* left, float* right, int numSamples, bool settled,
                                      const BlockConstants& k) noexcept
{
    auto& c = chunk;
    const auto clipChannels = std::min (2, channels);
    auto* wetLeft = processingBuffer.getWritePointer (0);
    // With one prepared channel this is the same row as wetLeft. process admits only mono then,
    // and both sides write equal values.
    auto* wetRight = processingBuffer.getWritePointer (clipChannels - 1);
    auto* dryLeft = sideBuffer.getWritePointer (0);
    auto* dryRight = sideBuffer.getWritePointer (1);
    auto* outputGains = sideBuffer.getWritePointer (2);
    auto* mixes = sideBuffer.getWritePointer (3);
    auto* ceilings = sideBuffer.getWritePointer (4);
    auto* analysisInputs = sideBuffer.getWritePointer (5);

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const auto n = std::min (chunkSize, numSamples - start);
        fillSteps (n, settled);
        fullBandDynamics (left + start, right + start, n, k);

        // The next chunk overwrites the chunk arrays, so all that the last stage needs is copied
        // out to its place in the block.
        for (int i = 0; i < n; ++i)
        {
            const auto at = start + i;
            analysisInputs[at] = c.analysisInput[i];
            wetLeft[at] = c.wetLeft[i];
            wetRight[at] = c.wetRight[i];
            dryLeft[at] = left[at];
            dryRight[at] = right[at];
            outputGains[at] = c.steps.output[i];
            mixes[at] = c.steps.mix[i];
            ceilings[at] = c.steps.ceiling[i];
        }
    }

    // A view of the processing buffer's first numSamples samples, without a copy. It is both the
    // source for the upsampling and the destination for the downsampling.
    juce::dsp::AudioBlock<float> block (processingBuffer.getArrayOfWritePointers(), (size_t) clipChannels, 0,
                                        (size_t) numSamples);
    auto upsampled = oversampler->processSamplesUp (block);

    for (size_t channel = 0; channel < upsampled.getNumChannels(); ++channel)
    {
        auto* samples = upsampled.getChannelPointer (channel);
        const auto count = (int) upsampled.getNumSamples();

        // Clipping off does not reach this path, so the other case is the hard clip.
        if (k.clip == RampartSettings::clipSoft)
            saturateInPlace (samples, count, c.scratch);
        else
            for (int i = 0; i < count; ++i)
                samples[i] = std::clamp (samples[i], -1.0f, 1.0f);
    }

    // Filtering back down can push peaks past 1 again; the ceiling in finishChunk still follows.
    oversampler->processSamplesDown (block);

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const auto n = std::min (chunkSize, numSamples - start);
        // Clipping is passed as off because it has already been done at the higher rate.
        finishChunk (wetLeft + start, wetRight + start, analysisInputs + start, dryLeft + start, dryRight + start,
                     outputGains + start, mixes + start, ceilings + start, RampartSettings::clipOff, k.stereo,
                     left + start, right + start, n);
    }
}

// Gathers each detector field of the three bands into one vector, band 0 in lane 0 and so on, with
// lane 3 left at 0. compressBands can then treat all bands with the same instructions. The copy is
// the working state until storeBandLanes writes it back.
RampartCore::BandLanes RampartCore::loadBandLanes() const noexcept
{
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
    // The reduction starts at 0 for each block, unlike the envelopes, which go on from the last
    // one.
    b.reductionDb = Lanes{0.0f, 0.0f, 0.0f, 0.0f};
    return b;
}

// Writes the lanes back after the block and folds the deepest reduction of the bands in use into
// the block's reading.
void RampartCore::storeBandLanes (const BandLanes& b, bool twoBand) noexcept
{
    for (int band = 0; band < 3; ++band)
    {
        // With two bands, lane 1 was fed zeros. Skipping it leaves the middle detector as the last
        // three-band block left it.
        if (twoBand && band == 1)
            continue;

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

// The passes of fullBandDynamics with one band in each lane. Here n samples make 4 n floats for
// log2, exp and the saturation. All bands share threshold, ratio, knee and time constants but keep
// separate envelopes. Trims, makeup and the sum of the bands are left to the caller.
void RampartCore::compressBands (int n, BandLanes& b, const BlockConstants& k) noexcept
{
    auto& c = chunk;
    const auto& s = c.steps;

    for (int i = 0; i < n; ++i)
    {
        const auto left = c.bandsLeft[i];
        const auto right = c.bandsRight[i];
        // peak holds the latest sample's level, while blockPeak keeps the highest of the block for
        // the band meters.
        b.peak = maxOf (absOf (left), absOf (right));
        b.blockPeak = maxOf (b.blockPeak, b.peak);

        auto detectLeft = left;
        auto detectRight = right;

        if (k.highPassAlpha > 0.0f)
        {
            detectLeft = detectorHighPass (left, b.hpOutLeft, b.hpInLeft, k.highPassAlpha);
            detectRight = detectorHighPass (right, b.hpOutRight, b.hpInRight, k.highPassAlpha);
        }

        c.offsets[i] = levelOffset (detectorLevel (detectLeft, detectRight, b.meanSquare, k.detector));
    }

    laneMath::log2 ((const float*) c.offsets, (float*) c.results, 4 * n);

    for (int i = 0; i < n; ++i)
    {
        b.envelopeDb = followEnvelope (levelDbOf (c.offsets[i], c.results[i]), b.envelopeDb, attackCoeff, releaseCoeff);
        auto gainDb = computeGainDb (b.envelopeDb, s.threshold[i], s.ratio[i], s.knee[i], k.mode, s.amount[i]);

        // The upward gain is worked out from the same envelope as the downward one, and the
        // balance setting weighs the two.
        if (k.mode == RampartSettings::upDown)
            gainDb = balancedGainDb (gainDb, upwardGainDb (b.envelopeDb, s.threshold[i], s.ratio[i], s.amount[i]),
                                     k.balance);

        b.gainDb = gainDb;
        // A lane-by-lane minimum that starts from 0, so an upward gain above 0 dB does not count
        // as reduction.
        b.reductionDb = gainDb < b.reductionDb ? gainDb : b.reductionDb;
        c.gainsDb[i] = gainDb;
        c.results[i] = gainExponent (gainDb);
    }

    laneMath::exp ((const float*) c.results, (float*) c.results, 4 * n);

    for (int i = 0; i < n; ++i)
    {
        const auto gain = gainOf (c.gainsDb[i], c.results[i]);
        c.bandsLeft[i] *= gain;
        c.bandsRight[i] *= gain;
    }

    if (k.mode == RampartSettings::glue)
    {
        // One side takes up 4 n values in results, so left and right are saturated one after the
        // other.
        for (auto* bands : {c.bandsLeft, c.bandsRight})
        {
            for (int i = 0; i < n; ++i)
                c.results[i] = 1.5f * bands[i];

            saturateInPlace ((float*) c.results, 4 * n, c.scratch);

            for (int i = 0; i < n; ++i)
                bands[i] = glueWith (bands[i], c.results[i], s.amount[i]);
        }
    }
}

// The multiband paths split the band pairs two sections at a time in the four lanes of a
// CrossoverPair. With every smoother settled, each step gives the targets and only the first sample's
// crossover check can redesign.
template <bool settled>
void RampartCore::processTwoBand (float* left, float* right, int numSamples, const BlockConstants& k) noexcept
{
    auto& c = chunk;
    auto& lp1 = crossovers[lowSplitLowPass1];
    auto& lp2 = crossovers[lowSplitLowPass2];
    auto& hp1 = crossovers[lowSplitHighPass1];
    auto& hp2 = crossovers[lowSplitHighPass2];

    // This has to come before the loads below, so that the pairs start with current coefficients.
    if (settled)
        advanceCrossovers();

    // Each pair runs a low-pass section in its first two lanes and a high-pass in the other two.
    // Both load and store are needed: the pairs hold the filter histories during the block, and
    // the sections hold them between blocks.
    rampart::CrossoverPair first, second;
    first.load (lp1, &hp1);
    second.load (lp2, &hp2);
    auto lanes = loadBandLanes();

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const auto n = std::min (chunkSize, numSamples - start);
        auto* l = left + start;
        auto* r = right + start;
        fillSteps (n, settled);

        for (int i = 0; i < n; ++i)
        {
            if (!settled && advanceCrossovers())
            {
                // Only coefficients are loaded here. A full load would bring back the histories
                // from the start of the block.
                first.loadCoefficients (lp1, &hp1);
                second.loadCoefficients (lp2, &hp2);
            }

            const auto dLeft = c.steps.drive[i] * l[i];
            const auto dRight = c.steps.drive[i] * r[i];
            inputPeak = std::max (inputPeak, std::max (std::abs (dLeft), std::abs (dRight)));
            c.analysisInput[i] = (dLeft + dRight) * 0.5f;

            // Low band in lane 0, high band in lane 2.
            const auto split = second.process (first.process (Lanes{dLeft, dRight, dLeft, dRight}));
            c.bandsLeft[i] = Lanes{split[0], 0.0f, split[2], 0.0f};
            c.bandsRight[i] = Lanes{split[1], 0.0f, split[3], 0.0f};
        }

        compressBands (n, lanes, k);

        for (int i = 0; i < n; ++i)
        {
            const auto& bl = c.bandsLeft[i];
            const auto& br = c.bandsRight[i];
            // Trims are applied after compression, so they change the balance of the bands without
            // moving the detectors. Trim 1 belongs to the middle band and has no part here.
            c.wetLeft[i] = (bl[0] * k.trims[0] + bl[2] * k.trims[2]) * c.steps.makeup[i];
            c.wetRight[i] = (br[0] * k.trims[0] + br[2] * k.trims[2]) * c.steps.makeup[i];
        }

        finishChunk (c.wetLeft, c.wetRight, c.analysisInput, l, r, c.steps.output, c.steps.mix, c.steps.ceiling, k.clip,
                     k.stereo, l, r, n);
    }

    // Without these stores the next block would start from old envelopes and filter histories.
    storeBandLanes (lanes, true);
    first.store (lp1, &hp1);
    second.store (lp2, &hp2);
}

template <bool settled>
void RampartCore::processThreeBand (float* left, float* right, int numSamples, const BlockConstants& k) noexcept
{
    auto& c = chunk;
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
    // One table for both kinds of load, so the pairing of sections stays the same at the start of
    // the block and after a redesign. The nullptr entry marks a pair with a single section.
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
    auto lanes = loadBandLanes();

    for (int start = 0; start < numSamples; start += chunkSize)
    {
        const auto n = std::min (chunkSize, numSamples - start);
        auto* l = left + start;
        auto* r = right + start;
        fillSteps (n, settled);

        for (int i = 0; i < n; ++i)
        {
            if (!settled && advanceCrossovers())
                loadAll (true);

            const auto dLeft = c.steps.drive[i] * l[i];
            const auto dRight = c.steps.drive[i] * r[i];
            inputPeak = std::max (inputPeak, std::max (std::abs (dLeft), std::abs (dRight)));
            c.analysisInput[i] = (dLeft + dRight) * 0.5f;

            // Lanes: low left, low right, rest left, rest right; then the phased low band and the
            // first high-split low-pass of the rest, the first high-split high-pass of the rest, and
            // mid and high.
            const auto lowAndRest = lowSplit2.process (lowSplit1.process (Lanes{dLeft, dRight, dLeft, dRight}));
            // Lanes 0 and 1 take the low band through the all-pass, while lanes 2 and 3 take the
            // rest through the first low-pass of the high split.
            const auto lowAndMid = lowPhaseAndMid1.process (lowAndRest);
            // Repeats the rest in both halves. Only lanes 0 and 1 of the result are used below.
            const auto highHalf = high1.process (__builtin_shufflevector (lowAndRest, lowAndRest, 2, 3, 2, 3));
            // Indices 2 and 3 pick the half-filtered middle from lowAndMid, and 4 and 5 pick lanes
            // 0 and 1 of highHalf. The second sections then finish both slopes in one call.
            const auto midAndHigh = highSplit2.process (__builtin_shufflevector (lowAndMid, highHalf, 2, 3, 4, 5));
            // Regroups from channel pairs to one vector a channel, with low, middle and high in
            // lanes 0, 1 and 2, the order that loadBandLanes uses.
            c.bandsLeft[i] = Lanes{lowAndMid[0], midAndHigh[0], midAndHigh[2], 0.0f};
            c.bandsRight[i] = Lanes{lowAndMid[1], midAndHigh[1], midAndHigh[3], 0.0f};
        }

        compressBands (n, lanes, k);

        for (int i = 0; i < n; ++i)
        {
            const auto& bl = c.bandsLeft[i];
            const auto& br = c.bandsRight[i];
            c.wetLeft[i] = (bl[0] * k.trims[0] + bl[1] * k.trims[1] + bl[2] * k.trims[2]) * c.steps.makeup[i];
            c.wetRight[i] = (br[0] * k.trims[0] + br[1] * k.trims[1] + br[2] * k.trims[2]) * c.steps.makeup[i];
        }

        finishChunk (c.wetLeft, c.wetRight, c.analysisInput, l, r, c.steps.output, c.steps.mix, c.steps.ceiling, k.clip,
                     k.stereo, l, r, n);
    }

    // The sections are stored in the same pairs as they were loaded, or histories would end up in
    // the wrong filters.
    storeBandLanes (lanes, false);
    lowSplit1.store (lowLp1, &lowHp1);
    lowSplit2.store (lowLp2, &lowHp2);
    lowPhaseAndMid1.store (allPass, &highLp1);
    high1.store (highHp1, nullptr);
    highSplit2.store (highLp2, &highHp2);
}

// Hands the block's readings to the meter ring. All fields are filled in between beginPublish and
// endPublish.
void RampartCore::publishMeters() noexcept
{
    auto* slot = meterRing.beginPublish();

    // With no slot to write to, this block's readings are dropped instead of holding up the audio.
    // blockCount has already been raised, so the gap shows in the next reading.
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
    // The settings shown are the clamped targets, not the values the smoothers have reached.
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
