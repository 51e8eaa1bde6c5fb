#pragma once

// Turns one validated generation (text, variation, inpaint or continue) and a variant seed into
// finished audio plus the list of post-processing steps that were applied.

#include "refengine/synth/SampleClass.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace tonekiln::refengine
{
enum class Operation
{
    text,
    variation,
    inpaint,
    continuation
};

struct RenderSpec
{
    Operation operation = Operation::text;
    SampleClass sampleClass = SampleClass::other;
    juce::String prompt;      // the prompt with the tag words appended
    double durationSec = 1.0; // text operations
    bool loop = false;
    double bpm = 0.0; // 0 = no tempo
    int beats = 0;
    int rootMidi = -1; // -1 = none
    bool trim = false, fade = true, normalize = true, pitchCorrect = false, loopRepair = false;
    juce::String profileId; // empty = base
    double profileStrength = 0.0;
    std::shared_ptr<const juce::AudioBuffer<float>> source; // stereo at the engine rate
    double amount = 0.5, startSec = 0.0, endSec = 0.0;
};

struct RenderResult
{
    juce::AudioBuffer<float> audio; // stereo at the engine rate
    juce::Array<juce::var> applied; // "postprocess"."applied" entries
};

/** The frame count of a loop: beats × 60 / bpm seconds, rounded to the nearest frame. */
int loopFrames (double bpm, int beats) noexcept;

RenderResult renderSound (const RenderSpec& spec, uint64_t seed);
} // namespace tonekiln::refengine
