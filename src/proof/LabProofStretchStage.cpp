// The LAB proof script's time-stretch stage: the corner-handle stretch, Fit to bars and a tempo
// change that re-times following clips only.
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/TempoGrid.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProofScript.h"
#include "proof/ProofHost.h"
#include "proof/ProofSnapshot.h"

namespace tonekiln
{
namespace
{
// JUCE's left-button flag 16 plus its shift flag 1, so the drag counts as made with shift held.
constexpr int shiftDrag = 17;

// Gives the musical position of a frame, which stays comparable across tempos where frame numbers
// do not. Without a tempo grid it returns 0.
double wholeNotesAt (const lab::Project& project, juce::int64 frame)
{
    const auto grid = project.tempoGrid();
    return grid ? lab::wholeNotesAtFrame (*grid, project.projectSampleRate, frame) : 0.0;
}

// Bar length in whole notes: 4/4 gives 1.0 and 3/4 gives 0.75. The casts matter, since integer
// division would turn 3/4 into 0. Without a grid the result is 1.0, so callers can still divide by
// it.
double barLength (const lab::Project& project)
{
    const auto grid = project.tempoGrid();
    return grid ? (double) grid->numerator / (double) grid->denominator : 1.0;
}

// A missing clip and a clip without pitch/time both give nullopt, so callers need a single test.
std::optional<lab::PitchTimeSettings> settingsOf (const lab::Project& project, const juce::String& clipId)
{
    const auto* clip = project.findClip (clipId);
    return clip != nullptr ? lab::pitchTimeSettingsOf (*clip) : std::nullopt;
}
} // namespace

// Follows one clip through a handle stretch, Fit to bars and a tempo change. The stretch and the
// tempo change are undone, while the fit stays in the project. The project must come in at 128
// BPM, because the last check expects undo to return to that value.
void runStretchStage (ProofHost& host, ProofChecks& checks)
{
    const PlannedChecks planned (
        checks,
        {"W1: a plain clip alone on its track exists",
         "W1: dragging the corner handle time-stretches the clip to an exact longer length, pitch kept, start fixed",
         "W1: the stretched clip renders and plays the processed audio",
         "W1: the project renders with the stretched clip", "W1: undo restores the original clip exactly",
         "W1: Fit to bars makes the length an exact number of bars and turns Follow tempo on",
         "W1: after 128 -> 100 BPM the following clip keeps its bar position and bar length",
         "W1: clips that do not follow keep their frames",
         "W1: the PITCH / TIME shelf shows the re-timed clip, never stale settings (Apply stays disabled)",
         "W1: the followed clip re-renders and the project renders",
         "W1: no pitch/time failure while the background and proof renders share a cache key",
         "W1: undo restores the tempo and the clip"});
    auto& workspace = *host.labWorkspace();
    // A reference held across every edit and undo below, so each later read sees the current
    // state; anything needed as "before" has to be copied.
    const auto& project = workspace.getProject();
    auto& timeline = workspace.getTimeline();
    host.layOutAt (1920, 1080);

    // Takes the first track whose single clip has no pitch/time yet, so that the drag starts from
    // an unstretched length. lane doubles as the found flag: -1 keeps the loop going.
    juce::String c;
    auto lane = -1;
    for (int i = 0; i < (int) project.tracks.size() && lane < 0; ++i)
        if (const auto& clips = project.tracks[(size_t) i].clips;
            clips.size() == 1 && !lab::pitchTimeSettingsOf (clips.front()).has_value())
        {
            c = clips.front().clipId;
            lane = i;
        }
    checks.check (lane >= 0, "W1: a plain clip alone on its track exists");
    if (lane < 0)
    {
        checks.skipRest ("no track holds exactly one clip without pitch/time");
        return;
    }

    // Looks the clip up afresh on each call and returns a copy. If the clip has vanished, a
    // default Clip comes back and the comparisons fail without a null access.
    const auto clip = [&]
    {
        const auto* found = project.findClip (c);
        return found != nullptr ? *found : lab::Clip();
    };
    const auto g0 = projectGraph (project);
    const auto d0 = clip().timelineDurationFrames, s0 = clip().timelineStartFrame;
    const auto rate = project.projectSampleRate;
    auto& view = timeline.view;
    // Spreads 2.4 times the project length over the usable width, which leaves empty room to the
    // right for the drag. With 1516 px usable and a 10 s project this is about 63 px per second,
    // so a 60 px drag adds about 0.95 s.
    view.viewStartFrame = 0;
    view.pixelsPerSecond = ((double) timeline.getWidth() - 34.0 * view.scaleX - 370.0 * view.scaleX) /
                           ((double) project.endFrame() / rate * 2.4);
    timeline.scrollToLane (lane);
    workspace.selectClip (c);

    // Worked out after zoom, scroll and selection, because changing the view later would move the
    // handle away from this point. It lies 6.5 px inside the clip's right edge and 16 px above the
    // lane's bottom.
    const juce::Point<float> corner (view.sampleToX (s0 + d0) - 6.5f, view.laneTop (lane) + view.laneHeight() - 16.0f);
    proofGesture (host, corner, {corner.translated (20.0f, 0.0f), corner.translated (60.0f, 0.0f)}, shiftDrag);
    const auto stretched = settingsOf (project, c);
    checks.check (stretched.has_value() && clip().timelineDurationFrames == stretched->targetFrames &&
                      clip().timelineDurationFrames > d0 && clip().timelineStartFrame == s0 &&
                      stretched->pitchSemitones == 0.0 && stretched->pitchCents == 0.0,
                  "W1: dragging the corner handle time-stretches the clip to an exact longer length, pitch kept, start "
                  "fixed");
    // Runs the pending render here, so that the hash test below does not depend on background
    // timing.
    workspace.renderPendingPitchTimeNow();
    const auto rendered = settingsOf (project, c);
    checks.check (lab::clipHasActivePitchTime (clip()) && rendered.has_value() &&
                      rendered->processedSha256.isNotEmpty(),
                  "W1: the stretched clip renders and plays the processed audio");
    const auto stretchedRender = renderProof (host, "w1-stretch.wav");
    checks.check (stretchedRender.ok, "W1: the project renders with the stretched clip",
                  renderErrors ({&stretchedRender}));
    // A single undo has to take back the whole drag, although it moved through two points and a
    // render followed it.
    workspace.undo();
    checks.check (projectGraph (project) == g0 && clip().timelineDurationFrames == d0,
                  "W1: undo restores the original clip exactly");

    workspace.fitClipToBars (c, 0);
    const auto g = barLength (project);
    // Length in whole notes divided by the bar length. In 3/4, a clip from 0.5 to 2.0 whole notes
    // gives 1.5 / 0.75 = 2 bars.
    const auto bars =
        (wholeNotesAt (project, clip().endFrame()) - wholeNotesAt (project, clip().timelineStartFrame)) / g;
    const auto fitted = settingsOf (project, c);
    const auto grid = project.tempoGrid();
    // Multiplying by 4 accepts quarter bars: 1.75 becomes 7 and passes, 1.3 becomes 5.2 and fails.
    // The end frame is then rebuilt from start plus length on the grid and must match exactly.
    checks.check (
        fitted.has_value() && fitted->followTempo && fitted->sourceBpm > 0.0 &&
            std::abs (4.0 * bars - std::round (4.0 * bars)) < 1.0e-9 && grid.has_value() &&
            clip().endFrame() ==
                lab::framesForWholeNotes (*grid, rate, wholeNotesAt (project, clip().timelineStartFrame) + bars * g),
        "W1: Fit to bars makes the length an exact number of bars and turns Follow tempo on");
    workspace.showClipPanel (true);
    workspace.renderPendingPitchTimeNow();
    proofSnapshot (host, "lab-w1-fit", false, false);

    // Copies the first other clip that does not follow the tempo, before the tempo edit, so its
    // old frames remain for comparison. With no such clip, the later check passes.
    std::optional<lab::Clip> other;
    for (const auto& track : project.tracks)
        for (const auto& candidate : track.clips)
            if (!other && candidate.clipId != c)
                if (const auto settings = lab::pitchTimeSettingsOf (candidate); !settings || !settings->followTempo)
                    other = candidate;

    // Stored in whole notes because the frames are meant to move: at 48000 Hz a whole note takes
    // 90000 frames at 128 BPM and 115200 at 100 BPM.
    const auto wn0 = wholeNotesAt (project, clip().timelineStartFrame);
    workspace.enterTempoAndMeter (100.0, 4, 4);
    // One frame expressed in whole notes at 100 BPM, where a whole note lasts 240 / 100 = 2.4 s;
    // at 48000 Hz that is 1 / 115200. Start and end each fall on whole frames, so the length check
    // allows twice this, divided by the bar length to give bars.
    const auto tol = 100.0 / (rate * 240.0);
    const auto gNew = barLength (project);
    const auto startWn = wholeNotesAt (project, clip().timelineStartFrame);
    checks.check (project.tempoBpm.has_value() && std::abs (*project.tempoBpm - 100.0) < 1.0e-9 &&
                      std::abs (startWn - wn0) <= tol &&
                      std::abs ((wholeNotesAt (project, clip().endFrame()) - startWn) / gNew - bars) <=
                          2.0 * tol / gNew,
                  "W1: after 128 -> 100 BPM the following clip keeps its bar position and bar length");
    const auto* otherNow = other ? project.findClip (other->clipId) : nullptr;
    checks.check (!other || (otherNow != nullptr && otherNow->timelineStartFrame == other->timelineStartFrame &&
                             otherNow->timelineDurationFrames == other->timelineDurationFrames),
                  "W1: clips that do not follow keep their frames");

    // Selection and refresh come first, so the shelf is compared after it had its chance to load
    // the re-timed clip.
    workspace.selectClip (c);
    host.refresh();
    const auto stored = settingsOf (project, c);
    const auto& shown = workspace.getPitchTimeSettings();
    checks.check (stored.has_value() && shown.pitchSemitones == stored->pitchSemitones &&
                      shown.pitchCents == stored->pitchCents && shown.timeRatio == stored->timeRatio &&
                      shown.targetFrames == stored->targetFrames && shown.followTempo == stored->followTempo &&
                      shown.reverse == stored->reverse && workspace.isPitchTimeApplied(),
                  "W1: the PITCH / TIME shelf shows the re-timed clip, never stale settings (Apply stays disabled)");

    workspace.renderPendingPitchTimeNow();
    const auto followed = settingsOf (project, c);
    // Bouncing without a processed hash would not show that the clip was rendered again, so that
    // case fails under the same check text.
    if (followed.has_value() && followed->processedSha256.isNotEmpty())
    {
        const auto followRender = renderProof (host, "w1-follow.wav");
        checks.check (followRender.ok, "W1: the followed clip re-renders and the project renders",
                      renderErrors ({&followRender}));
    }
    else
        checks.check (false, "W1: the followed clip re-renders and the project renders",
                      "the clip has no processed render");
    // Read after the forced renders and the bounces, so that a failure from any of them can still
    // show in the status.
    checks.check (!workspace.getPitchTimeStatus().contains ("failed"),
                  "W1: no pitch/time failure while the background and proof renders share a cache key");
    proofSnapshot (host, "lab-w1-follow", false, false);

    workspace.undo();
    // The tolerance can be far tighter than a frame here: the same start frame at the same tempo
    // gives the same whole-note value.
    checks.check (project.tempoBpm.has_value() && std::abs (*project.tempoBpm - 128.0) < 1.0e-9 &&
                      std::abs (wholeNotesAt (project, clip().timelineStartFrame) - wn0) < 1.0e-9,
                  "W1: undo restores the tempo and the clip");
    workspace.showClipPanel (false);
}
} // namespace tonekiln
