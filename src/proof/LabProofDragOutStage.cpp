// The LAB proof script's drag-out and start-screen checks: which files the LAB and the Workbench hand out
// for a drag that leaves the window, and the rule that fills the start screen's recent places A to D.
#include "base/DragOutCopy.h"
#include "base/Sha256OfFile.h"
#include "base/WavFileReader.h"
#include "lab/model/LabRoot.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProof.h"
#include "proof/LabProofScript.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"

#include <optional>

namespace tonekiln
{
namespace
{
/** What an external drop would hand out, the listed URIs read back as files. */
struct ExternalDrop
{
    bool dropped = false;
    juce::Array<juce::File> files;
    // Starts as true, the opposite of what the checks expect, so they pass only when the code
    // asked has set it to false.
    bool canMove = true;
};

ExternalDrop readDrop (bool dropped, const juce::StringArray& uris, bool canMove)
{
    ExternalDrop drop{dropped, {}, canMove};
    for (const auto& uri : uris)
        drop.files.add (juce::URL (uri).getLocalFile());
    return drop;
}

// Puts to the workspace the question JUCE asks when a drag leaves the window, without a real drag.
// The prefix of the description, "lab-artifact:" or "lab-clip:", tells which kind of thing is
// being dragged.
ExternalDrop labDrop (lab::LabWorkspace& workspace, const juce::String& description)
{
    juce::StringArray uris;
    auto canMove = true;
    const auto dropped = workspace.shouldDropFilesWhenDraggedExternally ({description, &workspace, {}}, uris, canMove);
    return readDrop (dropped, uris, canMove);
}

// The same question for the Workbench, put through the host; its sounds are described with
// "tk-artifact:".
ExternalDrop workbenchDrop (ProofHost& host, const juce::String& description)
{
    juce::StringArray uris;
    auto canMove = true;
    const auto dropped = host.dropsFilesExternally (description, uris, canMove);
    return readDrop (dropped, uris, canMove);
}

// The empty file is refused, so a repeat check cannot pass on the strength of a first drop that
// gave no file.
bool isSingleFile (const ExternalDrop& drop, const juce::File& file)
{
    return drop.files.size() == 1 && file != juce::File() && drop.files.getFirst() == file;
}

/** Keeps the pointer outside the Workbench's window while it lives, where it is whenever the framework asks a
    drag that left the window for its files; then puts it back. */
class PointerOutsideWindow
{
public:
    explicit PointerOutsideWindow (juce::Component& workbench)
    {
        const auto window = workbench.getTopLevelComponent()->getScreenBounds();
        const auto area = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
        // Right and bottom edges lie just outside a rectangle, hence the steps of -1: a 1920 by
        // 1080 area at the origin has its top right corner at x 1920, and the last point inside is
        // 1919. The first corner the window does not cover is used; when it covers all four, the
        // pointer stays where it is.
        for (const auto corner : {area.getTopLeft(), area.getTopRight().translated (-1, 0),
                                  area.getBottomLeft().translated (0, -1), area.getBottomRight().translated (-1, -1)})
            if (!window.contains (corner))
            {
                juce::Desktop::setMousePosition (corner);
                return;
            }
    }

    ~PointerOutsideWindow() { juce::Desktop::setMousePosition (home); }

private:
    // Initialised before the constructor body runs, so it holds the position from before the
    // pointer was moved.
    const juce::Point<int> home = juce::Desktop::getMousePosition();

    JUCE_DECLARE_NON_COPYABLE (PointerOutsideWindow)
};

// Sorts by whether the file is on disk, so an item with no file set counts as not local. The
// result is a copy and outlives later changes to the workspace's sources.
std::optional<lab::SourceItem> firstLibraryItem (const std::vector<lab::SourceItem>& items, bool local)
{
    for (const auto& item : items)
        if (item.file.existsAsFile() == local)
            return item;
    return std::nullopt;
}

void checkLabDragOut (ProofHost& host, ProofChecks& checks, const std::optional<lab::SourceItem>& local,
                      const std::optional<lab::SourceItem>& remote)
{
    auto& workspace = *host.labWorkspace();
    auto& state = host.runners().lab;
    const auto dragOut = dragOutFolder (lab::labRootFolder());
    // Has to live through every labDrop call below; the early return for a missing clip also puts
    // the pointer back.
    const PointerOutsideWindow outside (host.workbench());

    // These texts repeat the planned list in runDragOutStage word for word, so change both
    // together. Each is held in a variable because it is used both when the check runs and when it
    // is skipped.
    const juce::String localCopy ("DRAG-OUT: a LAB Library bubble drops as a readable-named copy in Drag Out; the "
                                  "source is unchanged and never moved"),
        localAgain ("DRAG-OUT: dragging the same sound again reuses the identical copy"),
        remoteFetched ("DRAG-OUT: a sound not on this computer yet is fetched and announced, never dropped as nothing"),
        clipCopy ("DRAG-OUT: the shelf's clip circle drops a WAV of exactly the clip (frames as on the timeline); the "
                  "project is unchanged"),
        clipAgain ("DRAG-OUT: the same clip dragged again reuses its file");

    if (local.has_value())
    {
        // Hashed before the drag and again after it, which shows that making the copy left the
        // source file as it was.
        const auto sha = sha256OfFile (local->file);
        const auto first = labDrop (workspace, "lab-artifact:" + local->id);
        // Stays an empty file unless exactly one file was handed out, so the folder and name tests
        // below, and the repeat check, fail on anything else.
        const auto copy = first.files.size() == 1 ? first.files.getFirst() : juce::File();
        checks.check (first.dropped && first.files.size() == 1 && !first.canMove && copy.isAChildOf (dragOut) &&
                          copy.getFileName() == dragOutFileName (local->label) + ".wav" &&
                          copy.hasIdenticalContentTo (local->file) && sha256OfFile (local->file) == sha,
                      localCopy);
        checks.check (isSingleFile (labDrop (workspace, "lab-artifact:" + local->id), copy), localAgain);
    }
    else
        for (const auto& text : {localCopy, localAgain})
            checks.skip (text, "the Library has no local sound");

    if (remote.has_value())
    {
        // The recorder takes the place of the real fetch, and the list of ids is emptied first, so
        // an id found in it afterwards can only come from this drag.
        workspace.host.retrieveSound = recordRetrievedId (state);
        state.retrievedIds.clear();
        const auto drop = labDrop (workspace, "lab-artifact:" + remote->id);
        // Nothing may be dropped here, but the user must not be left without an answer: the
        // sound's id has to be requested and the status line has to say so.
        checks.check (!drop.dropped && drop.files.isEmpty() && state.retrievedIds.contains (remote->id) &&
                          workspace.getStatusText().startsWith ("Fetching"),
                      remoteFetched);
    }
    else
        checks.skip (remoteFetched, "the Library has no sound that is not downloaded");

    const auto& project = workspace.getProject();
    // A copy, because the project is read again after the drags. Only the first clip of each track
    // is looked at, and one with pitch/time settings is passed over.
    std::optional<lab::Clip> clip;
    for (const auto& track : project.tracks)
        if (!track.clips.empty() && !lab::pitchTimeSettingsOf (track.clips.front()).has_value())
        {
            clip = track.clips.front();
            break;
        }
    if (!clip.has_value())
    {
        for (const auto& text : {clipCopy, clipAgain})
            checks.skip (text, "no track's first clip is free of pitch/time");
        return;
    }

    // The project as text before the drag; an equal text afterwards shows that writing the clip's
    // WAV did not edit the project.
    const auto before = projectText (project);
    const auto first = labDrop (workspace, "lab-clip:" + clip->clipId);
    const auto file = first.files.isEmpty() ? juce::File() : first.files.getFirst();
    const auto reader = openWavFile (file);
    // The length must match to the frame: a clip of 44100 timeline frames needs a file of exactly
    // 44100 samples per channel.
    checks.check (first.dropped && file.isAChildOf (dragOut) && reader != nullptr &&
                      reader->lengthInSamples == clip->timelineDurationFrames && projectText (project) == before,
                  clipCopy);
    checks.check (isSingleFile (labDrop (workspace, "lab-clip:" + clip->clipId), file), clipAgain);
}

LibrarySound proofSound (const juce::String& id, const juce::String& name, const juce::String& createdAt)
{
    LibrarySound sound;
    sound.artifactId = id;
    sound.name = name;
    sound.createdAt = createdAt;
    return sound;
}

// Works on the live session rather than a copy, so every change made here has to be undone by the
// restore at the end.
void checkRecentPlaces (ProofHost& host, ProofChecks& checks)
{
    auto& session = host.editableSession();
    const auto kept = session;
    session.results.clear();
    session.jobActive = false;
    session.library.clear();

    // The days come out as 1, 5, 3, 1, 5, 3 for sounds 0 to 5, so library order and date order
    // differ. The newest are 1 and 4, then 2 and 5; sounds of the same day keep their library
    // order, which gives the expected list below.
    for (int i = 0; i < 6; ++i)
        session.library.push_back (proofSound ("recent-" + juce::String (i), "Recent " + juce::String (i),
                                               "2026-11-0" + juce::String ((4 * i) % 6 + 1) + "T10:00:00Z"));
    checks.check (host.recentPlaceIds() == juce::StringArray ("recent-1", "recent-4", "recent-2", "recent-5") &&
                      session.selectedId == kept.selectedId,
                  "STARTUP: with no results, A-D show the four newest Library sounds, newest first, without "
                  "selecting anything");

    // Dated the 1st, older than most of the Library sounds, so it can win only by being a result
    // and not by its date. It also stands alone: the Library does not fill the other three places.
    session.results.push_back (proofSound ("fresh-result", "Fresh Result", "2026-11-01T10:00:00Z"));
    checks.check (host.recentPlaceIds() == juce::StringArray ("fresh-result"),
                  "STARTUP: new results replace the Library sounds in A-D");

    // The six Library sounds are still there, so the empty list comes from the active job and not
    // from a lack of sounds.
    session.results.clear();
    session.jobActive = true;
    checks.check (host.recentPlaceIds().isEmpty(), "STARTUP: while generating, A-D show the pending circles");
    session.jobActive = false;

    // Keeps recent-0 and recent-1, so two places are filled and two are left out rather than
    // padded.
    session.library.resize (2);
    checks.check (host.recentPlaceIds().size() == 2,
                  "STARTUP: with fewer than four Library sounds, only those fill A-D");

    // The session goes back first, since the tiles are then rebuilt from it.
    session = kept;
    host.refreshSoundTiles();
}

void checkBubbleDragOut (ProofHost& host, ProofChecks& checks, const std::optional<lab::SourceItem>& local)
{
    // Under the local sound's own id: a drag hands out only a file whose hash is the id it claims.
    const auto id = local.has_value() ? local->id : juce::String ("dragout-proof-candidate");
    auto candidate = proofSound (id, "Proof Candidate", {});
    if (local.has_value())
    {
        // The candidate shares the local sound's file, so the drop has real audio to copy. Without
        // a local sound it keeps an invented id and no file.
        candidate.file = local->file;
        candidate.audioReady = true;
    }
    // A reference into the live session: the candidate is added to the real results and must be
    // taken out again at the end.
    auto& results = host.editableSession().results;
    results.push_back (candidate);

    // The status line is kept and restored around the drag, so a message set by the drop does not
    // stay on screen.
    host.keepStatusLine();
    const auto drop = workbenchDrop (host, "tk-artifact:" + id);
    host.restoreStatusLine();
    checks.check (drop.dropped && drop.files.size() == 1 &&
                      drop.files.getFirst().isAChildOf (dragOutFolder (lab::labRootFolder())) &&
                      drop.files.getFirst().getFileNameWithoutExtension().isNotEmpty() && !drop.canMove,
                  "DRAG-OUT: a PLAY / KILN / LIBRARY bubble drops its WAV as a readable copy");

    // Matches by id and not by position, so it does not depend on the candidate still being the
    // last result.
    std::erase_if (results, [&id] (const LibrarySound& sound) { return sound.artifactId == id; });
}
} // namespace

void runDragOutStage (ProofHost& host, ProofChecks& checks)
{
    const PlannedChecks planned (
        checks,
        {"DRAG-OUT: the proof Library has a local and a not-yet-downloaded sound",
         "DRAG-OUT: a LAB Library bubble drops as a readable-named copy in Drag Out; the source is unchanged and "
         "never moved",
         "DRAG-OUT: dragging the same sound again reuses the identical copy",
         "DRAG-OUT: a sound not on this computer yet is fetched and announced, never dropped as nothing",
         "DRAG-OUT: the shelf's clip circle drops a WAV of exactly the clip (frames as on the timeline); the project "
         "is unchanged",
         "DRAG-OUT: the same clip dragged again reuses its file",
         "STARTUP: with no results, A-D show the four newest Library sounds, newest first, without selecting "
         "anything",
         "STARTUP: new results replace the Library sounds in A-D",
         "STARTUP: while generating, A-D show the pending circles",
         "STARTUP: with fewer than four Library sounds, only those fill A-D",
         "DRAG-OUT: a PLAY / KILN / LIBRARY bubble drops its WAV as a readable copy"});
    auto& workspace = *host.labWorkspace();
    // A copy of the list to extend; it goes back through setSources together with the unchanged
    // candidate sources.
    auto library = workspace.getLibrarySources();
    // Has no file, which is what makes it count as not downloaded. It guarantees such a sound even
    // when the whole Library is on disk.
    lab::SourceItem remote;
    remote.kind = lab::SourceItem::librarySound;
    remote.id = "dragout-proof-remote";
    remote.label = "Remote Proof Sound";
    library.push_back (remote);
    workspace.setSources (std::move (library), workspace.getCandidateSources());

    // Searched only after the sources are set. Since the made-up item is last, a real sound that
    // is not downloaded is found before it.
    const auto local = firstLibraryItem (workspace.getLibrarySources(), true);
    const auto notLocal = firstLibraryItem (workspace.getLibrarySources(), false);
    checks.check (local.has_value() && notLocal.has_value(),
                  "DRAG-OUT: the proof Library has a local and a not-yet-downloaded sound");

    checkLabDragOut (host, checks, local, notLocal);
    checkRecentPlaces (host, checks);
    checkBubbleDragOut (host, checks, local);
}
} // namespace tonekiln
