#pragma once

// The one sentence for the user that an engine error reply stands for.

#include "engine/HttpResponse.h"

namespace tonekiln
{
/** Chooses the sentence by the reply body's "error"."code" (compared exactly); a body that is not JSON
    has no code. */
juce::String engineErrorText (const HttpResponse& response);

/** The sentence for the error object that a health or job status reply carries, as a 503 reply with
    that object would give. */
juce::String engineErrorObjectText (const juce::var& errorObject);

/** The reply body's "error"."code", or empty. */
juce::String engineErrorCode (const HttpResponse& response);
} // namespace tonekiln
