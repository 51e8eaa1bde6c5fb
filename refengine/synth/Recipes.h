#pragma once

// The recipe of every sound class. Each fills a cleared two-channel buffer of ctx.frames frames;
// the caller adds width, profile colour, fades and normalisation afterwards.

#include "refengine/synth/RecipeContext.h"

namespace tonekiln::refengine
{
using Buffer = juce::AudioBuffer<float>;

void renderKick (const RecipeContext&, SynthRandom&, Buffer&);
void renderKickLayer (const RecipeContext&, SynthRandom&, Buffer&);
void renderSub (const RecipeContext&, SynthRandom&, Buffer&);
void renderBassHit (const RecipeContext&, SynthRandom&, Buffer&);
void renderBassStab (const RecipeContext&, SynthRandom&, Buffer&);
void renderTonalStab (const RecipeContext&, SynthRandom&, Buffer&);
void renderPluck (const RecipeContext&, SynthRandom&, Buffer&);
void renderLeadOneshot (const RecipeContext&, SynthRandom&, Buffer&);
void renderPad (const RecipeContext&, SynthRandom&, Buffer&);
void renderDrone (const RecipeContext&, SynthRandom&, Buffer&);
void renderAtmosphere (const RecipeContext&, SynthRandom&, Buffer&);
void renderRiser (const RecipeContext&, SynthRandom&, Buffer&);
void renderDownlifter (const RecipeContext&, SynthRandom&, Buffer&);
void renderImpact (const RecipeContext&, SynthRandom&, Buffer&);
void renderMetallic (const RecipeContext&, SynthRandom&, Buffer&);
void renderAlien (const RecipeContext&, SynthRandom&, Buffer&);
void renderLaserZap (const RecipeContext&, SynthRandom&, Buffer&);
void renderGlitch (const RecipeContext&, SynthRandom&, Buffer&);
void renderTexture (const RecipeContext&, SynthRandom&, Buffer&);
void renderGranular (const RecipeContext&, SynthRandom&, Buffer&);
void renderPercHit (const RecipeContext&, SynthRandom&, Buffer&);
void renderRhythmicLoop (const RecipeContext&, SynthRandom&, Buffer&);
void renderTonalLoop (const RecipeContext&, SynthRandom&, Buffer&);
void renderOther (const RecipeContext&, SynthRandom&, Buffer&);

/** Adds a mono sample to both channels. */
inline void addMono (Buffer& out, int frame, float value) noexcept
{
    out.addSample (0, frame, value);
    out.addSample (1, frame, value);
}

/** Adds a sample panned by -1 (left) … +1 (right), equal power. */
inline void addPanned (Buffer& out, int frame, float value, float pan) noexcept
{
    const float angle = (pan + 1.0f) * 0.25f * juce::MathConstants<float>::pi;
    out.addSample (0, frame, value * std::cos (angle));
    out.addSample (1, frame, value * std::sin (angle));
}

/** A brightness-scaled cutoff: base × 4^brightness. */
inline double brightCutoff (double baseHz, float brightness) noexcept
{
    return baseHz * std::pow (4.0, (double) brightness);
}
} // namespace tonekiln::refengine
