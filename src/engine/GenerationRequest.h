#pragma once

// The engine's "tonekiln.generation_request.v1" body, built from one recipe after every check of its
// values; the single place that decides whether a recipe may leave the program.

#include "engine/GenerationOptions.h"

namespace tonekiln
{
/** The 24 supported sound classes, in their fixed order. */
const juce::StringArray& supportedSampleClasses();

/** "small-music" when the recipe uses the Music model, else empty: a source operation's known source
    model decides, otherwise the options' model. */
juce::String effectiveModelId (const GenerationOptions& options);

/** A text operation that is a fixed-length loop. */
bool isLoopRequest (const GenerationOptions& options);

/** The request body with keys in their fixed order, or a void var with the user's sentence in error. */
juce::var buildGenerationRequest (const juce::String& prompt, double durationSec, int variants,
                                  const GenerationOptions& options, const juce::String& requestId, juce::String& error);
} // namespace tonekiln
