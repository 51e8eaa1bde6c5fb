#include "proof/LabProofScript.h"

#include "base/JsonWriter.h"
#include "engine/WavPeaks.h"
#include "lab/model/ProjectFile.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProof.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofMouseEvent.h"
#include "proof/ProofRunners.h"
#include "proof/RenderProjectToFile.h"

namespace tonekiln
{
namespace
{
juce::var graphObject (const lab::Project& project)
{
    auto document = lab::projectToJson (project);
    if (auto* object = document.getDynamicObject())
    {
        object->removeProperty ("revision");
        object->removeProperty ("updatedAt");
        if (object->hasProperty ("uiState"))
            object->setProperty ("uiState", newProofObject());
    }
    return document;
}

void finishLabProof (ProofHost& host, const ProofChecks& checks)
{
    auto& state = host.runners().lab;
    auto& report = state.report;
    if (!report.isObject())
        report = newProofObject();
    setProofKey (report, "passed", checks.failures.isEmpty());
    setProofKey (report, "checks", checks.count);
    setProofKey (report, "failures", checks.failures.joinIntoString ("; "));
    setProofKey (report, "fiveLaneBounceSha256", state.fiveLaneBounce.sha256);
    setProofKey (report, "fiveLaneFrames", (juce::int64) state.fiveLaneBounce.frames);
    setProofKey (report, "fiveLanePeak", (double) state.fiveLaneBounce.peak);
    writeProofJson (state.labFolder.getChildFile ("lab-proof.json"), report);
    if (!checks.failures.isEmpty())
        host.setExitCode (1);
    host.quit();
}
} // namespace

juce::String projectGraph (const lab::Project& project)
{
    return toJson (graphObject (project));
}

juce::String tracksText (const lab::Project& project)
{
    return toJson (lab::projectToJson (project).getProperty ("tracks", {}));
}

juce::String projectText (const lab::Project& project)
{
    return toJson (lab::projectToJson (project));
}

int clipCount (const lab::Project& project)
{
    auto count = 0;
    for (const auto& track : project.tracks)
        count += (int) track.clips.size();
    return count;
}

juce::String trackOfClip (const lab::Project& project, const juce::String& clipId)
{
    for (const auto& track : project.tracks)
        for (const auto& clip : track.clips)
            if (clip.clipId == clipId)
                return track.trackId;
    return {};
}

lab::BounceResult renderProof (ProofHost& host, const juce::String& fileName)
{
    auto& workspace = *host.labWorkspace();
    const auto renders = workspace.getProjectFolder().getChildFile ("renders");
    renders.createDirectory();
    return renderProjectToFile (workspace, renders.getChildFile (fileName));
}

juce::String renderProofSha (ProofHost& host, const juce::String& fileName)
{
    return renderProof (host, fileName).sha256;
}

lab::BounceResult renderProofToCard (ProofHost& host, const juce::String& fileName)
{
    const auto render = renderProof (host, fileName);
    host.labWorkspace()->showRenderResult (render, wavPeaks (render.file, 40));
    return render;
}

void proofGesture (ProofHost& host, juce::Point<float> from, std::initializer_list<juce::Point<float>> drags,
                   int modifiers)
{
    auto& timeline = host.labWorkspace()->getTimeline();
    timeline.mouseDown (makeProofMouseEvent (timeline, from, from, false, modifiers));
    auto last = from;
    for (const auto point : drags)
    {
        timeline.mouseDrag (makeProofMouseEvent (timeline, point, from, true, modifiers));
        last = point;
    }
    timeline.mouseUp (makeProofMouseEvent (timeline, last, from, drags.size() > 0, modifiers));
}

juce::KeyPress plainProofKey (int code)
{
    return juce::KeyPress (code, juce::ModifierKeys(), 0);
}

juce::Point<float> clipBodyPoint (lab::LabWorkspace& workspace, const juce::String& clipId)
{
    const auto& project = workspace.getProject();
    const auto& view = workspace.getTimeline().view;
    for (int lane = 0; lane < (int) project.tracks.size(); ++lane)
        for (const auto& clip : project.tracks[(size_t) lane].clips)
            if (clip.clipId == clipId)
                return {view.sampleToX (clip.timelineStartFrame + clip.timelineDurationFrames / 2),
                        view.laneTop (lane) + 0.45f * view.laneHeight()};
    return {};
}

void continueLabProof (ProofHost& host)
{
    const auto& state = host.runners().lab;
    ProofChecks checks{state.checkCount, state.failures};
    runSourcingStage (host, checks);
    runPitchTimeStage (host, checks);
    runEditingStage (host, checks);
    runTempoStage (host, checks);
    runStretchStage (host, checks);
    runCrossfadeStage (host, checks);
    runMixerStage (host, checks);
    runDragOutStage (host, checks);
    runEffectsStage (host, checks);
    runRecoveryStage (host, checks);
    runWave1Stage (host, checks);
    runWave2Stage (host, checks);
    runWave3Stage (host, checks);
    runAppearanceStage (host, checks);
    finishLabProof (host, checks);
}
} // namespace tonekiln
