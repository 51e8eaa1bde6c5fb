#pragma once

// How the engine's replies to a job submission and a job poll are read.

#include "engine/HttpResponse.h"

namespace tonekiln
{
enum class SubmitOutcome
{
    accepted,
    rejected,
    unknown
};

/** A job id the client can follow and store: 1 to 128 characters of letters, digits, "_" and "-". */
bool isUsableJobId (const juce::String& jobId);

/** Accepted only as 202 with a usable "jobId"; unknown for no reply, a 202 without a usable id, or a
    5xx other than "QUEUE_FULL" and "BACKEND_UNAVAILABLE"; rejected otherwise. */
SubmitOutcome classifySubmitReply (const HttpResponse& response, juce::String& jobId);

/** What the client reads of a job poll's reply body. */
struct JobStatusReply
{
    bool known = false; // "state" is one of the engine's job states
    juce::String state;
    juce::StringArray artifacts; // the listed ids as texts, in the engine's order, repeats kept
    juce::String statusText;     // the progress line: state, done/total and the stage when there is one
    juce::var error;             // the "error" object of a failed job
};

JobStatusReply parseJobStatusReply (const juce::String& body);
} // namespace tonekiln
