#pragma once

// The generation jobs: a FIFO queue with a capacity, one worker thread that renders variant by
// variant, progress per variant and cancellation. States on the wire are only "queued",
// "running", "succeeded", "failed" and "cancelled"; a cancel in progress shows in the stage.

#include "refengine/engine/ArtifactStore.h"
#include "refengine/engine/GenerationRequest.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace tonekiln::refengine
{
struct JobSpec
{
    GenerationRequest request;
    juce::int64 seed = 0;            // the locked seed, or one drawn at submission
    juce::var forcedError;           // test fault: the job fails with this error object
    bool threeChannelOutput = false; // test fault: outputs are 3-channel WAVs
    bool heldUntilCancelled = false; // test fault: nothing is rendered until the job is cancelled
};

class JobQueue
{
public:
    JobQueue (ArtifactStore& store, int capacity, int variantDelayMs);
    ~JobQueue();

    enum class Submission
    {
        accepted,
        queueFull
    };

    /** Queues a job; a request id seen before gives that job's id again. */
    Submission submit (JobSpec spec, juce::String& jobId);

    /** The job's status body, or void for an unknown id. */
    juce::var status (const juce::String& jobId) const;

    /** Cancels a queued or running job; a finished job is left as it is. False for an unknown id. */
    bool cancel (const juce::String& jobId);

    bool busy() const;

private:
    struct Job
    {
        juce::String id;
        JobSpec spec;
        juce::String state = "queued";
        int variantsDone = 0;
        juce::StringArray artifacts;
        juce::var error;
        bool cancelRequested = false;
    };

    void run();
    void process (Job& job, std::unique_lock<std::mutex>& held);
    juce::String renderVariant (const Job& job, int variant, juce::String& error);

    ArtifactStore& store;
    const int capacity, variantDelayMs;
    mutable std::mutex lock;
    std::condition_variable wake;
    std::map<juce::String, std::shared_ptr<Job>> jobs;
    std::map<juce::String, juce::String> jobByRequest;
    std::deque<std::shared_ptr<Job>> waiting;
    int running = 0;
    bool stopping = false;
    std::thread worker;
};
} // namespace tonekiln::refengine
