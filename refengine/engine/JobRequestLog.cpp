/*
 * Keeps one file per job in the "jobs" folder, named after the job id, and creates that folder on
 * the first write.
 */
#include "refengine/engine/JobRequestLog.h"

#include "base/AtomicFile.h"

namespace tonekiln::refengine
{
JobRequestLog::JobRequestLog (const juce::File& dataDirectory) : folder (dataDirectory.getChildFile ("jobs")) {}

juce::File JobRequestLog::fileFor (const juce::String& jobId) const
{
    return folder.getChildFile (jobId + ".request.json");
}

bool JobRequestLog::record (const juce::String& jobId, const std::string& body)
{
    const auto file = fileFor (jobId);
    // The first body stays: a repeat counts as success and writes nothing.
    if (file.existsAsFile())
        return true;
    if (!folder.isDirectory() && !folder.createDirectory())
        return false;
    return writeAtomically (file, body.data(), body.size()).ok;
}
} // namespace tonekiln::refengine
