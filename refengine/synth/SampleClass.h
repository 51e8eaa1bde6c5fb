#pragma once

// The 24 sound classes the engine renders, their wire names and the guess made for Auto.

#include <juce_core/juce_core.h>

#include <optional>

namespace tonekiln::refengine
{
enum class SampleClass
{
    kick,
    kickLayer,
    sub,
    bassHit,
    bassStab,
    tonalStab,
    pluck,
    leadOneshot,
    pad,
    drone,
    atmosphere,
    riser,
    downlifter,
    impact,
    metallicFx,
    alienFx,
    laserZap,
    glitch,
    texture,
    granular,
    percHit,
    loopRhythmic,
    loopTonal,
    other
};

/** The wire names, in the order of the enum. */
const juce::StringArray& sampleClassNames();

juce::String sampleClassName (SampleClass sampleClass);
std::optional<SampleClass> sampleClassFromName (const juce::String& name);

bool isLoopClass (SampleClass sampleClass) noexcept;

/** The class an Auto request gets: the first class word in the prompt, else a default by model and loop. */
SampleClass guessSampleClass (const juce::String& prompt, bool music, bool loop);

/** The MIDI note a class sounds at when the request names no root. */
int defaultRootMidi (SampleClass sampleClass) noexcept;
} // namespace tonekiln::refengine
