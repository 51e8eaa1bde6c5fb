// Turning the session file into the worker's state at start. An interrupted job is reported, never
// resumed or sent again; a first start without any session gets the starter PLAY recipe.

#include "engine/ArtifactMetadata.h"
#include "engine/CachedWavCheck.h"
#include "session/SessionFile.h"
#include "session/SessionWorker.h"

namespace tonekiln
{
namespace
{
// An empty state counts as interrupted too: a job id without a known state gives no sign that the
// job ended.
bool isInterrupted (const juce::String& jobState)
{
    return jobState.isEmpty() || jobState == "queued" || jobState == "running" || jobState == "submitting" ||
           jobState == "cancelling";
}
} // namespace

// Runs on the worker thread before the first command is taken, so no command sees a half-filled
// view. The checks on sound and source come after the plain copy because they correct what it put
// there.
void SessionController::Impl::loadSession()
{
    const auto sessionFile = stateDir.getChildFile ("session.json");
    // Asked before reading, because readSessionFile may rename a damaged file away, after which
    // the folder would look like a first start.
    const bool existedBefore = sessionFile.exists();

    juce::String readNotice;
    const auto record = readSessionFile (stateDir, readNotice, savingBlocked);

    view.prompt = record.prompt;
    view.durationSec = record.durationSec;
    view.variants = record.variants;
    view.selectedId = record.selectedId;
    view.jobId = record.jobId;
    view.jobState = record.jobState;
    view.submissionUnknown = record.submissionUnknown;
    view.playRecipe = record.playRecipe;
    view.jobSurface = record.jobSurface;
    view.draftOptions = record.options;
    view.jobOptions = record.jobOptions;
    view.source = record.source;
    view.jobSource = record.jobSource;

    drafts = record.modeDrafts.isObject() ? record.modeDrafts : juce::var (new juce::DynamicObject());

    view.status = "Ready to connect";
    view.notice = readNotice;
    if (record.valuesLimited)
    {
        // Written back in range, so that the next start has nothing to say about it.
        if (readNotice.isEmpty())
            view.notice = "Some saved settings were out of range and were reset to the nearest allowed values.";
        markDirty();
    }

    // An unknown submission goes first and keeps its job state; only a job with an id can be
    // marked as lost.
    if (view.submissionUnknown)
    {
        view.status = "Previous submission outcome unknown. No automatic resubmit.";
    }
    else if (view.jobId.isNotEmpty() && isInterrupted (view.jobState))
    {
        view.jobState = "lost";
        view.status = "Previous job interrupted. Start a new generation explicitly; no automatic resubmit.";
    }
    view.jobActive = false;

    LibrarySound selected;
    // Metadata that belongs to another id is ignored; the selected id itself stays.
    if (parseArtifactMetadata (record.selectedMetadata, selected) && selected.artifactId == view.selectedId)
    {
        // saveSession looks up the selected metadata in this map, so without this entry the next
        // save would write it empty.
        client.keptRecords[selected.artifactId] = record.selectedMetadata;
        const auto cached = stateDir.getChildFile ("cache").getChildFile (selected.artifactId + ".wav");
        juce::String error;
        // If the check fails, the sound is still listed, but without this file.
        if (verifyCachedWav (cached, selected.artifactId, error))
        {
            selected.file = cached;
            selected.audioReady = true;
        }
        view.selected = selected;
        if (selected.kept)
            view.library.push_back (selected);
        else
            view.results.push_back (selected);
    }

    // This notice replaces an earlier one about limited values.
    if (view.source.path != juce::File() && !verifySource (view.source, nullptr))
        view.notice = "Saved source is unavailable or changed. Choose it again before generating.";

    // The outcome is not used: the source of a past job raises no notice.
    if (view.jobSource.path != juce::File())
        verifySource (view.jobSource, nullptr);

    view.draftOptions.applySource (view.source);

    // The example is offered only when no file was there before or after the read and nothing at
    // all was restored, so it cannot replace a user's own recipe.
    if (seedExample && !existedBefore && !sessionFile.exists() && readNotice.isEmpty() && view.prompt.isEmpty() &&
        view.playRecipe.prompt.isEmpty() && view.selectedId.isEmpty() && view.jobId.isEmpty() &&
        view.source.path == juce::File() && !view.submissionUnknown)
    {
        view.playRecipe = {};
        view.playRecipe.prompt = "A punchy electronic kick with a short deep tail";
        view.playRecipe.durationSec = 4.0;
        view.playRecipe.variants = 1;
        view.starterSeeded = true;
        markDirty();
    }

    // Set just before publishing, so the first view marked as restored is also complete.
    view.restored = true;
    publishState();
}
} // namespace tonekiln
