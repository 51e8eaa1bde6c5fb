/*
 * Carries one generation job at a time from command to results. generate() checks and settles the
 * options, stores a description of the job in the shared state, publishes it and only then posts.
 * Once the job is accepted, runDueWork() polls until it is neither queued nor running, and
 * artifacts are taken during those polls. What a finished job could not hand over gets a few later
 * attempts. Requests can lose the engine in the middle of a method, so connected is tested again
 * after each fetch before the state is touched further.
 */
#include "engine/EngineJobs.h"

#include "base/HexIds.h"
#include "engine/EngineErrorText.h"
#include "engine/GenerationRequest.h"
#include "engine/HttpTransport.h"
#include "engine/JobReplies.h"

namespace tonekiln
{
namespace
{
constexpr int maximumFetchRetries = 3, fetchRetryDelayMs = 1000;
} // namespace

EngineJobs::EngineJobs (EngineClientState& s, const EngineClientSignals& sig, EngineConnection& c, ArtifactCache& a,
                        juce::StringArray& j, std::atomic<bool>& inFlight, const std::atomic<bool>& select)
    : state (s), signals (sig), connection (c), artifacts (a), jobArtifacts (j), generateInFlight (inFlight),
      autoSelect (select)
{
}

void EngineJobs::generate (const GenerateCommand& command)
{
    const auto& hooks = signals.hooks;
    // Ends an attempt that never became a job. The in-flight flag has to be cleared on such exits,
    // or the generate would seem to be running still.
    const auto stopWith = [this] (const juce::String& notice)
    {
        state.notice = notice;
        generateInFlight = false;
        signals.publish();
    };

    // Does not use stopWith: the in-flight flag belongs to the job that is running, and clearing
    // it here would report that job as ended.
    if (state.jobActive)
    {
        state.notice = "A generation is already active.";
        signals.publish();
        return;
    }

    auto options = command.useOptions ? command.options : GenerationOptions{};
    if (hooks.adoptDraft)
        hooks.adoptDraft (command, options);

    const bool textOperation = options.operation == "text";
    if (!textOperation && options.operation != "variation" && options.operation != "inpaint" &&
        options.operation != "continue")
        return stopWith ("Choose a supported generation operation.");

    GenerationSource prepared;
    if (!textOperation && hooks.prepareSource)
        if (const auto problem = hooks.prepareSource (command, options, prepared); problem.isNotEmpty())
            return stopWith (problem);

    const auto model = effectiveModelId (options);
    const bool music = model.isNotEmpty();
    if (music && !state.musicAvailable)
        return stopWith (
            !textOperation && options.sourceModelId == "small-music"
                ? "This source was made with Music, which is not available on this engine. Update the engine."
                : "Music is not available on this engine. Choose Sound, or update the engine.");

    // Only a nonzero strength without a music model needs a profile. An empty adapter id takes the
    // first ready profile; with no profiles at all the id stays empty, is not found in the list,
    // and the attempt stops.
    if (options.strength > 0.0 && !music)
    {
        if (options.adapterId.isEmpty() && !state.profiles.isEmpty())
            options.adapterId = state.profiles[0];
        if (!state.profiles.contains (options.adapterId))
            return stopWith ("The selected custom profile is unavailable. Use Base or reconnect.");
    }

    juce::String error;
    const auto body =
        buildGenerationRequest (command.prompt, command.durationSec, command.variants, options, newHexId32(), error);
    if (body.isVoid())
        return stopWith (error);

    const auto postprocess = body.getProperty ("postprocess", {});
    if ((bool) postprocess.getProperty ("fixedLoopLength", false) && !state.fixedLoopLength)
        return stopWith ("This engine needs an update for fixed-length loops. Use the current development launcher.");

    // Comes before the connection test, so the recipe is remembered even when the engine is
    // offline and nothing can be submitted.
    if (hooks.rememberRecipe)
        hooks.rememberRecipe (command, options);
    signals.markDirty();

    if (!state.connected || !state.ready)
        return stopWith ("Connect and wait for the engine to become ready.");

    // Bypasses stopWith because the failed lease step went through engineLost(), which has already
    // set a notice with the reason.
    if (!connection.ensureLease())
    {
        generateInFlight = false;
        signals.publish();
        return;
    }

    // From here the job is described as it will be sent, apart from the caller's options. The loop
    // settings are read back from the built body, so the description follows the request even
    // where the builder settled them differently, and an adapter id that has no effect is cleared.
    state.jobSource = prepared;
    auto jobOptions = options;
    jobOptions.loop = (bool) body.getProperty ("loop", false);
    jobOptions.loopRepair = (bool) postprocess.getProperty ("loopRepair", false);
    jobOptions.modelId = model;
    if (jobOptions.strength == 0.0 || music)
        jobOptions.adapterId.clear();
    if (!textOperation)
    {
        jobOptions.rootMidi = -1;
        jobOptions.pitchCorrect = false;
        jobOptions.bpm = 0.0;
        // For inpaint and continue the range comes from the request's audio input, and a field
        // absent there keeps the option's value. A variation keeps the range of its options.
        if (options.operation != "variation")
        {
            const auto input = body.getProperty ("audioInput", {});
            jobOptions.startSec = (double) input.getProperty ("startSec", jobOptions.startSec);
            jobOptions.endSec = (double) input.getProperty ("endSec", jobOptions.endSec);
        }
    }
    state.jobOptions = jobOptions;
    state.jobSurface = command.fromLab ? "lab" : (command.fromPlay ? "play" : "kiln");
    unfetched.clear(); // the previous job's results are no longer awaited
    if (hooks.commitDraft)
        hooks.commitDraft (command);

    state.notice.clear();
    state.jobActive = true;
    state.submissionUnknown = false;
    state.status = "Submitting";
    state.jobState = "submitting";
    state.jobId.clear();
    // Published and written before the blocking post, so the submission already shows while the
    // reply is awaited.
    signals.publish();
    signals.writeNow();

    if (!textOperation)
    {
        // Checked as late as possible, right before the post. A source without a well-formed hash
        // counts as changed without asking the hook; with a good hash and no hook it counts as
        // unchanged.
        const bool unchanged =
            isSha256Hex (options.sourceSha256) && (!hooks.sourceUnchanged || hooks.sourceUnchanged (command, options));
        if (!unchanged)
        {
            state.jobActive = false;
            state.jobState = "failed";
            state.notice = command.fromLab ? "The LAB clip changed before submission. Try again."
                                           : "The source changed before submission. Choose it again.";
            generateInFlight = false;
            signals.writeNow();
            signals.publish();
            return;
        }
    }

    const auto reply = httpPost (connection.endpoint(), "POST", "/v1/jobs", body, engineRequestTimeoutMs);
    juce::String jobId;
    const auto outcome = classifySubmitReply (reply, jobId);

    if (outcome == SubmitOutcome::accepted)
    {
        state.jobId = jobId;
        state.jobState = "queued";
        state.status = "Queued";
        // Prepares for the new job's results: no id counts as taken yet, and the first artifact
        // will replace the old results. pollDue is set to now, so the next runDueWork() polls at
        // once. The in-flight flag stays set until the job ends.
        jobArtifacts.clear();
        firstResultArrived = false;
        pollDue = signals.now();
        signals.writeNow();
        signals.publish();
        return;
    }

    state.jobActive = false;
    generateInFlight = false;
    // An unknown outcome is kept apart from a rejection because the engine may have taken the job,
    // and posting it again could generate twice.
    state.submissionUnknown = outcome == SubmitOutcome::unknown;
    state.jobState = state.submissionUnknown ? "submission_unknown" : "failed";
    state.status = state.submissionUnknown ? "Submission outcome unknown. No automatic retry." : "Request rejected";
    state.notice = engineErrorText (reply);
    signals.markDirty();
    signals.publish();
}

void EngineJobs::endJobWithoutResult (const juce::String& jobState)
{
    state.jobActive = false;
    generateInFlight = false;
    state.jobState = jobState;
}

void EngineJobs::forgetAfterLoss()
{
    // Cleared even without an active job, since a finished one may still have ids waiting for a
    // retry.
    unfetched.clear();
    if (state.jobActive)
        endJobWithoutResult ("lost");
}

void EngineJobs::pollJob()
{
    // The lease comes last in the test, so no request is made when there is nothing to poll.
    if (!state.connected || state.jobId.isEmpty() || !state.jobActive || !connection.ensureLease())
        return;

    const auto reply = httpGet (connection.endpoint(), "/v1/jobs/" + state.jobId, engineRequestTimeoutMs);
    // Tested before the general failure: a 404 ends only this job, while other failed replies
    // count as losing the engine.
    if (reply.status == 404)
    {
        endJobWithoutResult ("lost");
        state.status = "Job is no longer available; no automatic resubmit.";
        signals.markDirty();
        signals.publish();
        return;
    }

    if (!reply.succeeded())
    {
        connection.engineLost (engineErrorText (reply));
        return;
    }

    const auto job = parseJobStatusReply (reply.body);
    if (!job.known)
    {
        endJobWithoutResult ("lost");
        state.notice = "Invalid job status reply.";
        signals.publish();
        return;
    }

    juce::StringArray untaken;
    for (const auto& id : job.artifacts)
    {
        if (signals.exitRequested())
            return;

        // Skips ids taken by an earlier poll and ids repeated within this reply. One that failed
        // in an earlier poll is in neither list, so each poll tries it again.
        if (jobArtifacts.contains (id) || untaken.contains (id))
            continue;

        if (!takeJobArtifact (id))
            untaken.add (id);

        // A lost engine has ended the job; this reply must not bring it back.
        if (!state.connected)
            return;
    }

    // Taken over only after the fetches, so snapshots published for single results still show the
    // job's previous state.
    state.jobState = job.state;
    state.jobActive = job.state == "queued" || job.state == "running";
    state.status = job.statusText;

    if (job.state == "failed")
        state.notice = engineErrorObjectText (job.error);

    if (!state.jobActive)
    {
        // No later poll tries these again, so the retries do.
        unfetched = untaken;
        fetchRetriesLeft = maximumFetchRetries;
        retryDue = signals.now() + fetchRetryDelayMs;

        generateInFlight = false;
        signals.markDirty();
        signals.writeNow();
    }

    pollDue = signals.now() + 250;
    signals.publish();
}

bool EngineJobs::takeJobArtifact (const juce::String& id)
{
    LibrarySound sound;
    // A failed fetch changes none of the job's lists, which leaves the id free for another
    // attempt.
    if (!artifacts.fetchArtifact (id, sound, true))
        return false;

    // Old results stay visible until the first artifact of the new job is really here, so a job
    // that yields nothing does not empty the list.
    const bool first = !firstResultArrived;
    firstResultArrived = true;
    jobArtifacts.add (id);

    if (state.jobSurface == "lab")
    {
        if (first)
            state.labResults.clear();
        state.labResults.push_back (sound);
        signals.publish();
        return true;
    }

    if (first)
    {
        state.results.clear();
        if (autoSelect)
        {
            state.selectedId = sound.artifactId;
            state.selected = sound;
            state.reviewPending = false;
        }
        else
        {
            state.reviewPending = true;
        }
    }
    state.results.push_back (sound);
    signals.markDirty();
    signals.publish();
    return true;
}

void EngineJobs::retryUnfetchedArtifacts()
{
    // Loops over a copy, because taking an artifact removes its id from unfetched and losing the
    // engine clears the list.
    for (const auto& id : juce::StringArray (unfetched))
    {
        if (signals.exitRequested())
            return;

        if (takeJobArtifact (id))
            unfetched.removeString (id);

        if (!state.connected)
            return;
    }

    if (unfetched.isEmpty())
        return;

    // Starting from 3, the counter goes to 2, 1 and 0: two failed rounds each plan another one
    // second later, and the third gives up and reports the number missing.
    if (--fetchRetriesLeft > 0)
    {
        retryDue = signals.now() + fetchRetryDelayMs;
        return;
    }

    const int missing = unfetched.size();
    unfetched.clear();
    state.notice = juce::String (missing) + (missing == 1 ? " result" : " results") +
                   " of the last generation could not be fetched from the engine.";
    signals.publish();
}

void EngineJobs::cancelJob()
{
    if (!state.connected || !state.jobActive || !isUsableJobId (state.jobId))
        return;

    const auto reply = httpPost (connection.endpoint(), "POST", "/v1/jobs/" + state.jobId + "/cancel",
                                 juce::var (new juce::DynamicObject()), engineRequestTimeoutMs);
    if (reply.succeeded())
    {
        state.status = "Cancelling";
        signals.publish();
        // Polls right away, so the job's real state replaces "Cancelling" as soon as the engine
        // reports it.
        pollJob();
        return;
    }

    // A refused cancel leaves the job active, and polling goes on as before.
    state.notice = engineErrorText (reply);
    signals.publish();
}

void EngineJobs::runDueWork()
{
    if (state.connected && state.jobActive && signals.now() >= pollDue)
        pollJob();

    // A poll that ends the job at 5000 sets retryDue to 6000, so this branch does not run in the
    // same pass unless that second has already gone by.
    if (state.connected && !state.jobActive && !unfetched.isEmpty() && signals.now() >= retryDue)
        retryUnfetchedArtifacts();
}
} // namespace tonekiln
