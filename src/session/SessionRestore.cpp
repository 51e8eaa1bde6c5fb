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
bool isInterrupted (const juce::String& jobState)
{
    return jobState.isEmpty() || jobState == "queued" || jobState == "running" || jobState == "submitting" ||
           jobState == "cancelling";
}
} // namespace

void SessionController::Impl::loadSession()
{
    const auto sessionFile = stateDir.getChildFile ("session.json");
    const bool existedBefore = sessionFile.exists();

    juce::String readNotice;
    const auto record = readSessionFile (stateDir, readNotice, savingBlocked);

    auto& s = client.state;
    view.prompt = record.prompt;
    view.durationSec = record.durationSec;
    view.variants = record.variants;
    s.selectedId = record.selectedId;
    s.jobId = record.jobId;
    s.jobState = record.jobState;
    s.submissionUnknown = record.submissionUnknown;
    view.playRecipe = record.playRecipe;
    s.jobSurface = record.jobSurface;
    view.draftOptions = record.options;
    s.jobOptions = record.jobOptions;
    view.source = record.source;
    s.jobSource = record.jobSource;

    drafts = record.modeDrafts.isObject() ? record.modeDrafts : juce::var (new juce::DynamicObject());

    s.status = "Ready to connect";
    s.notice = readNotice;

    if (s.submissionUnknown)
    {
        s.status = "Previous submission outcome unknown. No automatic resubmit.";
    }
    else if (s.jobId.isNotEmpty() && isInterrupted (s.jobState))
    {
        s.jobState = "lost";
        s.status = "Previous job interrupted. Start a new generation explicitly; no automatic resubmit.";
    }
    s.jobActive = false;

    LibrarySound selected;
    if (parseArtifactMetadata (record.selectedMetadata, selected) && selected.artifactId == s.selectedId)
    {
        client.keptRecords[selected.artifactId] = record.selectedMetadata;
        const auto cached = stateDir.getChildFile ("cache").getChildFile (selected.artifactId + ".wav");
        juce::String error;
        if (verifyCachedWav (cached, selected.artifactId, error))
        {
            selected.file = cached;
            selected.audioReady = true;
        }
        s.selected = selected;
        if (selected.kept)
            s.library.add (selected);
        else
            s.results.add (selected);
    }

    if (view.source.path != juce::File() && !verifySource (view.source, nullptr))
        s.notice = "Saved source is unavailable or changed. Choose it again before generating.";

    if (s.jobSource.path != juce::File())
        verifySource (s.jobSource, nullptr);

    view.draftOptions.applySource (view.source);

    if (seedExample && !existedBefore && !sessionFile.exists() && readNotice.isEmpty() && view.prompt.isEmpty() &&
        view.playRecipe.prompt.isEmpty() && s.selectedId.isEmpty() && s.jobId.isEmpty() &&
        view.source.path == juce::File() && !s.submissionUnknown)
    {
        view.playRecipe = {};
        view.playRecipe.prompt = "A punchy electronic kick with a short deep tail";
        view.playRecipe.durationSec = 4.0;
        view.playRecipe.variants = 1;
        view.starterSeeded = true;
        markDirty();
    }

    publishState();
}
} // namespace tonekiln
