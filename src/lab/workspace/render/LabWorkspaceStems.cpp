// Track stems for the user: the background stem render, its export to a chosen file, the drag of a track's
// circle out of the window, and the delivery of a finished stem to the waiting drag tile or the clipboard.
#include "lab/workspace/LabWorkspace.h"

#include "base/DragOutCopy.h"
#include "lab/engine/StemPlan.h"
#include "lab/model/LabRoot.h"
#include "lab/workspace/render/ExportPlace.h"
#include "visual/NamedIcons.h"
#include "visual/TrackColours.h"

namespace tonekiln::lab
{
// The cache depends only on the LAB root and not on the project folder, so a stem can be rendered
// and dragged out without creating a project folder first.
juce::File LabWorkspace::stemCache() const
{
    return stemCacheFolder (dragOutFolder (labRootFolder()));
}

// The target goes along with the job and comes back in its outcome: an empty File means the stem
// only has to be ready, any other that it is exported there. A track that no longer exists is
// passed over silently.
void LabWorkspace::startStemRender (const juce::String& trackId, const juce::File& target)
{
    const auto* track = project.findTrack (trackId);
    if (track == nullptr)
        return;
    const auto status = stems.startStemRender (project, trackId, decodedMedia, stemCache(), target,
                                               visual::colourForTrackToken (track->colorToken));
    if (status.text.isNotEmpty())
        setStatus (status.text, status.warning);
}

void LabWorkspace::exportStem (const juce::String& trackId)
{
    const auto* track = project.findTrack (trackId);
    if (track == nullptr)
        return;
    const auto name = visibleFileStem (dragOutFileName (project.title + " - " + track->name + " stem"), 255) + ".wav";
    fileChooser =
        std::make_unique<juce::FileChooser> ("Export stem", exportStartFolder().getChildFile (name), "*.wav", true);
    // The track's id is captured and not the pointer found above, which an edit could leave
    // dangling while the dialog is open. exportStemTo looks the track up again.
    fileChooser->launchAsync (
        juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
        [safe = juce::Component::SafePointer<LabWorkspace> (this), trackId] (const juce::FileChooser& chooser)
        {
            if (safe != nullptr && chooser.getResult() != juce::File())
                safe->exportStemTo (trackId, chooser.getResult());
        });
}

// Track and clips are checked here, after the dialog has closed, because both may have changed
// while it was open.
void LabWorkspace::exportStemTo (const juce::String& trackId, const juce::File& chosen)
{
    const auto* track = project.findTrack (trackId);
    if (track == nullptr)
        return;
    if (track->clips.empty())
    {
        setStatus ("That track has no clips: there is no stem to export.", true);
        return;
    }
    // The folder is tested before the stem is requested, so an unusable choice is reported at once
    // and not after a render.
    if (const auto problem = exportFolderProblem (chosen); problem.isNotEmpty())
    {
        setStatus (problem, true);
        return;
    }
    const auto status = stems.exportStem (project, trackId, decodedMedia, stemCache(), chosen,
                                          visual::colourForTrackToken (track->colorToken));
    if (status.text.isNotEmpty())
        setStatus (status.text, status.warning);
}

void LabWorkspace::dragStemOut (const juce::String& trackId, juce::Component* source)
{
    const auto* track = project.findTrack (trackId);
    if (track == nullptr || isDragAndDropActive())
        return;
    const auto colour = visual::colourForTrackToken (track->colorToken);
    StemStatus status;
    // The status can carry text whether or not the drag may start, so it is shown before canDrag
    // is tested.
    const auto canDrag = stems.prepareDragStemOut (project, trackId, decodedMedia, stemCache(), colour, status);
    if (status.text.isNotEmpty())
        setStatus (status.text, status.warning);
    if (!canDrag)
        return;

    // The disc is 40 wide with a margin of 2 on each side, which fills the 44 pixel image. The
    // inner block ends the Graphics object's life, and with it the drawing, before the image is
    // handed to the drag.
    juce::Image image (juce::Image::ARGB, 44, 44, true);
    {
        juce::Graphics g (image);
        const juce::Rectangle<float> disc (2.0f, 2.0f, 40.0f, 40.0f);
        g.setColour (colour);
        g.fillEllipse (disc);
        visual::drawWaveGlyph (g, disc, juce::Colour (0xff1b1c1c).withAlpha (0.85f));
    }
    // The description is the prefix followed by the track id, which lets a drop target recognise a
    // stem and tell which track it belongs to. The final true allows the drag to leave this window
    // for other JUCE windows.
    startDragging ("lab-stem:" + trackId, source, juce::ScaledImage (image, 1.0), true);
}

// An unknown track doesn't return early: it gets the colour of an empty token, and stems decides
// what to answer. warning is only ever set to true here, so the caller has to start it at false.
juce::File LabWorkspace::stemForDragOut (const juce::String& trackId, juce::String& message, bool& warning)
{
    const auto* track = project.findTrack (trackId);
    const auto colour = visual::colourForTrackToken (track != nullptr ? track->colorToken : juce::String());
    // The callback makes the outgoing copy from the LAB root, so what leaves the window is a named
    // copy and not the cache's own file.
    const auto stem = stems.stemForDragOut (project, trackId, decodedMedia, stemCache(), colour,
                                            [] (const juce::File& wav, const juce::String& name, juce::String& e)
                                            { return copyForDragOut (labRootFolder(), wav, name, e); });
    message = stem.message;
    if (stem.failed)
        warning = true;
    return stem.file;
}

void LabWorkspace::onStemJobFinished (const StemJobOutcome& outcome)
{
    // Comes before the early returns so that cancelled and failed jobs are closed as well.
    stems.jobFinished (outcome);
    if (outcome.cancel != nullptr && outcome.cancel->load())
        return; // the cancel already said so
    if (!outcome.result.ok)
    {
        if (outcome.result.message.isNotEmpty())
            setStatus (outcome.result.message, true);
        return;
    }
    // True means the stem was handed to the clipboard or its copy failed with a message, and the
    // texts below must not replace what was said.
    if (onStemRendered (outcome.cacheKey, outcome.result.file, outcome.trackName, outcome.colour))
        return;
    if (outcome.target != juce::File())
        setStatus ("Exported the " + outcome.trackName + " stem to " + outcome.target.getFileName() + ".", false);
    else
        setStatus ("The " + outcome.trackName +
                       " stem is ready: drag its track circle (EDIT or MIX) out to a DAW or a folder.",
                   false);
}

// The answer tells the caller whether to stay quiet. A delivery to the tile alone returns false,
// so the usual ready or exported text still appears; a failed copy returns true to keep its error
// visible.
bool LabWorkspace::onStemRendered (const juce::String& cacheKey, const juce::File& stemFile,
                                   const juce::String& trackName, juce::Colour colour)
{
    const auto tileWaits =
        dragTile != nullptr && dragTile->getBody().rendering && dragTile->getBody().waitingKey == cacheKey;
    // The test for an empty key keeps a clipboard that waits for nothing from matching an outcome
    // whose key is empty.
    const auto clipboardWaits = stems.pendingClipboardStemKey.isNotEmpty() && stems.pendingClipboardStemKey == cacheKey;
    if (!tileWaits && !clipboardWaits)
        return false;

    // The file name carries the project title while the tile shows only the short label: track
    // Bass in project Dub gives Dub - Bass stem for the file and Bass stem for the tile.
    const auto label = trackName + " stem";
    const auto name = project.title.isNotEmpty() ? project.title + " - " + label : label;
    juce::String error;
    const auto copy = copyForDragOut (labRootFolder(), stemFile, name, error);
    if (copy == juce::File())
    {
        setStatus (error, true);
        return true;
    }
    // Tile and clipboard may wait for the same key, and the single copy made above then serves
    // both.
    if (tileWaits)
    {
        dragTile->setSound (copy, label, colour);
        dragTile->getBody().waitingKey.clear();
    }
    if (!clipboardWaits)
        return false;
    // Clearing the key first keeps a later finish of the same stem from being offered again.
    stems.pendingClipboardStemKey.clear();
    offerFileOutside (copy, label, colour, true);
    return true;
}
} // namespace tonekiln::lab
