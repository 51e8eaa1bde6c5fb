#pragma once

// Reading and checking a "tonekiln.generation_request.v1" body. Everything the client can build
// is accepted; anything outside those ranges is refused with the status and code to answer.

#include "refengine/synth/Renderer.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace tonekiln::refengine
{
struct GenerationRequest
{
    juce::String requestId, prompt, modelId; // modelId "small-sfx" or "small-music"
    int variants = 1;
    std::optional<juce::int64> seed;           // none = unlocked
    bool classGiven = false;                   // false = Auto
    RenderSpec render;                         // without the source audio
    juce::String sourceArtifactId, sourcePath; // source operations: exactly one is set
};

struct RequestRefusal
{
    int status = 400;
    juce::String code = "INVALID_REQUEST";
    juce::String message;
};

struct ParsedGenerationRequest
{
    std::optional<GenerationRequest> request;
    RequestRefusal refusal;
};

/** Checks a parsed body. `profiles` are the adapter ids the engine offers. */
ParsedGenerationRequest parseGenerationRequest (const juce::var& body, const juce::StringArray& profiles);

/** The wire name of an operation ("text", "variation", "inpaint", "continue"). */
juce::String operationName (Operation operation);
} // namespace tonekiln::refengine
