#pragma once

// Single struck voices that the one-shot recipes and the loops share. Each adds itself into a
// buffer from a start frame on, clipped at the buffer's end.

#include "refengine/synth/SynthRandom.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tonekiln::refengine
{
/** A pitched sine sweep with a click: the body of every kick. */
struct KickVoice
{
    double startHz = 220.0, endHz = 50.0;
    double sweepTau = 0.035; // seconds for the pitch to fall by 1/e
    double ampTau = 0.22;    // seconds for the level to fall by 1/e
    float click = 0.3f, drive = 0.0f, gain = 1.0f;
};
void addKickVoice (juce::AudioBuffer<float>& out, int start, double sampleRate, const KickVoice& voice,
                   SynthRandom& rng);

/** A snare-like hit: a two-mode tone plus band-passed noise. */
struct SnareVoice
{
    double toneHz = 200.0, toneTau = 0.06, noiseTau = 0.12, noiseHz = 3000.0;
    float tone = 0.5f, gain = 1.0f;
};
void addSnareVoice (juce::AudioBuffer<float>& out, int start, double sampleRate, const SnareVoice& voice,
                    SynthRandom& rng);

/** A hi-hat: six inharmonic square partials, high-passed, with a short or open decay. */
struct HatVoice
{
    double tau = 0.04, pitch = 1.0, highpassHz = 7000.0;
    float gain = 1.0f;
};
void addHatVoice (juce::AudioBuffer<float>& out, int start, double sampleRate, const HatVoice& voice, SynthRandom& rng);

/** A plucked string (Karplus-Strong), one string per channel, slightly detuned. */
struct PluckVoice
{
    double hz = 261.6, decaySeconds = 0.8;
    float brightness = 0.0f, gain = 1.0f;
    int frames = 0; // 0 = until it has decayed
};
void addPluckVoice (juce::AudioBuffer<float>& out, int start, double sampleRate, const PluckVoice& voice,
                    SynthRandom& rng);
} // namespace tonekiln::refengine
