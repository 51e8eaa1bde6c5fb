/*
 * Runs the later LAB stages one after another on the live workspace, then writes the report and
 * quits. The stages share one ProofChecks, which starts from the count and failures already
 * stored, so the final verdict covers the earlier stages as well. The helpers turn a project into
 * JSON text for comparison, render it into its own folder, and feed synthetic mouse input to the
 * timeline. Clip points are worked out from the current view, so they have to be taken again after
 * a zoom, scroll or layout.
 */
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

#include <juce_audio_formats/juce_audio_formats.h>

namespace tonekiln
{
namespace
{
// Drops what can change without an edit to the content, so two states with the same tracks compare
// equal even if their revision or time differs. The object is edited in place and belongs to
// document, so the returned value carries the changes.
juce::var graphObject (const lab::Project& project)
{
    auto document = lab::projectToJson (project);
    if (auto* object = document.getDynamicObject())
    {
        object->removeProperty ("revision");
        object->removeProperty ("updatedAt");
        // Emptied only when present, so a document without "uiState" does not gain one.
        if (object->hasProperty ("uiState"))
            object->setProperty ("uiState", newProofObject());
    }
    return document;
}

// Adds the totals to the report the earlier stages filled, or starts a new one if there is none.
// Only failures set exit code 1; skipped checks are listed and leave it alone. The file is written
// before quit().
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
    setProofKey (report, "skipped", checks.skipped.joinIntoString ("; "));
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

// Runs in the calling thread and creates the "renders" folder on first use.
lab::BounceResult renderProof (ProofHost& host, const juce::String& fileName)
{
    auto& workspace = *host.labWorkspace();
    const auto renders = workspace.getProjectFolder().getChildFile ("renders");
    renders.createDirectory();
    auto render = renderProjectToFile (workspace, renders.getChildFile (fileName));
    // Gives a failed result its intended path, so that renderErrors can name the file.
    if (!render.ok)
        render.file = renders.getChildFile (fileName);
    return render;
}

bool sameRender (const lab::BounceResult& a, const lab::BounceResult& b)
{
    // A failed render equals nothing, not even another failed one, so two failures cannot pass as
    // a match.
    return a.ok && b.ok && a.sha256 == b.sha256;
}

juce::String renderErrors (std::initializer_list<const lab::BounceResult*> renders)
{
    juce::StringArray errors;
    for (const auto* render : renders)
        if (!render->ok)
            errors.add ("render " + render->file.getFileName() + " failed: " + render->message);
    return errors.joinIntoString ("  /  ");
}

juce::Array<float> renderedChannelPeaks (const juce::File& wav)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));
    if (reader == nullptr || reader->numChannels < 1)
        return {};
    std::vector<juce::Range<float>> ranges (reader->numChannels);
    reader->readMaxLevels (0, reader->lengthInSamples, ranges.data(), (int) reader->numChannels);
    juce::Array<float> peaks;
    // A range holds the lowest and highest sample, and the larger magnitude counts: -0.8 to 0.5
    // gives 0.8.
    for (const auto& range : ranges)
        peaks.add (std::max (std::abs (range.getStart()), std::abs (range.getEnd())));
    return peaks;
}

// Reads from the start and ignores whatever follows the third tick digit: "12.3.480" passes,
// "12.3.48" and "12..480" do not. Text that ends early fails because its terminator is neither a
// digit nor a point.
bool readsBarsBeatsTicks (const juce::String& text)
{
    auto p = text.getCharPointer();
    const auto digitsThenPoint = [&p]
    {
        auto digits = 0;
        for (; juce::CharacterFunctions::isDigit (*p); ++p)
            ++digits;
        // The point is consumed here, so the next call starts at the following group.
        return digits > 0 && *p++ == '.';
    };
    if (!digitsThenPoint() || !digitsThenPoint())
        return false;
    for (int tick = 0; tick < 3; ++tick, ++p)
        if (!juce::CharacterFunctions::isDigit (*p))
            return false;
    return true;
}

lab::BounceResult renderProofToCard (ProofHost& host, const juce::String& fileName)
{
    const auto render = renderProof (host, fileName);
    host.labWorkspace()->showRenderResult (render, wavPeaks (render.file, 40));
    return render;
}

// Each event also carries the press point, so the timeline can tell how far the drag has come. The
// release is marked as dragged only if there were drag points; without them the gesture is a plain
// click.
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
    // The lane number is the track's index, which laneTop needs. An unknown id gives the point (0,
    // 0).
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
    // Continues from the stored tally instead of starting at zero.
    ProofChecks checks (state.checkCount, state.failures);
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
