/*
 * Reworks a rendered buffer in place and keeps no audio state between calls. The renderer colours
 * the sound first, then trims, fades and normalises it. Trimming has to come before the fades, or
 * it could cut into a ramp and leave a hard edge, and normalising goes last because the other
 * steps change the peak. A separate helper builds the records that tell which steps were run.
 */
#include "refengine/synth/PostProcess.h"

#include "refengine/synth/DspBlocks.h"

namespace tonekiln::refengine
{
const juce::StringArray& profileIds()
{
    static const juce::StringArray ids{"warm-tape"};
    return ids;
}

void applyProfile (juce::AudioBuffer<float>& audio, const juce::String& profileId, double strength, double sampleRate)
{
    if (profileId != "warm-tape" || strength <= 0.0)
        return;
    // Tape: soft saturation, a rolled-off top and a touch of low-mid weight.
    const float drive = (float) (0.25 * strength);
    // A higher strength darkens the sound: strength 1 puts the cutoff at 5625 Hz, strength 2 near
    // 4090 Hz.
    const double cutoff = 9000.0 / (1.0 + 0.6 * strength);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        // Declared inside the channel loop so that each channel starts with fresh filter state and
        // nothing carries over from the one before.
        StateVariableFilter top, body;
        auto* samples = audio.getWritePointer (channel);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const float x = samples[i];
            // Called for its effect on body.band, which the next statement reads; it has to run
            // first in each frame.
            body.process (x, 180.0, 0.7, sampleRate);
            samples[i] =
                top.lowpass (saturate (x + 0.15f * (float) strength * body.band, drive), cutoff, 0.7, sampleRate);
        }
    }
}

void trimSilence (juce::AudioBuffer<float>& audio, double sampleRate)
{
    const int frames = audio.getNumSamples();
    float peak = 0.0f;
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        peak = juce::jmax (peak, audio.getMagnitude (channel, 0, frames));
    if (peak <= 0.0f)
        return;

    const float threshold = peak * 0.001f;
    // A frame counts as loud when any channel exceeds the threshold, so the channels are cut at
    // the same places and stay aligned.
    auto loud = [&] (int i)
    {
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            if (std::abs (audio.getSample (channel, i)) > threshold)
                return true;
        return false;
    };
    int first = 0;
    while (first < frames - 1 && !loud (first))
        ++first;
    int last = frames - 1;
    while (last > first && !loud (last))
        --last;
    // Keeps 10 ms after the last loud frame, 441 frames at 44100 Hz, but no more than the buffer
    // holds. The value is one past the last frame kept.
    const int end = juce::jmin (frames, last + 1 + (int) (0.01 * sampleRate));
    if (first == 0 && end == frames)
        return;

    juce::AudioBuffer<float> trimmed (audio.getNumChannels(), end - first);
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        trimmed.copyFrom (channel, 0, audio, channel, first, end - first);
    audio = std::move (trimmed);
}

void applyFades (juce::AudioBuffer<float>& audio, double fadeInSec, double fadeOutSec, double sampleRate)
{
    const int frames = audio.getNumSamples();
    // The quarter cap keeps the two ramps apart: a 100-frame sound gets at most 25 frames at each
    // end, and one under four frames gets none.
    const int fadeIn = juce::jmin (frames / 4, (int) (fadeInSec * sampleRate));
    const int fadeOut = juce::jmin (frames / 4, (int) (fadeOutSec * sampleRate));
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        if (fadeIn > 0)
            audio.applyGainRamp (channel, 0, fadeIn, 0.0f, 1.0f);
        if (fadeOut > 0)
            audio.applyGainRamp (channel, frames - fadeOut, fadeOut, 1.0f, 0.0f);
    }
}

void normalizePeak (juce::AudioBuffer<float>& audio, float targetPeak)
{
    float peak = 0.0f;
    // The peak is taken over all channels before any gain is applied, so one shared gain keeps the
    // stereo balance. Bad samples are zeroed first, since an infinite peak would turn the gain
    // into 0.
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
    {
        auto* samples = audio.getWritePointer (channel);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            if (!std::isfinite (samples[i]))
                samples[i] = 0.0f;
            peak = juce::jmax (peak, std::abs (samples[i]));
        }
    }
    if (peak > 1.0e-9f)
        audio.applyGain (targetPeak / peak);
}

juce::var appliedStep (const juce::String& op, const juce::var& params)
{
    // The object is reference counted; converting it to a var on return takes hold of it, so no
    // delete is needed.
    auto* step = new juce::DynamicObject();
    step->setProperty ("op", op);
    step->setProperty ("params", params);
    return step;
}
} // namespace tonekiln::refengine
