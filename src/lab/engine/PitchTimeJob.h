#pragma once

// The LAB's background pitch/time job: stages one clip render in a private stage folder, decodes the
// result and hands render, decoded media and stage to a completion on the message thread, which
// checks that the result is still wanted and commits it. The job touches no model or view.

#include "lab/engine/PitchTimeStaging.h"
#include "lab/engine/StageFolder.h"
#include "lab/model/MediaDecoding.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace tonekiln::lab
{
struct PitchTimeJobInput
{
    juce::File projectFolder;
    int projectRate = 44100;
    Asset asset; // a copy of the clip's media record
    juce::int64 sourceIn = 0;
    juce::int64 sourceOut = 0;
    PitchTimeSettings settings;                // the settings to render
    std::shared_ptr<std::atomic<bool>> cancel; // may be null; a job also stops when its pool asks
};

/** What the completion receives; the stage folder goes when the last copy of stage is released. */
struct PitchTimeJobOutcome
{
    std::shared_ptr<AuthoringStage> stage;
    std::shared_ptr<PitchTimeRender> render;
    std::shared_ptr<DecodeResult> decoded; // failed until decoded
    PitchTimeSettings completedSettings;   // the rendered settings with the render's identity
};

/** Runs the job's work on the calling thread; it stops early when the input's cancel flag is raised
    or the pool job it runs in (when given) is asked to exit. */
PitchTimeJobOutcome runPitchTimeJob (const PitchTimeJobInput& input, const juce::ThreadPoolJob* poolJob = nullptr);

class PitchTimeJob : public juce::ThreadPoolJob
{
public:
    /** Runs on the message thread; holds the caller's liveness, epoch and generation checks. */
    using Completion = std::function<void (const PitchTimeJobOutcome&)>;

    PitchTimeJob (PitchTimeJobInput input, Completion onFinished);

    JobStatus runJob() override;

private:
    PitchTimeJobInput input;
    Completion onFinished;
};
} // namespace tonekiln::lab
