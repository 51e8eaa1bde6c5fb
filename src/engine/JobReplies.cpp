/*
 * Turns the engine's reply bodies into values the client can act on. A submission reply becomes an
 * outcome and, when accepted, a job id; a poll reply becomes a state, artifact ids and a progress
 * line. Absent fields read as void and so end up as empty texts or lists.
 */
#include "engine/JobReplies.h"

#include "base/JsonReader.h"
#include "base/JsonValues.h"
#include "engine/EngineErrorText.h"

namespace tonekiln
{
bool isUsableJobId (const juce::String& jobId)
{
    // containsOnly is true for an empty text, so emptiness needs its own test.
    return jobId.isNotEmpty() && jobId.length() <= 128 &&
           jobId.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-");
}

SubmitOutcome classifySubmitReply (const HttpResponse& response, juce::String& jobId)
{
    jobId.clear();
    const auto idValue = tonekiln::parseJson (response.body).getProperty ("jobId", {});
    // Only a JSON string counts: the number 17 would otherwise become "17" and pass the id check.
    const auto id = idValue.isString() ? idValue.toString() : juce::String();

    if (response.status == 202 && isUsableJobId (id))
    {
        jobId = id;
        return SubmitOutcome::accepted;
    }

    // A 503 with "QUEUE_FULL" is rejected, as is a 400; a plain 500 is unknown, since the job may
    // have been taken on.
    const auto code = engineErrorCode (response);
    if (response.status == 0 || response.status == 202 ||
        (response.status >= 500 && code != "QUEUE_FULL" && code != "BACKEND_UNAVAILABLE"))
        return SubmitOutcome::unknown;

    return SubmitOutcome::rejected;
}

namespace
{
bool isEngineJobState (const juce::String& state)
{
    return state == "queued" || state == "running" || state == "succeeded" || state == "failed" || state == "cancelled";
}

juce::String jobStatusText (const juce::var& status)
{
    const juce::String separator (juce::CharPointer_UTF8 (" \xc2\xb7 "));
    juce::String text;
    text << status.getProperty ("state", {}).toString() << separator
         << status.getProperty ("variantsDone", {}).toString() << "/"
         << status.getProperty ("variantsTotal", {}).toString();

    const auto stage = status.getProperty ("stage", {}).toString();
    if (stage.isNotEmpty())
        text << separator << stage;
    return text;
}
} // namespace

JobStatusReply parseJobStatusReply (const juce::String& body)
{
    const auto job = tonekiln::parseJson (body);
    JobStatusReply reply;
    reply.state = job.getProperty ("state", {}).toString();
    // An unlisted state keeps its text in reply.state; only the flag tells the caller.
    reply.known = isEngineJobState (reply.state);
    if (const auto* listed = job.getProperty ("artifacts", {}).getArray())
        for (const auto& entry : *listed)
            reply.artifacts.add (jsonToText (entry));
    reply.statusText = jobStatusText (job);
    reply.error = job.getProperty ("error", {});
    return reply;
}
} // namespace tonekiln
