#pragma once

// Test faults: each makes the next N requests of one route misbehave (delay, another status or
// body, patched JSON, a broken transfer, a corrupted byte, an expired lease …). Nothing is
// injected unless a test asks for it through the control route.

#include <juce_core/juce_core.h>

#include <deque>
#include <mutex>
#include <optional>

namespace tonekiln::refengine
{
struct Fault
{
    juce::String route;
    int count = 1;
    int delayMs = 0;      // before the request is handled
    int status = 0;       // 0 = the normal status
    juce::var error;      // {"code","message"}: the body becomes this error
    bool hasBody = false; // the body becomes `body` as plain text
    juce::String body;
    juce::var set;                   // top-level keys replaced in the JSON reply
    juce::StringArray remove;        // top-level keys removed from the JSON reply
    juce::int64 padTo = 0;           // the body padded with spaces to exactly this many bytes
    juce::String transfer;           // "truncate", "chunked", "zero-length" or "stall"
    int stallMs = 0;                 // "stall": pause halfway through the body
    bool corrupt = false;            // one body byte flipped
    juce::String location;           // a Location header (with status 302 for a redirect)
    bool duplicateArtifacts = false; // job status: the first artifact id listed twice
    bool expireLeases = false;       // every lease expires before the request is handled
    juce::var jobError;              // submit: the job fails with this error object
    bool threeChannel = false;       // submit: the job writes 3-channel WAVs
    bool holdJob = false;            // submit: the job renders nothing until it is cancelled
};

class FaultPlan
{
public:
    /** The route selectors, e.g. "health", "jobs.submit", "artifacts.audio". */
    static const juce::StringArray& routes();

    /** Adds one fault ({…}) or several ({"faults":[…]}); fails on an unknown route or malformed field. */
    juce::Result add (const juce::var& body);
    void clear();

    /** The next fault for a route, counting it down. */
    std::optional<Fault> take (const juce::String& route);

    juce::var describe() const;

private:
    juce::Result addOne (const juce::var& spec);

    mutable std::mutex lock;
    std::deque<Fault> faults;
};
} // namespace tonekiln::refengine
