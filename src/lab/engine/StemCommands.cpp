/*
 * Turns stem requests into pool jobs and tracks which job is current. A request is planned on the
 * message thread, checked, and queued with a fresh cancel flag; the job renders, copies to the
 * export target if there is one, and posts its outcome back. That flag doubles as the job's
 * identity: the completion has to pass the outcome to jobFinished(), which compares flags to tell
 * the current job from one already replaced.
 */
#include "lab/engine/StemCommands.h"

#include "lab/engine/BounceWriter.h"
#include "lab/engine/RenderJob.h"
#include "lab/engine/StemRender.h"

namespace tonekiln::lab
{
StemJob::StemJob (std::shared_ptr<const StemPlan> p, StemJobOutcome id, Completion finished)
    : juce::ThreadPoolJob ("stem"), plan (std::move (p)), identity (std::move (id)), onFinished (std::move (finished))
{
}

// Works on a copy of the identity, so each return carries the target, key and cancel flag the
// completion needs, whether the job rendered, failed or was cancelled early.
StemJobOutcome StemJob::run() const
{
    auto outcome = identity;
    if (outcome.cancel != nullptr && outcome.cancel->load())
        return outcome;

    BounceControl control;
    // A raw pointer is enough, since outcome shares ownership of the flag until the render
    // returns.
    control.cancelFlag = outcome.cancel.get();
    control.shouldStop = [this] { return shouldExit(); };
    outcome.result = renderStem (*plan, control);
    // A failed copy turns the whole outcome into a failure, but the rendered file is not removed.
    if (outcome.result.ok && outcome.target != juce::File() && outcome.result.file != outcome.target &&
        !copyFileNoReplace (outcome.result.file, outcome.target))
    {
        outcome.result.ok = false;
        outcome.result.message =
            "The stem was rendered, but copying it to " + outcome.target.getFullPathName() + " failed.";
    }
    return outcome;
}

juce::ThreadPoolJob::JobStatus StemJob::runJob()
{
    auto outcome = run();
    // Completion and outcome are captured by value because the pool may delete this job before the
    // message thread runs the call.
    juce::MessageManager::callAsync ([completion = onFinished, outcome = std::move (outcome)]
                                     { completion (outcome); });
    return jobHasFinished;
}

StemCommands::StemCommands (juce::ThreadPool& p, StemJob::Completion c) : pool (p), completion (std::move (c)) {}

StemStatus StemCommands::startStemRender (const Project& project, const juce::String& trackId, const MediaMap& media,
                                          const juce::File& cacheFolder, const juce::File& target, juce::Colour colour)
{
    // An unknown track gives an empty status, so nothing is shown.
    const auto* track = project.findTrack (trackId);
    if (track == nullptr)
        return {};

    auto plan = std::make_shared<StemPlan> (prepareStemPlan (project, trackId, media, cacheFolder));
    // The track is known to exist here, so an empty file can only come from an empty cache folder.
    if (plan->file == juce::File())
        return {"The Drag Out folder could not be created.", true};
    if (!plan->cached && plan->snapshot != nullptr && !plan->snapshot->missingClipIds.isEmpty())
        return {"The " + track->name + " stem needs media that is missing. Locate or remove those clips first.", true};
    if (!plan->cached && plan->snapshot == nullptr)
        return {"The stem could not be prepared.", true};

    // Only a request without a target is absorbed. An export of the stem being rendered must go
    // on, because the running job does not know the new target.
    if (target == juce::File() && isRendering (plan->cacheKey))
        return {};

    // The older job is cancelled only after every check has passed, so a refused request leaves it
    // running. The new job gets its own flag; reusing the old one would cancel it too.
    if (stemCancelFlag != nullptr)
        stemCancelFlag->store (true);
    stemCancelFlag = std::make_shared<std::atomic<bool>> (false);
    stemJobKey = plan->cacheKey;

    StemStatus status;
    // A cached stem is queued as well, without a status line, so that its completion and any copy
    // to the target still happen.
    if (!plan->cached)
        status = {"Rendering the " + track->name + " stem in the background (Esc cancels)...", false};

    StemJobOutcome identity;
    identity.cancel = stemCancelFlag;
    identity.target = target;
    identity.trackName = track->name;
    identity.colour = colour;
    identity.cacheKey = plan->cacheKey;
    // The final true makes the pool own the job and delete it when it is done.
    pool.addJob (new StemJob (std::move (plan), std::move (identity), completion), true);
    return status;
}

StemStatus StemCommands::exportStem (const Project& project, const juce::String& trackId, const MediaMap& media,
                                     const juce::File& cacheFolder, const juce::File& chosen, juce::Colour colour)
{
    if (chosen == juce::File())
        return {};
    // The extension is set before the existence test, so that the name tested is the one written:
    // "take.aif" is checked as "take.wav".
    const auto target = chosen.withFileExtension (".wav");
    if (target.exists())
        return {"Choose a new file name; existing files are never replaced.", true};
    return startStemRender (project, trackId, media, cacheFolder, target, colour);
}

bool StemCommands::prepareDragStemOut (const Project& project, const juce::String& trackId, const MediaMap& media,
                                       const juce::File& cacheFolder, juce::Colour colour, StemStatus& status)
{
    const auto* track = project.findTrack (trackId);
    if (track == nullptr)
        return false;
    if (track->clips.empty())
    {
        status = {"That track has no clips: there is no stem to drag out.", true};
        return false;
    }

    const auto plan = prepareStemPlan (project, trackId, media, cacheFolder);
    // The drag may start although the stem is still rendering; stemForDragOut() settles at the
    // drop whether there is a file to hand over.
    if (!plan.cached)
        status = startStemRender (project, trackId, media, cacheFolder, {}, colour);
    return true;
}

StemDragOut StemCommands::stemForDragOut (const Project& project, const juce::String& trackId, const MediaMap& media,
                                          const juce::File& cacheFolder, juce::Colour colour,
                                          const CopyForDragOut& copy)
{
    StemDragOut out;
    const auto plan = prepareStemPlan (project, trackId, media, cacheFolder);
    if (plan.file == juce::File())
    {
        out.message = "That track no longer exists.";
        out.failed = true;
        return out;
    }

    if (plan.cached)
    {
        out.file = copy (plan.file, plan.stemName, out.message);
        // The copy function reports failure by an empty file and has then put its sentence into
        // the message.
        out.failed = out.file == juce::File();
        return out;
    }

    startStemRender (project, trackId, media, cacheFolder, {}, colour);
    // A plan with a file has exactly one track, so front() is valid here.
    out.message = "Rendering the " + plan.project.tracks.front().name +
                  " stem... drag the track circle out again when it is ready (Esc cancels).";
    return out;
}

bool StemCommands::cancelRunning()
{
    if (stemCancelFlag == nullptr)
        return false;
    // The cancelled job only finishes its current block: it is no longer the current one, so the
    // same stem can be asked for again at once.
    stemCancelFlag->store (true);
    stemCancelFlag = nullptr;
    stemJobKey = {};
    return true;
}

void StemCommands::jobFinished (const StemJobOutcome& outcome)
{
    // Suppose job B replaced job A: A's late outcome carries A's flag, which differs from the
    // current one, so B stays current.
    if (stemCancelFlag != nullptr && stemCancelFlag == outcome.cancel)
    {
        stemCancelFlag = nullptr;
        stemJobKey = {};
    }
}
} // namespace tonekiln::lab
