/*
 * Combines a source sound with freshly rendered material and returns the result in a new stereo
 * buffer, leaving both inputs as they were. A variation matches levels frame by frame through two
 * envelopes, while inpaint and continuation measure RMS levels and apply one gain to the whole
 * fresh buffer. Those two then join old and new with equal-power weights. The caller sizes the
 * fresh buffer beforehand, using continuationOverlap for a continuation, and source and fresh are
 * both read as two channels.
 */
#include "refengine/synth/SourceOperations.h"

#include <vector>

namespace tonekiln::refengine
{
namespace
{
/** RMS over both channels of a frame range (0 for an empty range). */
float rmsOf (const StereoBuffer& audio, int start, int end)
{
    // Clamping lets callers pass ranges that run over the edges, as applyInpaint does with start -
    // around. The end is clamped against the new start, so a reversed range becomes empty.
    start = juce::jlimit (0, audio.getNumSamples(), start);
    end = juce::jlimit (start, audio.getNumSamples(), end);
    if (end == start)
        return 0.0f;
    double sum = 0.0;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        for (int i = start; i < end; ++i)
            sum += (double) audio.getSample (channel, i) * audio.getSample (channel, i);
    return (float) std::sqrt (sum / ((end - start) * audio.getNumChannels()));
}

/** A smoothed amplitude envelope (10 ms attack and release). */
std::vector<float> envelopeOf (const StereoBuffer& audio, double sampleRate)
{
    std::vector<float> envelope ((size_t) audio.getNumSamples());
    // The share of the old state kept per frame. At 48 kHz, 10 ms is 480 frames and the
    // coefficient is about 0.998.
    const float coefficient = (float) std::exp (-1.0 / (0.01 * sampleRate));
    float state = 0.0f;
    for (int i = 0; i < audio.getNumSamples(); ++i)
    {
        const float level = 0.5f * (std::abs (audio.getSample (0, i)) + std::abs (audio.getSample (1, i)));
        state = level + coefficient * (state - level);
        envelope[(size_t) i] = state;
    }
    return envelope;
}

float gainToMatch (float target, float actual)
{
    // A ratio of 0.2 to 0.05 gives 4, while 0.2 to 0.01 would give 20 and is held at 16.
    // Near-silent material gets 0, which avoids dividing by almost nothing.
    return actual > 1.0e-7f ? juce::jmin (16.0f, target / actual) : 0.0f;
}

/** Equal-power crossfade weight of the incoming side, 0 … 1 over the fade. */
float fadeIn (int i, int length)
{
    // The half-frame offset keeps the weights symmetric about the middle of the fade: a length of
    // 4 runs from about 0.195 to 0.981. The outgoing side uses sqrt(1 - w²), so the two powers add
    // up to 1.
    return std::sin (0.5f * juce::MathConstants<float>::pi * (float) (i + 0.5f) / (float) length);
}
} // namespace

StereoBuffer applyVariation (const StereoBuffer& source, const StereoBuffer& fresh, double amount, double sampleRate)
{
    const int frames = source.getNumSamples();
    const auto sourceEnvelope = envelopeOf (source, sampleRate);
    const auto freshEnvelope = envelopeOf (fresh, sampleRate);
    StereoBuffer out (2, frames);
    for (int i = 0; i < frames; ++i)
    {
        // The fresh material takes on the source's envelope, moment by moment.
        const float follow =
            juce::jmin (8.0f, (sourceEnvelope[(size_t) i] + 1.0e-4f) / (freshEnvelope[(size_t) i] + 1.0e-4f));
        for (int channel = 0; channel < 2; ++channel)
        {
            // With envelopes of 0.2 and 0.05 follow is about 4. The small offset on both sides
            // keeps the ratio finite where fresh is silent, and the cap of 8 limits how far quiet
            // noise is raised.
            const float shaped = fresh.getSample (channel, i) * follow;
            // A linear mix: 0 returns the source unchanged and 1 returns the shaped fresh material
            // alone.
            out.setSample (channel, i, (float) ((1.0 - amount) * source.getSample (channel, i) + amount * shaped));
        }
    }
    return out;
}

StereoBuffer applyInpaint (const StereoBuffer& source, const StereoBuffer& fresh, int start, int end, double sampleRate)
{
    const int sourceFrames = source.getNumSamples();
    const int frames = juce::jmax (sourceFrames, end);
    const int around = (int) (0.1 * sampleRate);
    // The level is taken from the region plus 0.1 s on both sides, so the new part fits its
    // surroundings. If that stretch is silent, the whole source is measured instead.
    float target = rmsOf (source, start - around, juce::jmin (end, sourceFrames) + around);
    if (target <= 0.0f)
        target = rmsOf (source, 0, sourceFrames);
    const float gain = gainToMatch (target, rmsOf (fresh, 0, fresh.getNumSamples()));
    // Usually 20 ms, but at most a quarter of the region so that the two fades cannot meet. A
    // 2000-frame region at 48 kHz gets 500 frames instead of 960, and the minimum of 1 keeps
    // fadeIn from dividing by zero.
    const int fade = juce::jmax (1, juce::jmin ((int) (0.02 * sampleRate), (end - start) / 4));

    StereoBuffer out (2, frames);
    // A new buffer holds undefined samples, and frames past the source that the loop does not
    // write must be silent.
    out.clear();
    for (int channel = 0; channel < 2; ++channel)
        out.copyFrom (channel, 0, source, channel, 0, sourceFrames);
    for (int i = start; i < end; ++i)
    {
        const int k = i - start;
        float w = 1.0f;
        // A region that starts at frame 0 has nothing before it to blend with, so it enters at
        // full weight. The same holds below for a region that reaches the source's end.
        if (k < fade && start > 0)
            w = fadeIn (k, fade);
        if (end - i <= fade && end < sourceFrames)
            w = juce::jmin (w, fadeIn (end - i - 1, fade));
        for (int channel = 0; channel < 2; ++channel)
        {
            const float old = i < sourceFrames ? source.getSample (channel, i) : 0.0f;
            const float fresher = gain * fresh.getSample (channel, k);
            out.setSample (channel, i, std::sqrt (1.0f - w * w) * old + w * fresher);
        }
    }
    return out;
}

int continuationOverlap (int sourceFrames, double sampleRate) noexcept
{
    // 30 ms, or a quarter of a short source: at 48 kHz a long source gives 1440 frames and one of
    // 1000 frames gives 250.
    return juce::jmax (1, juce::jmin ((int) (0.03 * sampleRate), sourceFrames / 4));
}

StereoBuffer applyContinuation (const StereoBuffer& source, const StereoBuffer& fresh, int end, double sampleRate)
{
    const int sourceFrames = source.getNumSamples();
    const int frames = juce::jmax (sourceFrames, end);
    const int overlap = continuationOverlap (sourceFrames, sampleRate);
    const int joinStart = sourceFrames - overlap;
    // At most half a second and no longer than the source. The minimum of 1 keeps the division and
    // modulo in the loop valid.
    const int tailLength = juce::jmax (1, juce::jmin ((int) (0.5 * sampleRate), sourceFrames));
    const float target = rmsOf (source, sourceFrames - tailLength, sourceFrames);
    const float gain =
        gainToMatch (target > 0.0f ? target : rmsOf (source, 0, sourceFrames), rmsOf (fresh, 0, fresh.getNumSamples()));

    StereoBuffer out (2, frames);
    out.clear();
    for (int channel = 0; channel < 2; ++channel)
        out.copyFrom (channel, 0, source, channel, 0, sourceFrames);

    // The new part: fresh material over echoes of the source's tail that die away.
    for (int i = joinStart; i < frames; ++i)
    {
        const int k = i - joinStart;
        // Counts the passes through the tail, and each pass halves the echo: 0.6, 0.3, 0.15. With
        // a 24000-frame tail, k = 50000 is pass 2 at tail offset 2000.
        const int repeat = k / tailLength;
        const float echoLevel = 0.6f * std::pow (0.5f, (float) repeat);
        const int tailFrame = sourceFrames - tailLength + k % tailLength;
        const float w = k < overlap ? fadeIn (k, overlap) : 1.0f;
        for (int channel = 0; channel < 2; ++channel)
        {
            const float echo = echoLevel * source.getSample (channel, tailFrame);
            // Fresh material that runs out counts as silence, which leaves the echoes to carry on
            // alone.
            const float fresher = k < fresh.getNumSamples() ? gain * fresh.getSample (channel, k) : 0.0f;
            const float old = i < sourceFrames ? source.getSample (channel, i) : 0.0f;
            out.setSample (channel, i, std::sqrt (1.0f - w * w) * old + w * (0.7f * fresher + echo));
        }
    }
    return out;
}
} // namespace tonekiln::refengine
