#pragma once

// What a recipe is told: its class, length, timbre, pitch and tempo, and where its randomness
// comes from.

#include "refengine/synth/PromptWords.h"
#include "refengine/synth/SampleClass.h"
#include "refengine/synth/SynthRandom.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tonekiln::refengine
{
struct RecipeContext
{
    SampleClass sampleClass = SampleClass::other;
    int frames = 0;
    double sampleRate = 44100.0;
    Timbre timbre;
    juce::StringArray words;   // the prompt's words, for variants within a class ("hat", "clap" …)
    double rootMidi = 60.0;    // the note the sound is built on
    double bpm = 120.0;        // loops: the tempo
    int beats = 4;             // loops: the length in beats
    bool foldLoopTail = false; // loops: wrap what rings past the end into the start
    uint64_t seed = 0;

    double seconds() const noexcept { return frames / sampleRate; }
    bool says (const char* word) const { return words.contains (word) || words.contains (juce::String (word) + "s"); }
};

/** Fills `out` (two channels, ctx.frames long, cleared) with the class's recipe. */
void renderRecipe (const RecipeContext& ctx, juce::AudioBuffer<float>& out);
} // namespace tonekiln::refengine
