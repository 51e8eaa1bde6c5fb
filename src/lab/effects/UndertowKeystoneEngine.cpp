/*
 * Recirculates sound through two long delay lines whose outputs are rotated into each other, sent
 * through a chain of four all-passes per line, damped in three bands and written back with the
 * diffused input. process() goes sample by sample through processSample() while frozen, and
 * otherwise in runs through processRun(), which works out the delays, reads the lines, calls
 * networkRun() and then writes the lines. Both routes use the same smoothers, LFO phases, filters
 * and lines, so a switch between them continues the same tail. updateCoefficients() refreshes the
 * gains they share, and prepare() must have set lengths and rate beforehand.
 */
#include "UndertowKeystoneEngine.h"

#include "UndertowFlushTiny.h"
#include "UndertowLfoSine.h"

#include <limits>

namespace Undertow
{
namespace
{
constexpr float chainAMs[] = {7.3f, 13.1f, 23.7f, 37.9f};
constexpr float chainBMs[] = {8.9f, 15.7f, 27.1f, 41.3f};
constexpr float diffuserLeftHz[] = {347.0f, 613.0f, 997.0f, 1553.0f, 2111.0f, 2803.0f};
constexpr float diffuserRightHz[] = {347.0f * 1.05f,  613.0f * 1.05f,  997.0f * 1.05f,
                                     1553.0f * 1.05f, 2111.0f * 1.05f, 2803.0f * 1.05f};
// One probe frequency for each damping band, in the order low, mid, high that the decay times and
// gains also follow.
constexpr float probeHz[] = {125.0f, 1000.0f, 8000.0f};
// One over the square root of 1 + 0.6 x 0.6, so that m - 0.6 n keeps the level of a single line
// when the two are uncorrelated and equally loud.
constexpr float outputScale = 0.8574929f;

// A single subtraction is enough to wrap because the steps passed in are far less than a whole
// turn: at most 0.15 turns even at the lowest rate prepare() accepts, 1 Hz.
void advancePhase (float& phase, float increment) noexcept
{
    phase += increment;

    if (phase >= juce::MathConstants<float>::twoPi)
        phase -= juce::MathConstants<float>::twoPi;
}
} // namespace

KeystoneEngine::KeystoneEngine() : NetworkEngine (6) {}

void KeystoneEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    sampleRate = std::max (spec.sampleRate, 1.0);
    // Eight seconds is well beyond the longest delay target, 1 s for the right line at full size,
    // with the LFO's swing of up to 18 ms on top.
    leftLine.prepare ((int) (8.0 * sampleRate));
    rightLine.prepare ((int) (8.0 * sampleRate));
    leftDelaySmoothed.reset (sampleRate, 0.05);
    rightDelaySmoothed.reset (sampleRate, 0.05);
    prepareSmoothers();
    designDiffusers (diffuserLeftHz, diffuserRightHz, 0.65f);

    for (int k = 0; k < numAllpasses; ++k)
    {
        // Lengths are whole samples and at least 1: at 48 kHz, 7.3 ms is 350.4 samples and becomes
        // 350.
        lengthsA[(size_t) k] = std::max (1, (int) std::lround (chainAMs[k] * 0.001 * sampleRate));
        lengthsB[(size_t) k] = std::max (1, (int) std::lround (chainBMs[k] * 0.001 * sampleRate));
        chainA[(size_t) k].setLength (lengthsA[(size_t) k]);
        chainB[(size_t) k].setLength (lengthsB[(size_t) k]);

        for (int p = 0; p < 3; ++p)
        {
            // Cosines of the angle each all-pass delay turns through at each probe frequency,
            // taken once here so that pathSamples() needs none. The angle can exceed 300 turns,
            // hence the double arithmetic before the result is narrowed.
            const auto w = juce::MathConstants<double>::twoPi * probeHz[p] / sampleRate;
            cosA[(size_t) (k * 3 + p)] = (float) std::cos (lengthsA[(size_t) k] * w);
            cosB[(size_t) (k * 3 + p)] = (float) std::cos (lengthsB[(size_t) k] * w);
        }
    }

    // The cached splits and path lengths belong to the previous sample rate, so they are dropped
    // before updateCoefficients() compares against them.
    designed = {};
    // 0.2125 s is the target applySize() gives both lines at size 0.5: 0.05 + 0.65 x 0.25 on the
    // left and 0.1 + 0.9 x 0.125 on the right. The update below therefore starts no audible glide.
    const auto startDelay = (float) (0.2125 * sampleRate);
    leftDelaySmoothed.setCurrentAndTargetValue (startDelay);
    rightDelaySmoothed.setCurrentAndTargetValue (startDelay);
    updateCoefficients (0.5f, 0.5f, 0.5f, 0.0f, startDelay, startDelay);
    reset();
}

// Empties the lines and filters but leaves the delay smoothers, LFO phases and designed values as
// they are, so the settings outlive the tail.
void KeystoneEngine::reset()
{
    leftLine.reset();
    rightLine.reset();
    clearDiffusers();

    for (auto& allpass : chainA)
        allpass.clear();

    for (auto& allpass : chainB)
        allpass.clear();

    dampingA.clearState();
    dampingB.clearState();
    updateCounter = 0;
}

// Only moves the targets, to 0.05 to 0.7 s on the left and 0.1 to 1 s on the right; the delays
// themselves glide there through getNextValue() in glideAndSwing(). The different powers of size
// keep the two lines unequal at most settings.
void KeystoneEngine::applySize (float size) noexcept
{
    const auto s = juce::jlimit (0.0f, 1.0f, size);
    const auto rate = (float) sampleRate;
    leftDelaySmoothed.setTargetValue ((0.05f + 0.65f * s * s) * rate);
    rightDelaySmoothed.setTargetValue ((0.1f + 0.9f * s * s * s) * rate);
}

// Adds up the group delay of one chain at a probe frequency, which is how long that band really
// spends in the all-passes. With a gain of 0 each section counts as its plain length; with 0.7 it
// ranges from about 0.18 times the length where the cosine is -1 to about 5.7 times where it is 1.
float KeystoneEngine::pathSamples (const std::array<int, numAllpasses>& lengths, const ProbeCosines& cosines,
                                   int probe) const noexcept
{
    const auto g = allpassGain;
    auto samples = 0.0f;

    for (int k = 0; k < numAllpasses; ++k)
    {
        const auto c = cosines[(size_t) (k * 3 + probe)];
        samples += (float) lengths[(size_t) k] * (1.0f - g * g) / std::max (1.0f + g * g - 2.0f * g * c, 0.000001f);
    }

    return samples;
}

void KeystoneEngine::updateCoefficients (float size, float tone, float lowDecay, float character, float leftDelay,
                                         float rightDelay) noexcept
{
    // What depends only on settings that seldom change is worked out again only when they do:
    // the same values from the same inputs.
    applySize (size);

    const auto c = juce::jlimit (0.0f, 1.0f, character);
    // A smooth S-curve from 0 to 0.7, with 0.35 at half Character; staying below 1 keeps the
    // all-pass recursions stable.
    allpassGain = 0.7f * c * c * (3.0f - 2.0f * c);

    // Without Character the angle is pi / 4 whatever the LFO's sine (a finite sine times c is a
    // zero of either sign, and adding pi / 4 drops the sign), so the sine is not taken.
    const auto pi = juce::MathConstants<float>::pi;
    const auto sine = c == 0.0f && std::isfinite (phase3) ? 0.0f : std::sin (phase3);
    // The angle is used doubled. At zero Character that is 90 degrees, where cosine is 0 and sine
    // 1, so each line feeds the other's chain; at full Character it is 135 degrees, swung by up to
    // 5.6 either way.
    const auto phi = sine * c * pi / 64.0f + c * pi / 8.0f + pi / 4.0f;

    // Written as a negated equality so that a NaN on either side also counts as a change and is
    // worked out again; the tests below do the same.
    if (!(phi == designed.phi))
    {
        designed.phi = phi;
        designed.rotationCos = std::cos (2.0f * phi);
        designed.rotationSin = std::sin (2.0f * phi);
    }

    rotationCos = designed.rotationCos;
    rotationSin = designed.rotationSin;

    const auto heldSize = juce::jlimit (0.0f, 1.0f, size);

    if (!(heldSize == designed.size))
    {
        designed.size = heldSize;
        designed.sizePower = std::pow (37.5f, heldSize);
    }

    if (!(tone == designed.tone))
    {
        designed.tone = tone;
        designed.tonePower = std::exp2 ((tone - 0.65f) * 1.7f);
    }

    if (!(lowDecay == designed.lowDecay))
    {
        designed.lowDecay = lowDecay;
        designed.lowDecayPower = std::exp2 ((lowDecay - 0.5f) * 1.5f);
    }

    // Runs from 0.8 s at size 0 to 30 s at size 1. At full size the limits below can bite: a
    // lowDecay of 1 would give about 50 s and is held to 45.
    const auto midT60 = 0.8f * designed.sizePower;
    const auto highT60 = juce::jlimit (0.2f, 40.0f, midT60 * designed.tonePower);
    const auto lowT60 = juce::jlimit (0.25f, 45.0f, midT60 * designed.lowDecayPower);
    const auto lowHz = lowDecay * 180.0f + 120.0f;
    const auto highHz = tone * 13500.0f + 1500.0f;

    if (!(lowHz == designed.lowHz && highHz == designed.highHz))
    {
        designed.lowHz = lowHz;
        designed.highHz = highHz;
        designDampingSplits (designed.splits, sampleRate, lowHz, highHz);
    }

    // Only coefficients are copied into the running filters; their states stay, so an update does
    // not interrupt the tail.
    dampingA.lowCoeff = dampingB.lowCoeff = designed.splits.lowCoeff;
    dampingA.highCoeff = dampingB.highCoeff = designed.splits.highCoeff;

    // The chains' path lengths depend on the all-pass gain and fixed lengths alone, so they are
    // cached; the moving line delays are added further down.
    if (!(allpassGain == designed.allpassGain))
    {
        designed.allpassGain = allpassGain;

        for (int p = 0; p < 3; ++p)
        {
            designed.pathSamplesA[p] = pathSamples (lengthsA, cosA, p);
            designed.pathSamplesB[p] = pathSamples (lengthsB, cosB, p);
        }
    }

    // Each band's gain per pass over each line's path (decayGain), the powers taken together.
    const float decays[3] = {lowT60, midT60, highT60};
    const auto rate = (float) sampleRate;
    float powers[6];

    for (int p = 0; p < 3; ++p)
    {
        // A pass covers the line plus its chain. At 48 kHz with an all-pass gain of 0, a left
        // delay of 10200 samples and chain A's 3936 make 0.2945 s, and a mid decay of 4.9 s then
        // gives a gain of about 0.66. Entries 0 to 2 are for the left line, 3 to 5 for the right.
        powers[p] = decayExponent ((designed.pathSamplesA[p] + leftDelay) / rate, decays[p]);
        powers[3 + p] = decayExponent ((designed.pathSamplesB[p] + rightDelay) / rate, decays[p]);
    }

    tonekiln::lab::laneMath::pow10 (powers, powers, 6);

    // The limit that decayGain() applies, needed here because pow10 gets the bare exponents; it
    // keeps every band's gain below 1.
    for (auto& power : powers)
        power = std::min (power, 0.995f);

    setDampingGains (dampingA, powers[0], powers[1], powers[2]);
    setDampingGains (dampingB, powers[3], powers[4], powers[5]);
}

void KeystoneEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // Only processSample() holds the delays still and shuts the input off fully for a frozen tail,
    // so the run route is taken only when not frozen.
    if (frozen)
    {
        runFrame (context, [this] (float xL, float xR, const Smoothed& smoothed, float& outL, float& outR)
                  { processSample (xL, xR, smoothed, outL, outR); });
        return;
    }

    runInRuns (context, [this] (const float* dL, const float* dR, const Smoothed* smoothed, bool due, float* outL,
                                float* outR, int run) { processRun (dL, dR, smoothed, due, outL, outR, run); });
}

// Advances both delay smoothers and all three phases by one sample, so it must be called exactly
// once per sample and in order. Character speeds the LFO from 0.035 to 0.15 Hz and widens the
// swing from 0.5 to 18 ms, which is 24 to 864 samples at 48 kHz. The unequal phase steps keep the
// two lines and the rotation from swinging in step.
void KeystoneEngine::glideAndSwing (const Smoothed& smoothed, float& leftBase, float& rightBase, float& depth) noexcept
{
    leftBase = leftDelaySmoothed.getNextValue();
    rightBase = rightDelaySmoothed.getNextValue();
    const auto f = juce::jlimit (0.0f, 1.0f, smoothed.character);
    const auto rate = (float) sampleRate;
    const auto increment = (0.035f + 0.115f * f) * juce::MathConstants<float>::twoPi / rate;
    advancePhase (phase1, increment);
    advancePhase (phase2, 0.973f * increment);
    advancePhase (phase3, 0.27f * increment);
    depth = (0.5f + 17.5f * f * f) * 0.001f * rate;
}

void KeystoneEngine::processRun (const float* dL, const float* dR, const Smoothed* smoothed, bool due, float* outL,
                                 float* outR, int run) noexcept
{
    // Each sample's delays as processSample() works them out; the update of the run's first
    // sample comes between its delays and the next sample's glide, whose targets it may move.
    // The lanes run past the run to the next whole four.
    constexpr int padded = maxRunSamples + 3;
    // The three spare slots are for the loop below, which starts at 1 and goes in fours: with a
    // run of 6 its last group covers 5 to 8, two past the run's own end, and the zeros there are
    // harmless.
    float leftDelay[padded]{}, rightDelay[padded]{};
    float leftBase[padded]{}, rightBase[padded]{}, depth[padded]{};
    float leftPhase[padded]{}, rightPhase[padded]{};

    for (int s = 0; s < run; ++s)
    {
        glideAndSwing (smoothed[s], leftBase[s], rightBase[s], depth[s]);
        leftPhase[s] = phase1;
        rightPhase[s] = phase2;

        if (s == 0)
        {
            // The base is held to at least 1 sample before the swing and the sum again after it,
            // since a downward swing can exceed a short base delay and a delay of 0 would read the
            // oldest slot.
            leftDelay[0] = std::max (1.0f, std::max (leftBase[0], 1.0f) + lfoSine (phase1) * depth[0]);
            rightDelay[0] = std::max (1.0f, std::max (rightBase[0], 1.0f) + lfoSine (phase2) * depth[0]);

            if (due)
                updateCoefficients (smoothed[0].size, smoothed[0].tone, smoothed[0].lowDecay, smoothed[0].character,
                                    leftDelay[0], rightDelay[0]);
        }
    }

    for (int s = 1; s < run; s += 4)
    {
        // lfoSine four lanes at a time; std::max as (a < b ? b : a).
        const auto one = splat (1.0f);
        Lanes sineL, sineR;
        lfoSineInto (loadLanes (leftPhase + s), sineL);
        lfoSineInto (loadLanes (rightPhase + s), sineR);
        const auto d = loadLanes (depth + s);
        const auto bl = loadLanes (leftBase + s), br = loadLanes (rightBase + s);
        const auto heldL = bl < one ? one : bl, heldR = br < one ? one : br;
        const auto swungL = heldL + sineL * d, swungR = heldR + sineR * d;
        storeLanes (leftDelay + s, one < swungL ? swungL : one);
        storeLanes (rightDelay + s, one < swungR ? swungR : one);
    }

    auto shortest = std::numeric_limits<float>::max();
    auto longestLeft = 0.0f, longestRight = 0.0f;

    for (int s = 0; s < run; ++s)
    {
        // The shortest delay decides whether the run can be read ahead as a whole, and each line's
        // longest whether its reads can skip the wrap and history checks.
        shortest = std::min ({shortest, leftDelay[s], rightDelay[s]});
        longestLeft = std::max (longestLeft, leftDelay[s]);
        longestRight = std::max (longestRight, rightDelay[s]);
    }

    // When every delay reaches back beyond the run, nothing the run writes is read within it: the
    // lines are read for the whole run, the network runs over it and the lines are written.
    if (shortest < (float) run)
    {
        // Some delay falls inside the run, so it may need a sample the run itself produces. Going
        // one sample at a time, with both pops before the pushes, makes each new value available
        // to the next read.
        for (int s = 0; s < run; ++s)
        {
            leftLine.setDelay (leftDelay[s]);
            rightLine.setDelay (rightDelay[s]);
            float m = leftLine.pop(), n = rightLine.pop(), intoLeft, intoRight;
            networkRun (dL + s, dR + s, smoothed + s, &m, &n, &intoLeft, &intoRight, outL + s, outR + s, 1);
            leftLine.push (intoLeft);
            rightLine.push (intoRight);
        }
        return;
    }

    float m[maxRunSamples], n[maxRunSamples], intoLeft[maxRunSamples], intoRight[maxRunSamples];
    // Both reads must come before the pushes, because readAhead() counts from the write position
    // as it was at the start of the run. A delay of at least run samples satisfies its need for a
    // whole part of s + 1 up to the last sample.
    readRun (leftLine, leftDelay, longestLeft, m, run);
    readRun (rightLine, rightDelay, longestRight, n, run);
    networkRun (dL, dR, smoothed, m, n, intoLeft, intoRight, outL, outR, run);
    leftLine.pushRun (intoLeft, 1, run);
    rightLine.pushRun (intoRight, 1, run);
}

void KeystoneEngine::readRun (const DelayLine& line, const float* delays, float longest, float* out, int run) noexcept
{
    if (line.canReadContiguously (longest))
        for (int s = 0; s < run; ++s)
            out[s] = line.readAheadContiguous (delays[s], s);
    else
        for (int s = 0; s < run; ++s)
            out[s] = line.readAhead (delays[s], s);
}

// Turns the line outputs m and n and the diffused input into the values to write back and the
// stereo output. It touches neither delay line, which lets processRun() call it with a whole run
// or with single samples; the all-pass and damping states carry on from call to call.
void KeystoneEngine::networkRun (const float* dL, const float* dR, const Smoothed* smoothed, const float* m,
                                 const float* n, float* intoLeft, float* intoRight, float* outL, float* outR,
                                 int run) noexcept
{
    // Each stage runs through the whole run before the next: within a run no line's input is read
    // back, so only each filter's own sample order matters.
    float a[maxRunSamples], b[maxRunSamples];

    for (int s = 0; s < run; ++s)
    {
        // The mixing matrix is orthogonal, so the pair keeps its energy. With a sine of 1 and a
        // cosine of 0 it is a plain swap: a takes n and b takes m.
        a[s] = rotationSin * n[s] + rotationCos * m[s];
        b[s] = rotationSin * m[s] - rotationCos * n[s];
    }

    for (int k = 0; k < numAllpasses; ++k)
    {
        // Each section works in place on the output of the one before, so the four are in series.
        chainA[(size_t) k].processRun (a, allpassGain, run);
        chainB[(size_t) k].processRun (b, allpassGain, run);
    }

    // The damping filters' one-pole recursions, both filters' two states side by side in one
    // register: lanes low A, high A, low B, high B, each computing what DampingFilter does.
    constexpr int padded = maxRunSamples + 3;
    float states[padded][4]{};
    {
        auto state = Lanes{dampingA.lowState, dampingA.highState, dampingB.lowState, dampingB.highState};
        const Lanes coefficients{dampingA.lowCoeff, dampingA.highCoeff, dampingB.lowCoeff, dampingB.highCoeff};

        for (int s = 0; s < run; ++s)
        {
            state += (Lanes{a[s], a[s], b[s], b[s]} - state) * coefficients;
            // The state is stored after its update, because the band split in
            // DampingFilter::process() also uses the updated values.
            storeLanes (states[s], state);
        }

        // Handed back to the filters so that the next run, or processSample() after a freeze,
        // continues from here.
        dampingA.lowState = state[0];
        dampingA.highState = state[1];
        dampingB.lowState = state[2];
        dampingB.highState = state[3];
    }

    // The rest four samples at a time, lane for lane the scalar expressions; lanes past the run
    // work on zeros and are not kept.
    float lowA[padded]{}, highA[padded]{}, lowB[padded]{}, highB[padded]{};
    float fzs[padded]{}, left[padded]{}, right[padded]{}, aa[padded]{}, bb[padded]{}, mm[padded]{}, nn[padded]{};

    for (int s = 0; s < run; ++s)
    {
        lowA[s] = states[s][0];
        highA[s] = states[s][1];
        lowB[s] = states[s][2];
        highB[s] = states[s][3];
        fzs[s] = smoothed[s].freeze;
        left[s] = dL[s];
        right[s] = dR[s];
        aa[s] = a[s];
        bb[s] = b[s];
        mm[s] = m[s];
        nn[s] = n[s];
    }

    float intoL[padded], intoR[padded], outsL[padded], outsR[padded];

    for (int s = 0; s < run; s += 4)
    {
        const auto zero = splat (0.0f), one = splat (1.0f);
        const auto fz = loadLanes (fzs + s);
        const auto crossfade = fz < zero ? zero : (one < fz ? one : fz);
        const auto x = loadLanes (aa + s), y = loadLanes (bb + s);
        const auto la = loadLanes (lowA + s), ha = loadLanes (highA + s);
        const auto lb = loadLanes (lowB + s), hb = loadLanes (highB + s);
        const auto dampedA = la * dampingA.lowGain + (ha - la) * dampingA.midGain + (x - ha) * dampingA.highGain;
        const auto dampedB = lb * dampingB.lowGain + (hb - lb) * dampingB.midGain + (y - hb) * dampingB.highGain;
        // Freeze blends the damping away: at 0.5 a value damped from 1 to 0.8 goes back as 0.9,
        // and at 1 it recirculates without loss.
        const auto aF = dampedA + (x - dampedA) * crossfade;
        const auto bF = dampedB + (y - dampedB) * crossfade;

        const auto k = 1.0f - fz;
        const auto l = loadLanes (left + s), r = loadLanes (right + s);
        // The left line takes half the sum of the inputs and the right line half the difference,
        // so identical inputs enter through the left line alone and reach the other by the
        // rotation. Magnitudes below 1e-30 are zeroed as flushTiny() does.
        storeLanes (intoL + s, zeroBelow (aF + (l + r) / 2.0f * k, 1.0e-30f));
        storeLanes (intoR + s, zeroBelow (bF + (l - r) / 2.0f * k, 1.0e-30f));

        // A little of the diffused input goes straight to the output, ahead of the first echo from
        // the lines, and fades with freeze like the feedback input.
        const auto direct = 0.15f * (1.0f - fz);
        const auto lm = loadLanes (mm + s), ln = loadLanes (nn + s);
        storeLanes (outsL + s, (lm - 0.6f * ln) * outputScale + direct * l);
        storeLanes (outsR + s, (ln - 0.6f * lm) * outputScale + direct * r);
    }

    // The last group of four may have written past the run, so just the first run values go to the
    // caller's arrays.
    std::copy (intoL, intoL + run, intoLeft);
    std::copy (intoR, intoR + run, intoRight);
    std::copy (outsL, outsL + run, outL);
    std::copy (outsR, outsR + run, outR);
}

// One sample of the whole network in scalar form, including the input diffusers, which the run
// route expects to have been applied already. Its arithmetic has to stay matched with processRun()
// and networkRun(), or the sound would change when freeze switches routes.
void KeystoneEngine::processSample (float xL, float xR, const Smoothed& smoothed, float& outL, float& outR) noexcept
{
    const auto fz = smoothed.freeze;
    float leftDelay, rightDelay;

    if (frozen)
    {
        // Reads the smoothers without advancing them and leaves the LFO phases alone, so the line
        // lengths stand still while frozen.
        leftDelay = std::max (leftDelaySmoothed.getCurrentValue(), 1.0f);
        rightDelay = std::max (rightDelaySmoothed.getCurrentValue(), 1.0f);
    }
    else
    {
        float bl, br, depth;
        glideAndSwing (smoothed, bl, br, depth);
        leftDelay = std::max (1.0f, std::max (bl, 1.0f) + lfoSine (phase1) * depth);
        rightDelay = std::max (1.0f, std::max (br, 1.0f) + lfoSine (phase2) * depth);
    }

    // Comes after the delays are known, since the decay gains depend on them, and before the
    // network uses the new gains.
    if (coefficientUpdateDue())
        updateCoefficients (smoothed.size, smoothed.tone, smoothed.lowDecay, smoothed.character, leftDelay, rightDelay);

    leftLine.setDelay (leftDelay);
    rightLine.setDelay (rightDelay);

    const auto dL = diffuseLeft (xL);
    const auto dR = diffuseRight (xR);
    // Both lines are read before either is written: a delay counts back from the slot the coming
    // push will fill.
    const auto m = leftLine.pop();
    const auto n = rightLine.pop();

    auto a = rotationSin * n + rotationCos * m;
    auto b = rotationSin * m - rotationCos * n;

    for (int k = 0; k < numAllpasses; ++k)
    {
        a = chainA[(size_t) k].process (a, allpassGain);
        b = chainB[(size_t) k].process (b, allpassGain);
    }

    const auto crossfade = juce::jlimit (0.0f, 1.0f, fz);
    const auto dampedA = dampingA.process (a);
    const auto dampedB = dampingB.process (b);
    const auto aF = dampedA + (a - dampedA) * crossfade;
    const auto bF = dampedB + (b - dampedB) * crossfade;

    // With frozen set the input is cut completely, even while the smoothed freeze value is still
    // on its way to 1 and the crossfade is only partly done.
    const auto k = frozen ? 0.0f : 1.0f - fz;
    leftLine.push (flushTiny (aF + (dL + dR) / 2.0f * k));
    rightLine.push (flushTiny (bF + (dL - dR) / 2.0f * k));

    const auto direct = 0.15f * (1.0f - fz);
    outL = (m - 0.6f * n) * outputScale + direct * dL;
    outR = (n - 0.6f * m) * outputScale + direct * dR;
}
} // namespace Undertow
