/*
 * Runs sound generation jobs one at a time on a worker thread that lives as long as the queue.
 * submit enters a job in two maps and the waiting deque; run pops it, process steps through its
 * variants, and renderVariant renders, encodes and stores each one. One mutex guards the maps, the
 * deque, the counters and the changing fields of the jobs; the worker lets go of it only to render
 * or to wait. New jobs, cancels and shutdown share one condition variable, so each wait tests its
 * own predicate. Finished jobs stay in the maps, where status and repeated request ids still find
 * them.
 */
#include "refengine/engine/JobQueue.h"

#include "refengine/engine/ApiReply.h"
#include "refengine/engine/ArtifactRecord.h"
#include "refengine/engine/SecretTokens.h"
#include "refengine/synth/WavFiles.h"

#include <algorithm>

namespace tonekiln::refengine
{
// The worker is the last member declared, so the mutex, maps and flags it uses exist before its
// thread starts.
JobQueue::JobQueue (ArtifactStore& s, int cap, int delayMs)
    : store (s), capacity (cap), variantDelayMs (delayMs), worker ([this] { run(); })
{
}

JobQueue::~JobQueue()
{
    {
        // Set under the lock so the worker cannot miss it between testing its predicate and
        // falling asleep. The join then waits out a variant being rendered; jobs still waiting are
        // not started.
        std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }
    wake.notify_all();
    worker.join();
}

JobQueue::Submission JobQueue::submit (JobSpec spec, juce::String& jobId)
{
    std::lock_guard<std::mutex> guard (lock);
    // Looked up before the capacity test, so a repeated request gets its job id even when the
    // queue is full.
    if (const auto known = jobByRequest.find (spec.request.requestId); known != jobByRequest.end())
    {
        jobId = known->second;
        return Submission::accepted;
    }
    // The running job takes a place too: with capacity 2, one job running and one waiting, a third
    // is refused.
    if ((int) waiting.size() + running >= capacity)
        return Submission::queueFull;

    auto job = std::make_shared<Job>();
    job->id = "job_" + randomHex (16);
    job->spec = std::move (spec);
    jobs[job->id] = job;
    jobByRequest[job->spec.request.requestId] = job->id;
    waiting.push_back (job);
    jobId = job->id;
    wake.notify_all();
    return Submission::accepted;
}

juce::var JobQueue::status (const juce::String& jobId) const
{
    std::lock_guard<std::mutex> guard (lock);
    const auto it = jobs.find (jobId);
    if (it == jobs.end())
        return {};
    const auto& job = *it->second;
    juce::String stage;
    if (job.state == "queued")
        stage = job.cancelRequested ? "cancelling" : "waiting";
    else if (job.state == "running")
        stage = job.cancelRequested ? "cancelling" : "rendering";

    juce::Array<juce::var> artifacts;
    for (const auto& id : job.artifacts)
        artifacts.add (id);
    auto body = object ({{"jobId", job.id},
                         {"requestId", job.spec.request.requestId},
                         {"state", job.state},
                         {"variantsDone", job.variantsDone},
                         {"variantsTotal", job.spec.request.variants},
                         {"stage", stage},
                         {"artifacts", artifacts}});
    if (job.state == "failed")
        body.getDynamicObject()->setProperty ("error", job.error);
    return body;
}

bool JobQueue::cancel (const juce::String& jobId)
{
    std::lock_guard<std::mutex> guard (lock);
    const auto it = jobs.find (jobId);
    if (it == jobs.end())
        return false;
    auto& job = *it->second;
    if (job.state == "queued")
    {
        // The worker has not taken this job yet, so it ends here; left in the deque, run would set
        // it to running later.
        job.state = "cancelled";
        waiting.erase (std::remove (waiting.begin(), waiting.end(), it->second), waiting.end());
    }
    else if (job.state == "running")
    {
        // Only a flag: process sees it before the next variant, or at once when it is in one of
        // its waits.
        job.cancelRequested = true;
        wake.notify_all();
    }
    return true;
}

bool JobQueue::busy() const
{
    std::lock_guard<std::mutex> guard (lock);
    return running > 0 || !waiting.empty();
}

void JobQueue::run()
{
    std::unique_lock<std::mutex> held (lock);
    for (;;)
    {
        wake.wait (held, [this] { return stopping || !waiting.empty(); });
        if (stopping)
            return;
        auto job = waiting.front();
        waiting.pop_front();
        // Popping and counting happen under one hold of the lock, so submit and busy never find
        // the job neither waiting nor running.
        job->state = "running";
        ++running;
        process (*job, held);
        --running;
    }
}

void JobQueue::process (Job& job, std::unique_lock<std::mutex>& held)
{
    if (job.spec.forcedError.isObject())
    {
        job.error = job.spec.forcedError;
        job.state = "failed";
        return;
    }
    if (job.spec.heldUntilCancelled)
        wake.wait (held, [&] { return stopping || job.cancelRequested; });
    for (int variant = 0; variant < job.spec.request.variants; ++variant)
    {
        wake.wait_for (held, std::chrono::milliseconds (variantDelayMs),
                       [&] { return stopping || job.cancelRequested; });
        if (stopping || job.cancelRequested)
            break;

        // Rendering without the lock lets status, submit and cancel go on meanwhile. renderVariant
        // reads only the job's id and spec, which stay unchanged after submit.
        held.unlock();
        juce::String error;
        const auto artifactId = renderVariant (job, variant, error);
        held.lock();
        if (artifactId.isEmpty())
        {
            job.error = errorBody ("STORE_WRITE_FAILED", "The sound could not be stored: " + error)["error"];
            job.state = "failed";
            return;
        }
        // An id the store gives twice is listed once but still counts as a finished variant, so
        // variantsDone can exceed the number of artifacts.
        if (!job.artifacts.contains (artifactId))
            job.artifacts.add (artifactId);
        ++job.variantsDone;
    }
    // A cancel that arrives while the last variant renders still ends as cancelled, with that
    // variant's artifact listed.
    job.state = job.cancelRequested || stopping ? "cancelled" : "succeeded";
}

juce::String JobQueue::renderVariant (const Job& job, int variant, juce::String& error)
{
    const auto& request = job.spec.request;
    // Unsigned addition avoids signed overflow, and the mask keeps the result non-negative: seed
    // 41 with variant 2 gives 43, while the largest int64 with variant 1 wraps to 0.
    const auto seed = (juce::int64) (((juce::uint64) job.spec.seed + (juce::uint64) variant) & 0x7fffffffffffffffull);
    auto rendered = renderSound (request.render, (uint64_t) seed);
    if (job.spec.threeChannelOutput)
    {
        rendered.audio.setSize (3, rendered.audio.getNumSamples(), true);
        rendered.audio.copyFrom (2, 0, rendered.audio, 0, 0, rendered.audio.getNumSamples());
    }
    const auto wav = encodeFloatWav (rendered.audio, engineSampleRate);
    if (wav.getSize() == 0)
    {
        error = "The WAV could not be encoded.";
        return {};
    }

    GeneratedSound sound;
    sound.jobId = job.id;
    sound.requestId = request.requestId;
    sound.sampleClass = sampleClassName (request.render.sampleClass);
    sound.prompt = request.prompt;
    sound.modelId = request.modelId;
    sound.operation = operationName (request.render.operation);
    sound.profileId = request.render.profileId;
    sound.profileStrength = request.render.profileStrength;
    sound.sourceArtifactId = request.sourceArtifactId;
    sound.seed = seed;
    sound.variant = variant;
    // Taken from the rendered buffer, not the request, so the record describes the audio that was
    // encoded.
    sound.durationSec = rendered.audio.getNumSamples() / engineSampleRate;
    sound.channels = rendered.audio.getNumChannels();
    sound.bpm = request.render.loop ? request.render.bpm : 0.0;
    sound.applied = rendered.applied;
    return store.add (
        wav, [&] (const juce::String& id) { return makeGeneratedRecord (id, sound); }, error);
}
} // namespace tonekiln::refengine
