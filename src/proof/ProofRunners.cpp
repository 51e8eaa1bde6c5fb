/*
 * Turns timer ticks into self-check stage calls. Arming fills the public state with a folder plus
 * a countdown or step; beforeTick then runs the LAB and engine stages and watches the deadlines,
 * while afterTick paces the connection proof. Each one-shot trigger is cleared before its stage
 * runs, so the stage does not repeat by itself and a value it sets is kept.
 */
#include "proof/ProofRunners.h"

#include "lab/workspace/LabWorkspace.h"
#include "proof/ProofHost.h"

namespace tonekiln
{
double proofNowMs()
{
    return juce::Time::getMillisecondCounterHiRes();
}

ProofRunners::ProofRunners (ProofStages stagesToRun) : stages (std::move (stagesToRun)) {}

void ProofRunners::arm (const ProofOptions& options, double nowMs)
{
    if (options.previewFolder != juce::File())
    {
        preview.folder = options.previewFolder;
        // Counts down only on ticks with a ready session, so 30 of them take at least 1.5 seconds
        // at 20 Hz.
        preview.countdown = 30;
    }
    if (options.labFolder != juce::File())
    {
        lab.labFolder = options.labFolder;
        lab.labCountdown = 5;
    }
    if (options.engineFolder != juce::File())
    {
        engine.folder = options.engineFolder;
        engine.step = 1;
        engine.startMs = nowMs;
    }
}

void ProofRunners::beforeTick (ProofHost& host)
{
    if (lab.labCountdown > 0 && --lab.labCountdown == 0)
        stages.runLabProof (host);

    if (engine.step > 0)
        stages.runLabEngineProof (host);

    const auto now = proofNowMs();
    if (lab.playbackStartMs > 0.0 && now - lab.playbackStartMs > 3000.0)
    {
        lab.playbackStartMs = 0.0;
        stages.runLabProofPlaybackStage (host);
    }

    const auto* workspace = host.labWorkspace();
    const auto* project = workspace != nullptr ? &workspace->getProject() : nullptr;
    const auto trackCount = project != nullptr ? (juce::int64) project->tracks.size() : 0;

    if (lab.addSoundDeadlineMs > 0.0)
    {
        // A count of 5 also proves that project is not null, so front() is reached only with a
        // project.
        const auto arrived = trackCount == 5 && project->tracks.front().clips.size() == 2;
        if (arrived || proofNowMs() > lab.addSoundDeadlineMs)
        {
            lab.addSoundDeadlineMs = 0.0;
            stages.checkLabProofInsertedSources (host);
        }
    }

    if (lab.scriptDeadlineMs > 0.0)
    {
        const auto added = trackCount >= lab.baseTrackCount + 2 && workspace != nullptr &&
                           workspace->getStatusText().startsWith ("Added Atmospheric");
        if (added || proofNowMs() > lab.scriptDeadlineMs)
        {
            lab.scriptDeadlineMs = 0.0;
            stages.continueLabProof (host);
        }
    }
}

void ProofRunners::afterTick (ProofHost& host)
{
    if (preview.countdown <= 0)
        return;

    ++preview.tickCount;
    if (host.session().ready)
        --preview.countdown;

    // tickCount also grows on ticks without a ready session, so at 20 Hz the proof runs after
    // about 60 seconds even if the session never gets ready.
    if (preview.countdown == 0 || preview.tickCount >= 1200)
    {
        preview.countdown = 0;
        stages.runConnectionProof (host);
    }
}
} // namespace tonekiln
