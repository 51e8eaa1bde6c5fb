#pragma once

// The request body of every accepted job, kept beside the store as "jobs/<jobId>.request.json"
// exactly as it arrived, so that what the engine was asked can be read back after the fact.

#include <juce_core/juce_core.h>

#include <string>

namespace tonekiln::refengine
{
class JobRequestLog
{
public:
    explicit JobRequestLog (const juce::File& dataDirectory);

    /** Writes the body for the job unless one is already there (a repeated request id names the same job). */
    bool record (const juce::String& jobId, const std::string& body);

    juce::File fileFor (const juce::String& jobId) const;

private:
    juce::File folder;
};
} // namespace tonekiln::refengine
