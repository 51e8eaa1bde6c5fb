// The LAB's clip commands: copy, cut, remove, duplicate and paste, moves with the choice for a taken spot,
// trims and fades to the playhead, splits, crossfade removal and curves, the loop range and its switch,
// and play.
#include "lab/workspace/LabWorkspace.h"

#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/workspace/CrossfadeReport.h"
#include "lab/workspace/FadeBoxText.h"
#include "lab/workspace/TimeFormats.h"
#include "lab/workspace/menus/MoveChoiceMenu.h"
#include "lab/workspace/menus/TrimMenu.h"

namespace tonekiln::lab
{
namespace
{
// The dash is spelled as UTF-8 bytes through CharPointer_UTF8 because juce::String's plain char
// constructor is meant for ASCII. Both loop messages put it between two positions.
const juce::String rangeDash (juce::CharPointer_UTF8 (" \xe2\x80\x93 "));

// Both edges are excluded: a clip running from frame 100 to 200 accepts 101 to 199. A split, trim
// or fade at an accepted frame therefore has at least one frame of the clip on either side.
bool strictlyInside (const Clip& clip, juce::int64 frame)
{
    return clip.timelineStartFrame < frame && frame < clip.endFrame();
}
} // namespace

// Only the first selected id counts, however many clips are selected. The result is null both for
// an empty selection and for an id the project can't find, so callers need one null check for
// both.
const Clip* LabWorkspace::selectedClip() const
{
    const auto& selection = project.uiState.selectedClipIds;
    return selection.isEmpty() ? nullptr : project.findClip (selection[0]);
}

// Bars are used only when the stored ruler mode reads exactly "bars"; an absent mode or another
// text gives the other form. Messages built here thus follow the ruler the user is looking at.
juce::String LabWorkspace::positionText (juce::int64 frame) const
{
    return formatPosition (frame, &project, project.uiState.extras["rulerMode"].toString() == "bars");
}

// Callers count the crossfades before their edit and call this after the commit. Going from 2 to 3
// puts up the report; staying at 2 or dropping to 1 leaves the status line as it was.
void LabWorkspace::reportNewCrossfade (int crossfadesBefore)
{
    if (crossfadeCountOf (project) > crossfadesBefore)
        setStatus (crossfadeReportText (project), false);
}

// The empty selection is refused before clipClipboard is touched, so clips copied earlier can
// still be pasted after a failed copy.
void LabWorkspace::copySelectedClips()
{
    const auto& selection = project.uiState.selectedClipIds;
    if (selection.isEmpty())
    {
        setStatus ("Select clips to copy.", true);
        return;
    }
    clipClipboard = copyClips (project, selection);
    setStatus ("Copied " + juce::String ((int) clipClipboard.size()) + " clip(s). Ctrl+V pastes at the playhead.",
               false);
}

// Cut is a copy followed by a removal. The selection is tested here as well so that the refusal
// speaks of cutting, since copySelectedClips would speak of copying and removeClips would say
// nothing.
void LabWorkspace::cutSelectedClips()
{
    if (project.uiState.selectedClipIds.isEmpty())
    {
        setStatus ("Select clips to cut.", true);
        return;
    }
    // The copy has to come first: removeClips takes the clips out of the project and empties the
    // selection that the copy reads. Its "Cut" message then replaces the "Copied" one.
    copySelectedClips();
    removeClips ("Cut");
}

// The verb only opens the status message, such as "Cut" or "Removed". An empty selection returns
// in silence, so a caller that wants a warning gives it beforehand.
void LabWorkspace::removeClips (const juce::String& verb)
{
    // Taken by value, because the selection is emptied below while the ids are still needed for
    // the count in the message.
    const auto ids = project.uiState.selectedClipIds;
    if (ids.isEmpty())
        return;
    for (const auto& id : ids)
        project.removeClip (id);
    // Cleared before the commit, so the committed state doesn't keep the ids of removed clips as
    // its selection.
    project.setSelectedClips ({});
    commitEdit (true);
    setStatus (verb + " " + juce::String (ids.size()) +
                   " clip(s). Media stays in the project; Ctrl+Z brings them back.",
               false);
}

void LabWorkspace::duplicateSelectedClips()
{
    const auto selection = project.uiState.selectedClipIds;
    if (selection.isEmpty())
    {
        setStatus ("Select clips to duplicate.", true);
        return;
    }
    // Right after the selection: as far on as the selection reaches past its earliest start.
    const auto start = project.selectionStartFrame (selection);
    juce::String error;
    // The shift is the selection's whole span, gaps included, and the lane shift is 0. With clips
    // at 100 to 200 and 250 to 400 the span is 400 - 100 = 300, so the copies are asked for at 400
    // to 500 and 550 to 700.
    const auto pasted =
        project.duplicateClips (selection, 0, project.selectionEndFrame (selection) - start.value_or (0), error);
    if (pasted.isEmpty())
    {
        setStatus (error, true);
        return;
    }
    commitEdit (true);
    setStatus ("Duplicated " + juce::String (pasted.size()) + " clip(s) right after the selection.", false);
}

// Shared by any caller that has a lane and a frame; the clip menu passes the spot that was
// right-clicked. Negative lanes and frames are raised to 0, and the clipboard is kept, so the same
// clips can be pasted again.
void LabWorkspace::pasteClips (int lane, juce::int64 startFrame)
{
    if (clipClipboard.empty())
    {
        setStatus ("Nothing to paste: copy clips first (Ctrl+C).", true);
        return;
    }
    const auto at = std::max ((juce::int64) 0, startFrame);
    juce::String error;
    // The namespace must be written out: inside this method a plain pasteClips would find the
    // member of the same name and never reach the free function.
    const auto pasted = tonekiln::lab::pasteClips (project, clipClipboard, std::max (0, lane), at, &error);
    if (pasted.isEmpty())
    {
        // An empty result may come without a message, so a fallback text keeps the status line
        // from going blank.
        setStatus (error.isNotEmpty() ? error : "The copied clips' media is not in this project.", true);
        return;
    }
    // The pasted clips become the selection, so the next command acts on them and not on the clips
    // they were copied from.
    project.setSelectedClips (pasted);
    commitEdit (true);
    setStatus ("Pasted " + juce::String (pasted.size()) + " clip(s) at " +
                   formatTime (at, project.projectSampleRate, false) +
                   ". Partial overlaps crossfade; covered spots went to new tracks.",
               false);
}

// One drag on the timeline ends here either as a move or as a copy. A successful move commits
// without a message, while a duplicate reports its count; either kind shows the project's error
// when refused.
void LabWorkspace::moveOrDuplicateClips (const juce::StringArray& clipIds, juce::int64 frameDelta, int laneDelta,
                                         bool duplicate)
{
    juce::String error;
    if (!duplicate)
    {
        if (project.moveClips (clipIds, frameDelta, laneDelta, error))
            commitEdit (true);
        else
            setStatus (error, true);
        return;
    }

    // With no start frame there is nothing to copy from, so the gesture ends without a warning or
    // a commit.
    if (!project.selectionStartFrame (clipIds))
        return;
    // duplicateClips takes the lane shift before the frame shift, the reverse of moveClips above.
    // Both are integers, so swapped arguments would still compile.
    const auto pasted = project.duplicateClips (clipIds, laneDelta, frameDelta, error);
    if (pasted.isEmpty())
    {
        setStatus (error, true);
        return;
    }
    commitEdit (true);
    setStatus ("Duplicated " + juce::String (pasted.size()) + " clip(s). Taken spots went to new tracks.", false);
}

// The move is tried first and the menu appears only when the project refuses it. Nothing is
// committed while the menu is open; onDropOverlapChoice then starts again from the same clip,
// track and frame.
void LabWorkspace::moveClipWithChoice (const juce::String& clipId, const juce::String& trackId, juce::int64 startFrame)
{
    // Counted before the move, since reportNewCrossfade can only tell a new crossfade by comparing
    // with the number from before the edit.
    const auto before = crossfadeCountOf (project);
    juce::String error;
    if (project.moveClip (clipId, trackId, startFrame, error))
    {
        commitEdit (true);
        reportNewCrossfade (before);
        return;
    }

    auto menu = toPopupMenu (moveChoiceMenuItems (error));
    menu.setLookAndFeel (&getLookAndFeel());
    // showMenuAsync returns at once and the choice arrives later. The ids are therefore captured
    // by value, and the SafePointer turns null if the workspace is deleted while the menu is still
    // open.
    menu.showMenuAsync (
        juce::PopupMenu::Options().withMousePosition(),
        [safe = juce::Component::SafePointer<LabWorkspace> (this), clipId, trackId, startFrame] (int result)
        {
            if (safe != nullptr)
                safe->onDropOverlapChoice (result, clipId, trackId, startFrame);
        });
}

// A dismissed menu gives 0, which matches neither choice, so the project stays as it was and the
// clip keeps its old place.
void LabWorkspace::onDropOverlapChoice (int itemId, const juce::String& clipId, const juce::String& trackId,
                                        juce::int64 startFrame)
{
    juce::String error;
    if (itemId == moveChoiceReplaceUnder)
    {
        if (!project.replaceUnder (clipId, trackId, startFrame, error))
        {
            setStatus (error, true);
            return;
        }
        commitEdit (true);
        setStatus ("Replaced underneath: the clips below were trimmed or cut (originals untouched). Ctrl+Z undoes.",
                   false);
    }
    else if (itemId == moveChoiceNewTrack)
    {
        // The menu doesn't block, so the clip may have gone by the time a choice arrives. In that
        // case no track is made for it.
        if (project.findClip (clipId) == nullptr)
            return;
        juce::String newTrackId;
        if (!project.moveClipToNewTrack (clipId, startFrame, newTrackId, error))
        {
            setStatus (error, true);
            return;
        }
        // moveClipToNewTrack fills in the new track's id, and its index gives the lane to bring
        // into view.
        timeline.scrollToLane (project.trackIndex (newTrackId));
        commitEdit (true);
    }
}

// The frame goes to the project without the strictlyInside test used for playhead trims, so an
// edge can be dragged outwards as well as inwards. Reaching over a neighbour can form a crossfade,
// hence the count before the trim and the report after it.
void LabWorkspace::trimClip (const juce::String& clipId, bool fromStart, juce::int64 frame)
{
    const auto before = crossfadeCountOf (project);
    juce::String error;
    const auto trimmed =
        fromStart ? project.trimClipStart (clipId, frame, error) : project.trimClipEnd (clipId, frame, error);
    if (!trimmed)
    {
        setStatus (error, true);
        return;
    }
    commitEdit (true);
    reportNewCrossfade (before);
}

// Item 0 means the menu was dismissed. Past that check, trimMenuStart trims the start to the
// playhead and any other id trims the end to it.
void LabWorkspace::onTrimMenuResult (int itemId)
{
    const auto* clip = selectedClip();
    if (itemId == 0 || clip == nullptr)
        return;
    // The playhead can move during playback, so it is read once and the same frame is both tested
    // and used for the trim.
    const auto playhead = playheadFrame();
    if (!strictlyInside (*clip, playhead))
    {
        setStatus (trimPlayheadOutsideText, true);
        return;
    }
    const auto clipId = clip->clipId;
    juce::String error;
    commitOrWarn (itemId == trimMenuStart ? project.trimClipStart (clipId, playhead, error)
                                          : project.trimClipEnd (clipId, playhead, error),
                  error);
}

// Only one fade changes, but setClipFades takes both lengths, so the other is passed on as it
// stands. For a clip from 1000 to 5000, fading in to a playhead at 1500 gives 500 frames; fading
// out from 4200 gives 5000 - 4200 = 800.
void LabWorkspace::fadeToPlayhead (bool fadeIn)
{
    const auto* clip = selectedClip();
    if (clip == nullptr)
        return;
    const auto playhead = playheadFrame();
    // Strictly inside also means that the new fade is at least one frame long and shorter than the
    // clip.
    if (!strictlyInside (*clip, playhead))
    {
        setStatus (trimPlayheadOutsideText, true);
        return;
    }
    const auto fadeInFrames = fadeIn ? playhead - clip->timelineStartFrame : clip->fadeInFrames;
    const auto fadeOutFrames = fadeIn ? clip->fadeOutFrames : clip->endFrame() - playhead;
    juce::String error;
    commitOrWarn (project.setClipFades (clip->clipId, fadeInFrames, fadeOutFrames, error), error);
}

void LabWorkspace::applyFadeBoxes (const juce::String& fadeInText, const juce::String& fadeOutText)
{
    const auto* clip = selectedClip();
    if (clip == nullptr)
        return;
    const auto fadeInFrames = fadeBoxFrames (fadeInText, project.projectSampleRate);
    const auto fadeOutFrames = fadeBoxFrames (fadeOutText, project.projectSampleRate);
    // Choosing or typing the lengths the clip already has is no edit: the controls are refreshed
    // and nothing is committed, so no undo step appears.
    if (fadeInFrames == clip->fadeInFrames && fadeOutFrames == clip->fadeOutFrames)
    {
        updateControls();
        return;
    }
    juce::String error;
    // After a refusal the boxes still hold the rejected text, so the controls are refreshed from
    // the project.
    if (!commitOrWarn (project.setClipFades (clip->clipId, fadeInFrames, fadeOutFrames, error), error))
        updateControls();
}

// Works on the clip that was clicked, whether or not it is selected, and afterwards selects only
// the right-hand part. splitSelectedAtPlayhead instead keeps its selection and adds to it.
void LabWorkspace::splitClipAt (const juce::String& clipId, juce::int64 frame)
{
    const auto* clip = project.findClip (clipId);
    if (clip == nullptr)
        return;
    if (!strictlyInside (*clip, frame))
    {
        setStatus ("Alt-click inside a clip to split it there.", true);
        return;
    }
    juce::String rightPart, error;
    if (!project.splitClip (clipId, frame, rightPart, error))
    {
        setStatus (error, true);
        return;
    }
    project.setSelectedClips ({rightPart});
    commitEdit (true);
    setStatus ("Split at " + positionText (frame) + " (Alt-click; Ctrl+Z undoes it).", false);
}

// Splits every selected clip that lies under the playhead and passes over the rest. With three
// clips selected and one of them under the playhead, the result is one split and the message
// "Split 1 clip".
void LabWorkspace::splitSelectedAtPlayhead()
{
    // Read once before the loop, so that all the clips are split at the same frame even while
    // playback moves on.
    const auto playhead = playheadFrame();
    juce::StringArray rightParts;
    juce::String refusal;
    // The loop runs over its own copy of the ids, so it doesn't depend on what an edit inside it
    // does to the project's selection.
    for (const auto& id : juce::StringArray (project.uiState.selectedClipIds))
    {
        const auto* clip = project.findClip (id);
        if (clip == nullptr || !strictlyInside (*clip, playhead))
            continue;
        juce::String rightPart, error;
        if (project.splitClip (id, playhead, rightPart, error))
            rightParts.add (rightPart);
        else
            refusal = error;
    }

    // A refusal is shown only when no clip at all was split, and then the last one wins. If even
    // one split succeeds, the edit is committed and reported.
    if (rightParts.isEmpty())
    {
        setStatus (refusal.isNotEmpty() ? refusal : "Select a clip under the playhead to split it.", true);
        return;
    }
    // The ids selected before stay selected and the new right-hand parts join them. The single
    // commit below makes all the splits one undo step.
    auto selection = project.uiState.selectedClipIds;
    selection.addArray (rightParts);
    project.setSelectedClips (selection);
    commitEdit (true);
    setStatus ("Split " + juce::String (rightParts.size()) + (rightParts.size() == 1 ? " clip" : " clips") + " at " +
                   formatTime (playhead, project.projectSampleRate, false),
               false);
}

// Returns true only once the removal is committed. A clip that has gone, for instance while the
// menu was open, gives false without a message; a refusal by the project gives false with its
// error.
bool LabWorkspace::removeCrossfade (const juce::String& outgoingClipId, const juce::String& incomingClipId)
{
    if (project.findClip (outgoingClipId) == nullptr || project.findClip (incomingClipId) == nullptr)
        return false;
    juce::String error;
    if (!project.removeCrossfade (outgoingClipId, incomingClipId, error))
    {
        setStatus (error, true);
        return false;
    }
    commitEdit (true);
    setStatus ("Crossfade removed: the clips now meet at its centre. Ctrl+Z undoes.", false);
    return true;
}

// The project gets the curve's name unchanged; only the message swaps hyphens for spaces. The
// message is set after the commit, and a refused change returns first, so its warning stays
// visible.
bool LabWorkspace::setCrossfadeCurve (const juce::String& outgoingClipId, const juce::String& incomingClipId,
                                      const juce::String& curve)
{
    juce::String error;
    if (!commitOrWarn (project.setCrossfadeCurve (outgoingClipId, incomingClipId, curve, error), error))
        return false;
    setStatus ("Crossfade curve: " + curve.replace ("-", " ") + ". In v1 a clip's curve applies to all its fades.",
               false);
    return true;
}

void LabWorkspace::setLoopToSelection()
{
    const auto& selection = project.uiState.selectedClipIds;
    const auto start = project.selectionStartFrame (selection);
    if (!start)
    {
        setStatus ("Select clips first: P sets the loop range to the selection.", true);
        return;
    }
    // The range runs from the earliest start to the selection's end, so gaps between the selected
    // clips are part of the loop.
    setLoopRange ({*start, project.selectionEndFrame (selection)}, true, "Loop set to the selection:");
}

// With enable false only the range changes and the loop switch stays as it was, which is why the
// message asks the project for the switch's real state.
void LabWorkspace::setLoopRange (RenderRange range, bool enable, const juce::String& prefix)
{
    juce::String error;
    // The range is set before the switch, so a refused range can't turn the loop on.
    if (!project.setRenderRange (range, error))
    {
        setStatus (error, true);
        return;
    }
    if (enable)
        project.setLoopEnabled (true);
    commitEdit (true);
    setStatus (prefix + " " + positionText (range.startFrame) + rangeDash + positionText (range.endFrame) +
                   (project.loopEnabled() ? ": loop on. Render and Export render this range." : ": loop off."),
               false);
}

// Three cases in order: an existing range has its switch flipped, a selection without a range
// becomes the range with the loop on, and with neither there is only a hint. The flip goes through
// applyViewSettings, not through commitEdit.
void LabWorkspace::toggleLoop()
{
    if (project.renderRange.has_value())
    {
        project.setLoopEnabled (!project.loopEnabled());
        applyViewSettings();
        updateControls();
        const auto range = *project.renderRange;
        setStatus (
            project.loopEnabled()
                ? "Loop on: playback cycles " + positionText (range.startFrame) + rangeDash +
                      positionText (range.endFrame) + ". Render and Export render this range."
                : juce::String ("Loop off: playback runs to the end. Render and Export render the whole project."),
            false);
    }
    else if (!project.uiState.selectedClipIds.isEmpty())
        setLoopToSelection();
    else
        setStatus ("No loop range yet: drag on the ruler's top strip, or select clips and press P.", true);
}

// Pausing needs no checks, but starting does, and in this order: get an output, silence an
// audition, warn about missing media, start the clock.
void LabWorkspace::togglePlay()
{
    auto& clock = engine.getClock();
    if (clock.isPlaying())
        clock.pause();
    else
    {
        // Tested before anything else changes: if no output can be had, a running audition is left
        // alone and the clock doesn't start.
        if (juce::String problem; !engine.ensureOutput (problem))
        {
            setStatus (problem, true);
            updateControls();
            return;
        }
        // The host's callbacks are optional. When it can't say whether an audition is running, the
        // stop is sent anyway; it is skipped only when the host says that none is.
        if (host.stopAudition && (!host.isAuditioning || host.isAuditioning()))
            host.stopAudition();
        // This snapshot is built only to list the clips whose media is missing. They cause a
        // warning, not a refusal, and the clock starts either way.
        if (!buildDryMixSnapshot (project, decodedMedia)->missingClipIds.isEmpty())
            setStatus ("Playing without clips whose media is missing (they are not replaced by silence in a bounce)",
                       true);
        clock.play();
    }
    updateControls();
}
} // namespace tonekiln::lab
