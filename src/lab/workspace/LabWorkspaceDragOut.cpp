// LAB sounds leaving the program as WAV files: drags that cross the window's edge turned into files, a clip
// rendered alone for the Drag Out folder, offers to the drag tile or the clipboard, and the selected clip's drag
// handle.
#include "lab/workspace/LabWorkspace.h"

#include "base/DragOutCopy.h"
#include "engine/CachedWavCheck.h"
#include "lab/engine/BounceWriter.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/engine/StemPlan.h"
#include "lab/model/LabRoot.h"
#include "visual/ExternalDragEnd.h"
#include "visual/FileClipboard.h"
#include "visual/FileClipboardPayload.h"
#include "visual/TrackColours.h"

namespace tonekiln::lab
{
namespace
{
/** A file in the folder with the same bytes as the new one, other than it; the empty File when none. */
juce::File identicalOlderCopy (const juce::File& folder, const juce::String& baseName, const juce::File& fresh)
{
    // Read once and compared first, so that the bytes are read only for files that could match.
    const auto size = fresh.getSize();
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, baseName + "*.wav", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        // The new file fits the name pattern itself, so it has to be ruled out, or it would be
        // found as its own older copy.
        if (file != fresh && file.getSize() == size && file.hasIdenticalContentTo (fresh))
            return file;
    }
    return {};
}

/** The clip alone on its track at frame 0, as it sounds: its processing and the master's effects, neutral levels. */
Project clipOnlyProject (const Project& project, const Track& owner, const Clip& clip)
{
    // Works on copies, so the caller's project stays as it is. Whatever isn't reset below, such as
    // the track's and the master's other settings, is carried over.
    auto copy = project;
    auto track = owner;
    track.clips = {clip};
    // A clip that starts at frame 96000 is moved to 0, so the file begins with the clip and not
    // with the silence before it.
    track.clips.front().timelineStartFrame = 0;
    track.gainDb = 0.0;
    track.pan = 0.0;
    // A muted owner, or one left out because another track is soloed, must not make the exported
    // clip silent.
    track.mute = track.solo = false;
    copy.tracks = {track};
    copy.masterGainDb = 0.0;
    // The range was set for the full timeline. Left in place, it could cut the clip, which now
    // starts at 0, at the wrong spot.
    copy.renderRange.reset();
    return copy;
}
} // namespace

// JUCE asks this when a drag leaves the program. canMoveFiles is false so that the other program
// copies the file and doesn't take it away. The drag is marked as running only once there is a
// file to hand over.
bool LabWorkspace::shouldDropFilesWhenDraggedExternally (const juce::DragAndDropTarget::SourceDetails& details,
                                                         juce::StringArray& files, bool& canMoveFiles)
{
    canMoveFiles = false;
    if (!filesForDropOutside (details, files))
        return false;
    outgoingDrag = OutgoingDrag::running;
    return true;
}

// Meant to be called repeatedly while a drag is out: the state goes from none to running, released
// and back to none. Finding a button still down sets it back to running, so the wait after the
// release starts afresh.
void LabWorkspace::endOutgoingDragAfterRelease()
{
    if (outgoingDrag == OutgoingDrag::none)
        return;
    // The framework has dealt with the release (and sent the drop) once its own modifiers show no button; a release
    // it never saw, over another program's window, shows in the pointer's state.
    const auto now = juce::Time::getMillisecondCounterHiRes();
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown())
    {
        outgoingDrag = OutgoingDrag::running;
        return;
    }
    if (outgoingDrag == OutgoingDrag::running)
    {
        outgoingDrag = OutgoingDrag::released;
        outgoingReleaseMs = now;
    }
    // The release is known, but the framework's own modifiers may still show the button. It gets
    // at most 500 ms to catch up: a release at 10000 ms is acted on as soon as they clear, or at
    // 10500 ms at the latest.
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown() && now < outgoingReleaseMs + 500.0)
        return;
    outgoingDrag = OutgoingDrag::none;
    // The drag ends at the release, whether the drop's target answers or not.
    if (auto* peer = getPeer())
        visual::endExternalDrag (peer->getNativeHandle());
}

// The prefix of the drag's description decides where the file comes from: a path, a listed sound,
// a track's stem or a clip. On false nothing has been added to files, and a description with
// another prefix is turned down without a message.
bool LabWorkspace::filesForDropOutside (const juce::DragAndDropTarget::SourceDetails& details, juce::StringArray& files)
{
    const auto description = details.description.toString();
    // The framework hands each entry to the drop target as it is when it reads as a URI.
    if (description.startsWith ("lab-file:"))
    {
        const auto path = description.fromFirstOccurrenceOf ("lab-file:", false, false);
        // juce::File expects an absolute path, so anything else is refused before a File is made
        // from it.
        if (!juce::File::isAbsolutePath (path))
            return false;
        files.add (fileUri (juce::File (path)));
        return true;
    }
    if (description.startsWith ("lab-artifact:"))
    {
        const auto id = description.fromFirstOccurrenceOf ("lab-artifact:", false, false);
        const auto* item = generation.findSource (id);
        if (item == nullptr)
        {
            setStatus ("That sound is no longer listed.", true);
            return false;
        }
        // The framework asks once a drag has been off every drop target for a while and finds no window under the
        // pointer, which on X11 is the drag image's own window: a listed sound still inside the program's window
        // is on its way to the timeline, not out.
        if (getTopLevelComponent()->getScreenBounds().contains (juce::Desktop::getMousePosition()))
            return false;
        // An engine sound's cached copy changed on disk is fetched again, never handed out.
        juce::String error;
        // The check runs only if the file exists. A missing file therefore leaves error empty and
        // the message starts with "Fetching", while a file that fails the check puts its reason in
        // front.
        const auto intact = item->file.existsAsFile() && verifyCachedWav (item->file, id, error);
        if (!intact)
        {
            // Copied before the host is asked to fetch the sound, since item points into the
            // source list and the label is still needed afterwards.
            const auto label = item->label;
            if (host.retrieveSound)
                host.retrieveSound (id);
            setStatus ((error.isNotEmpty() ? error + " " : juce::String()) + "Fetching " + label +
                           " from the engine... drag it again in a moment.",
                       true);
            return false;
        }
        // The other program gets a copy from the drag-out folder, never the Library's own file.
        const auto copy = copyForDragOut (labRootFolder(), item->file, item->label, error);
        if (copy == juce::File())
        {
            setStatus (error, true);
            return false;
        }
        files.add (fileUri (copy));
        setStatus ("Dropped as " + copy.getFileName() + " (a copy; the Library is unchanged).", false);
        return true;
    }
    if (description.startsWith ("lab-stem:"))
    {
        juce::String message;
        auto warning = false;
        // The message isn't always a failure, so the call also says whether to show it as a
        // warning. An empty File means that there is nothing to drop yet.
        const auto stem =
            stemForDragOut (description.fromFirstOccurrenceOf ("lab-stem:", false, false), message, warning);
        if (stem == juce::File())
        {
            setStatus (message, warning);
            return false;
        }
        files.add (fileUri (stem));
        setStatus ("Dropped the stem as " + stem.getFileName() +
                       ": the whole track as it sounds in the mix, from 0:00 (MASTER and other tracks excluded).",
                   false);
        return true;
    }
    if (description.startsWith ("lab-clip:"))
    {
        juce::String error;
        const auto file = dragOutClip (description.fromFirstOccurrenceOf ("lab-clip:", false, false), error);
        if (file == juce::File())
        {
            setStatus (error, true);
            return false;
        }
        files.add (fileUri (file));
        setStatus ("Dropped the clip as " + file.getFileName() + " (rendered as it sounds; the project is unchanged).",
                   false);
        return true;
    }
    return false;
}

// Renders the clip straight away and returns when the file is written. Failure gives an empty File
// with the reason in error. The project is only read: the bounce works on the copy from
// clipOnlyProject.
juce::File LabWorkspace::dragOutClip (const juce::String& clipId, juce::String& error)
{
    const Track* owner = nullptr;
    const auto* clip = project.findClip (clipId, &owner);
    if (clip == nullptr || owner == nullptr)
    {
        error = "That clip no longer exists.";
        return {};
    }
    const auto copy = clipOnlyProject (project, *owner, *clip);
    const auto baseName = dragOutFileName (owner->name + " clip");
    const auto folder = dragOutFolder (labRootFolder());
    if (folder == juce::File() || !folder.createDirectory())
    {
        error = "The Drag Out folder could not be created.";
        return {};
    }
    // An existing file is never chosen as the target: if "X.wav" and "X(2).wav" are there, the
    // loop stops at "X(3).wav".
    auto target = folder.getChildFile (baseName + ".wav");
    for (int n = 2; target.exists(); ++n)
        target = folder.getChildFile (baseName + "(" + juce::String (n) + ").wav");

    const auto snapshot = buildRenderMixSnapshot (copy, decodedMedia);
    const auto result = bounceProject (copy, *snapshot, target, nullptr);
    if (!result.ok)
    {
        error = result.message;
        return {};
    }
    // Whether a clip was exported before can be seen only from the finished bytes. If an older
    // file is identical, the new one goes, together with its provenance, so dragging an unchanged
    // clip repeatedly doesn't fill the folder.
    if (const auto older = identicalOlderCopy (folder, baseName, result.file); older != juce::File())
    {
        result.file.deleteFile();
        result.provenance.deleteFile();
        return older;
    }
    return result.file;
}

// The last step for clips and stems alike: the finished file goes either to the clipboard or onto
// the drag tile. A file that doesn't exist stops both.
void LabWorkspace::offerFileOutside (const juce::File& file, const juce::String& label, juce::Colour colour,
                                     bool toClipboard)
{
    if (!file.existsAsFile())
    {
        setStatus ("That sound's file is not ready yet.", true);
        return;
    }
    if (toClipboard)
    {
        if (putFileOnClipboard (file))
            setStatus ("Copied " + file.getFileName() +
                           " as a file: paste it into Explorer or any app that takes pasted files.",
                       false);
        else
            setStatus ("The file could not be put on the clipboard.", true);
        return;
    }
    // The tile is made on first use and then kept, so a later sound replaces the one it shows.
    if (dragTile == nullptr)
        dragTile = std::make_unique<LabDragTile>();
    dragTile->setSound (file, label, colour);
    // An earlier stem may have left its key here. It is cleared because the tile now holds a
    // finished file and no longer waits for a render.
    dragTile->getBody().waitingKey.clear();
    showDragTile();
    setStatus ("The drag tile stays on top: switch to Cubase or Explorer and drag the sound from the tile.", false);
}

void LabWorkspace::offerClipOutside (const juce::String& clipId, bool toClipboard)
{
    juce::String error;
    const auto file = dragOutClip (clipId, error);
    const Track* owner = nullptr;
    if (file == juce::File() || project.findClip (clipId, &owner) == nullptr || owner == nullptr)
    {
        setStatus (error, true);
        return;
    }
    offerFileOutside (file, owner->name + " clip", visual::colourForTrackToken (owner->colorToken), toClipboard);
}

// A stem already in the cache is copied and offered at once. Otherwise its render is started, and
// the clipboard or the tile is set to wait under the stem's cache key.
void LabWorkspace::offerStemOutside (const juce::String& trackId, bool toClipboard)
{
    const auto* track = project.findTrack (trackId);
    if (track == nullptr)
        return;
    // Label and colour are taken as values before the render starts, so nothing below needs the
    // track pointer again.
    const auto label = track->name + " stem";
    const auto colour = visual::colourForTrackToken (track->colorToken);
    const auto plan = prepareStemPlan (project, trackId, decodedMedia, stemCache());
    if (plan.cached)
    {
        juce::String error;
        const auto copy = copyForDragOut (labRootFolder(), plan.file, plan.stemName, error);
        if (copy == juce::File())
            setStatus (error, true);
        else
            offerFileOutside (copy, label, colour, toClipboard);
        return;
    }

    startStemRender (trackId, {});
    if (plan.file == juce::File() || !stems.isRendering (plan.cacheKey))
        return; // refused: startStemRender said why
    if (toClipboard)
    {
        // Nothing is on the clipboard yet; the key records which stem it is waiting for.
        stems.pendingClipboardStemKey = plan.cacheKey;
        return;
    }
    if (dragTile == nullptr)
        dragTile = std::make_unique<LabDragTile>();
    // The tile appears at once with its label and colour but an empty file. The waiting key set
    // next ties it to the render under way.
    dragTile->setSound ({}, label, colour);
    dragTile->getBody().waitingKey = plan.cacheKey;
    showDragTile();
}

void LabWorkspace::showDragTile()
{
    if (dragTile == nullptr)
        return;
    // Placed only when it was hidden, so a tile the user has moved stays put. With the workspace's
    // right edge at 1900 and a tile 200 wide, x is 1900 - 200 - 40 = 1660.
    if (!dragTile->isVisible())
    {
        const auto screen = getScreenBounds();
        dragTile->setTopLeftPosition (screen.getRight() - dragTile->getWidth() - 40, screen.getY() + 40);
    }
    dragTile->setVisible (true);
    // False keeps the keyboard focus where it is while the tile comes to the front.
    dragTile->toFront (false);
}

// The handle is 72 design units square. The smaller scale sets its side, so it stays square, and
// it is centred in the stretched cell. With scales of 2 across and 1 down, the cell is 144 by 72,
// the side is 72 and x is (144 - 72) / 2 + 148 = 184.
juce::Rectangle<int> LabWorkspace::clipHandleArea() const
{
    const auto sx = layoutScale.scaleX(), sy = layoutScale.scaleY();
    const auto m = std::min (72.0f * sx, 72.0f * sy);
    return juce::Rectangle<float> ((72.0f * sx - m) / 2.0f + 74.0f * sx,
                                   (72.0f * sy - m) / 2.0f + 897.0f * sy - (float) layoutScale.topOffset(), m, m)
        .toNearestInt();
}

// The handle works for the first selected clip, and only while the candidates shelf isn't shown.
// The cursor and the drag both ask here, so the hand doesn't appear where this test would stop a
// drag.
bool LabWorkspace::canDragClipOut() const
{
    const auto& selection = project.uiState.selectedClipIds;
    return !selection.isEmpty() && project.findClip (selection[0]) != nullptr && !viewState().candidatesShelfShown;
}

void LabWorkspace::mouseMove (const juce::MouseEvent& e)
{
    setMouseCursor (canDragClipOut() && clipHandleArea().contains (e.getPosition())
                        ? juce::MouseCursor::DraggingHandCursor
                        : juce::MouseCursor::NormalCursor);
}

// The place of the press is remembered, so a drag that starts elsewhere and passes over the handle
// doesn't pick up the clip.
void LabWorkspace::mouseDown (const juce::MouseEvent& e)
{
    clipHandlePressed = clipHandleArea().contains (e.getMouseDownPosition());
}

void LabWorkspace::mouseDrag (const juce::MouseEvent& e)
{
    // Under 8 pixels the movement still counts as a click. The test for an active drag matters
    // because this runs on every mouse move, and each would otherwise start another one.
    if (!clipHandlePressed || !canDragClipOut() || lowerPanelFolded || isDragAndDropActive() ||
        juce::roundToInt (e.getDistanceFromDragStart()) < 8)
        return;
    const auto handle = clipHandleArea();
    // The "lab-clip:" prefix is what filesForDropOutside looks for when the drag leaves the
    // window, so the two must match. No file is rendered yet: that happens only once the drag goes
    // outside.
    startDragging ("lab-clip:" + project.uiState.selectedClipIds[0], this,
                   juce::ScaledImage (createComponentSnapshot (handle, true, 1.0f)), true);
}
} // namespace tonekiln::lab
