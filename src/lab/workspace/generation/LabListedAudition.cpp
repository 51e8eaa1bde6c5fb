/*
 * Plays one listed sound at a time through host callbacks that may be unset. The file last started
 * is remembered, and the mark queries weigh it against the host's own playing state. An engine
 * sound not on disk is requested instead, its id kept as pending.
 */
#include "lab/workspace/generation/LabListedAudition.h"

namespace tonekiln::lab
{
namespace
{
bool isEngineSound (const SourceItem& item)
{
    return item.kind == SourceItem::librarySound || item.kind == SourceItem::generationResult;
}
} // namespace

LabListedAudition::LabListedAudition (const LabWorkspaceHost& p, std::function<void()> pause)
    : peers (p), pauseTransport (std::move (pause))
{
}

bool LabListedAudition::toggle (const SourceItem& item, juce::String& status)
{
    const auto onDisk = item.file.existsAsFile();
    // The host must still be playing, so picking a file that ended by itself starts it again.
    if (onDisk && item.file == auditionedFile && peers.isAuditioning && peers.isAuditioning())
    {
        if (peers.stopAudition)
            peers.stopAudition();
        auditionedFile = juce::File();
    }
    else if (isEngineSound (item) && !onDisk)
    {
        // The only false result; status stays untouched.
        if (!peers.retrieveSound)
            return false;
        pendingId = item.id;
        peers.retrieveSound (item.id);
        status = "Retrieving " + item.label + " to audition...";
    }
    else if (onDisk && peers.auditionFile)
    {
        if (pauseTransport)
            pauseTransport();
        auditionedFile = item.file;
        peers.auditionFile (item.file);
    }
    return true;
}

bool LabListedAudition::isPlaying (const SourceItem& item) const
{
    return item.file.existsAsFile() && item.file == auditionedFile && (!peers.isAuditioning || peers.isAuditioning());
}

bool LabListedAudition::clearMarkWhenStopped()
{
    // True only when a mark was dropped, so a repeated call returns false.
    if (auditionedFile == juce::File() || (peers.isAuditioning && peers.isAuditioning()))
        return false;
    auditionedFile = juce::File();
    return true;
}
} // namespace tonekiln::lab
