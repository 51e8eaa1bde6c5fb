/*
 * Renders a clip's pitch/time into its own stage, decodes the result at the project rate and posts
 * the outcome to the message thread. A step that fails ends the work early, so the completion also
 * runs for failed renders and has to look at render before it uses decoded.
 */
#include "lab/engine/PitchTimeJob.h"

namespace tonekiln::lab
{
PitchTimeJobOutcome runPitchTimeJob (const PitchTimeJobInput& input, const juce::ThreadPoolJob* poolJob)
{
    PitchTimeJobOutcome outcome;
    outcome.stage = AuthoringStage::create (input.projectFolder);
    // Both are allocated before anything can fail, so an early return never hands out null
    // pointers for them.
    outcome.render = std::make_shared<PitchTimeRender>();
    outcome.decoded = std::make_shared<DecodeResult>();

    const auto stagePath = outcome.stage != nullptr ? outcome.stage->path() : juce::File();
    if (stagePath == juce::File())
    {
        outcome.render->message = "Could not stage pitch/time.";
        return outcome;
    }

    *outcome.render =
        renderPitchTime (input.projectFolder, input.asset, input.sourceIn, input.sourceOut, input.projectRate,
                         input.settings, JobStop (input.cancel.get(), poolJob), stagePath);
    if (!outcome.render->ok)
        return outcome;

    withPitchTimeResult (outcome.completedSettings, PitchTimeSettings (input.settings), *outcome.render);
    const auto media = pitchTimeAsset (outcome.completedSettings, input.projectRate);
    // The rendered file can lie in the stage or outside it, and decoding has to start from the
    // folder that holds it.
    const auto from = outcome.render->file.isAChildOf (stagePath) ? stagePath : input.projectFolder;
    *outcome.decoded = decodeProjectAsset (from, media, input.projectRate);
    return outcome;
}

PitchTimeJob::PitchTimeJob (PitchTimeJobInput in, Completion completion)
    : juce::ThreadPoolJob ("pitch/time"), input (std::move (in)), onFinished (std::move (completion))
{
}

juce::ThreadPoolJob::JobStatus PitchTimeJob::runJob()
{
    auto outcome = runPitchTimeJob (input, this);
    // Captures copies and not this, because the pool may delete the job before the message thread
    // runs the lambda.
    juce::MessageManager::callAsync ([completion = onFinished, outcome = std::move (outcome)]
                                     { completion (outcome); });
    return jobHasFinished;
}
} // namespace tonekiln::lab
