// The LAB proof's second stage: the callback timing of the silent five-lane playback, nine lanes in
// the mix, missing media, bounce in place, the rename dialog, the drop ghost and Library sounds that
// are fetched before they are added.
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProof.h"
#include "proof/LabProofScript.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"
#include "proof/ProofSnapshot.h"
#include "proof/RenderProjectToFile.h"

namespace tonekiln
{
namespace
{
// The caller reads stats and the callback difference before it stops the clock. Only the output
// description is read from the engine here, after the stop.
juce::var playbackReport (lab::LabWorkspace& workspace, const lab::CallbackStats& stats, juce::int64 callbacks)
{
    auto live = newProofObject();
    setProofKey (live, "status", workspace.getEngine().describeOutput());
    setProofKey (live, "callbacksDuringRun", callbacks);
    setProofKey (live, "blockSize", stats.blockSize);
    setProofKey (live, "deviceRate", stats.deviceRate);
    setProofKey (live, "callbackMsP50", stats.p50Ms);
    setProofKey (live, "callbackMsP95", stats.p95Ms);
    setProofKey (live, "callbackMsP99", stats.p99Ms);
    setProofKey (live, "callbackMsP999", stats.p999Ms);
    setProofKey (live, "callbackMsMax", stats.maxMs);
    setProofKey (live, "note",
                 "Callback wall time measured inside the LAB output callback during 3 s of five-lane playback "
                 "(monitor muted).");
    return live;
}

// Counts on the five-lane project still being open: four more sounds, each expected on a track of
// its own, bring it to nine tracks with one clip each. Any other starting project fails the count.
void checkNineLanes (ProofHost& host, LabProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();
    const auto inputs = host.runners().lab.labFolder.getChildFile ("inputs");
    juce::String error;
    // Even turns add the hit and odd turns the air layer, at frames 44100, 88200, 132300 and
    // 176400, which is one to four seconds in at 44.1 kHz.
    for (int i = 0; i < 4; ++i)
        workspace.addFileAsClip (inputs.getChildFile (i % 2 == 0 ? "metallic_hit.wav" : "air_layer.wav"),
                                 i % 2 == 0 ? "Metallic Hit" : "Air Layer", 44100 * (juce::int64) (i + 1), error, {});
    const auto& project = workspace.getProject();
    // The mix is built from the project and its decoded media alone; no timeline state goes into
    // it.
    const auto mix = lab::buildRenderMixSnapshot (project, workspace.getDecodedMedia());
    checks.check (project.tracks.size() == 9 && mix->clips.size() == 9,
                  "nine lanes all stay in the mix while scrolled");

    host.layOutAt (1920, 1080);
    // Laid out first, so the scroll works on the final view height. With nine tracks the target is
    // lane index 8.
    workspace.getTimeline().scrollToLane ((int) project.tracks.size() - 1);
    proofSnapshot (host, "lab-nine-tracks-scrolled", true, true);
}

// Moves one asset of the project in state.projectFolder away, reopens that project and checks both
// the mix and the bounce, then puts the file back. A different project is opened first, so the
// asset is not moved from under the open one. With no WAV in "assets" nothing is moved and the
// check has no missing clip of its own making to find.
void checkMissingMedia (ProofHost& host, LabProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();
    const auto& state = host.runners().lab;
    workspace.newProject ("Other");
    const auto assets =
        state.projectFolder.getChildFile ("assets").findChildFiles (juce::File::findFiles, false, "*.wav");
    const auto moved = state.labFolder.getChildFile ("removed-asset.moved");
    if (!assets.isEmpty())
        assets[0].moveFileTo (moved);

    checks.check (workspace.openProjectAndVerifyMedia (state.projectFolder), "project with missing media still opens");
    const auto mix = lab::buildRenderMixSnapshot (workspace.getProject(), workspace.getDecodedMedia());
    const auto mustNotExist = state.labFolder.getChildFile ("must-not-exist.wav");
    // Three things must hold together: the mix names a missing clip, the render reports failure,
    // and no output file is left on disk. A silent or partial WAV would fail the last one.
    const auto refused = renderProjectToFile (workspace, mustNotExist);
    checks.check (!mix->missingClipIds.isEmpty() && !refused.ok && !mustNotExist.exists(),
                  "missing media is flagged and bounce refuses instead of rendering silence");
    proofSnapshot (host, "lab-missing-media", true, false);
    // Put back only after the snapshot, which has to show the missing state, and under the same
    // condition as the move, because assets[0] exists only when the listing found something.
    if (!assets.isEmpty())
        moved.moveFileTo (assets[0]);
}

/** The bounce in place; returns the render. */
lab::BounceResult checkBounceInPlace (ProofHost& host, LabProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();
    const auto inputs = host.runners().lab.labFolder.getChildFile ("inputs");
    // A fresh project makes the later count exact: two sounds plus the added render give three
    // tracks.
    workspace.newProject ("Bounce In Place");
    juce::String error;
    workspace.addFileAsClip (inputs.getChildFile ("metallic_hit.wav"), "Metallic Hit", 0, error, {});
    workspace.addFileAsClip (inputs.getChildFile ("sub_impact.wav"), "Sub Impact", 22050, error, {});
    // Taken before the render is added. The comparison at the end uses it to show that the new
    // clip did not lengthen the project.
    const auto end = workspace.getProject().endFrame();
    const auto render = renderProofToCard (host, "bip.wav");

    host.layOutAt (1920, 1080);
    workspace.getTimeline().zoomToFit();
    proofSnapshot (host, "lab-render-card", false, false);

    auto added = false;
    // A failed render still names the file it was meant to write, so success is tested before that
    // file is added. The empty label leaves the track name to the workspace, and the check below
    // expects it to start with "Bounce r".
    if (render.ok)
        added = workspace.addFileAsClip (render.file, {}, 0, error, {});
    checks.check (render.ok && added, "render added back as a track");

    const auto& project = workspace.getProject();
    // The size test comes first, so back() is not called on an empty list, and clips.front() below
    // is reached only when a clip exists.
    auto inPlace = project.tracks.size() == 3 && project.tracks.back().name.startsWith ("Bounce r") &&
                   !project.tracks.back().clips.empty();
    if (inPlace)
    {
        const auto& clip = project.tracks.back().clips.front();
        const auto* asset = project.findAsset (clip.assetSha256);
        // The clip must start at 0 and last exactly render.frames, the asset must be a copy inside
        // the project folder marked "render", and the project must end where it did before. The
        // null test stands ahead of the uses of asset.
        inPlace = clip.timelineStartFrame == 0 && clip.timelineDurationFrames == render.frames && asset != nullptr &&
                  workspace.getProjectFolder().getChildFile (asset->path).existsAsFile() && asset->kind == "render" &&
                  project.endFrame() == end;
    }
    checks.check (inPlace, "bounce in place: new track at 0:00, same length, render provenance");

    host.layOutAt (1920, 1080);
    workspace.getTimeline().zoomToFit();
    proofSnapshot (host, "lab-bounce-in-place", false, false);
    // The project stays open with its three tracks, and the drop ghost and Library checks build on
    // it.
    return render;
}

// Draws the dialog straight into a PNG without running it modally, so the stage does not wait for
// an answer.
void snapshotRenameDialog (ProofHost& host)
{
    juce::AlertWindow dialog ("Rename track", {}, juce::MessageBoxIconType::NoIcon);
    dialog.setLookAndFeel (&host.lookAndFeel());
    dialog.addTextEditor ("name", "Bounce r2");
    dialog.addButton ("Rename", 1);
    dialog.addButton ("Cancel", 0);
    // Set after the editor and the buttons, since adding those makes the AlertWindow lay itself
    // out again.
    dialog.setSize (420, 190);
    writeComponentPng (dialog, host.runners().lab.labFolder.getChildFile ("lab-rename-dialog.png"));
    // The look-and-feel belongs to the host, so the dialog lets go of it before it is destroyed.
    dialog.setLookAndFeel (nullptr);
}

// Hovers the render file over a taken and then a free spot of the first lane, and drops it on the
// free one. The points come from the timeline's current view, so the layout and zoom left by
// checkBounceInPlace must still stand, and end must be the project's end before the drop.
void checkDropGhost (ProofHost& host, LabProofChecks& checks, const lab::BounceResult& render, juce::int64 end)
{
    auto& workspace = *host.labWorkspace();
    auto& timeline = workspace.getTimeline();
    const auto& view = timeline.view;
    const auto y = juce::roundToInt (view.laneTop (0) + 0.5f * view.laneHeight());
    // 4410 frames past the project's end, a tenth of a second at 44.1 kHz, where no lane holds a
    // clip. The occupied point is at frame 4410, over the sound that starts the first lane at 0.
    const juce::Point<int> freeSpot (juce::roundToInt (view.sampleToX (end + 4410)), y);
    const juce::Point<int> occupied (juce::roundToInt (view.sampleToX (4410)), y);
    const juce::var description ("lab-file:" + render.file.getFullPathName());

    timeline.itemDragMove ({description, &host.workbench(), occupied});
    // Lane -1 is the ghost's value for a new track.
    checks.check (timeline.currentDropGhost().active && timeline.currentDropGhost().lane == -1,
                  "ghost over an occupied spot shows NEW TRACK");

    timeline.itemDragMove ({description, &host.workbench(), freeSpot});
    const auto& ghost = timeline.currentDropGhost();
    // Kept for checkLabProofInsertedSources, which accepts clips on the first track only at frame
    // 0 or at this start frame.
    auto& recorded = host.runners().lab.dropGhost;
    recorded.lane = ghost.lane;
    recorded.startFrame = ghost.startFrame;
    recorded.snapLabel = ghost.snapLabel;
    checks.check (ghost.active && ghost.lane == 0 && ghost.lengthFrames == render.frames,
                  "ghost over a free spot shows that lane and the sound's real length");
    writeComponentPng (host.workbench(), host.runners().lab.labFolder.getChildFile ("lab-drop-ghost-1920x1080.png"));
    // Dropped at the same point as the last hover, so the recorded ghost is the one the landing is
    // measured against.
    timeline.itemDropped ({description, &host.workbench(), freeSpot});
}

// Adds one Library sound that has a local file and one that has none. The first must go in without
// a retrieval and the second must ask for one. These two tracks raise the project from three to
// five, the number the next stage expects.
void checkLibrarySounds (ProofHost& host, LabProofChecks& checks)
{
    auto& workspace = *host.labWorkspace();
    auto& state = host.runners().lab;
    const auto inputs = state.labFolder.getChildFile ("inputs");
    // Installed before the additions, so that the request made for the texture is recorded.
    workspace.host.retrieveSound = recordRetrievedId (state);

    const auto air = makeProofSourceItem (inputs, lab::SourceItem::librarySound, "air_layer.wav", "Air From Library",
                                          {}, 6.05, true);
    auto texture = makeProofSourceItem (inputs, lab::SourceItem::librarySound, "texture_bed.wav",
                                        "Texture From Library", {}, 7.3, false);
    workspace.setSources ({air, texture}, {});
    workspace.addSource (air, {}, 0);
    workspace.addSource (texture, {}, 0);
    checks.check (state.retrievedIds.contains (texture.id) && !state.retrievedIds.contains (air.id),
                  "a Library sound not yet downloaded is retrieved first (without selecting it in KILN)");

    // Plays the part of the finished download: the same item, with the same id, is handed over
    // again, now with its file. The next stage checks that the track has appeared.
    texture.file = inputs.getChildFile ("texture_bed.wav");
    workspace.setSources ({air, texture}, {});
    state.dropGhost.artifactId = air.id;
}
} // namespace

// The returned function keeps a reference to state, so state must outlive every hook it is
// assigned to.
std::function<void (const juce::String& artifactId)> recordRetrievedId (LabProofState& state)
{
    return [&state] (const juce::String& artifactId) { state.retrievedIds.add (artifactId); };
}

// Plays about 1.5 seconds, muted, at each requested buffer size and returns one record per size.
// It blocks the calling thread throughout, and leaves the last requested size and the zero monitor
// volume in force.
juce::Array<juce::var> measureCallbackLatency (ProofHost& host)
{
    auto& devices = host.audioDevices();
    auto& engine = host.labWorkspace()->getEngine();
    juce::Array<juce::var> records;
    for (const auto requested : {64, 256, 1024})
    {
        auto setup = devices.getAudioDeviceSetup();
        setup.bufferSize = requested;
        devices.setAudioDeviceSetup (setup, true);
        auto* device = devices.getCurrentAudioDevice();
        // The device may settle on another size than the one requested, so the size in use is read
        // back and both go into the record. Without a device it is 0.
        const auto deviceFrames = device != nullptr ? device->getCurrentBufferSizeSamples() : 0;

        engine.setMonitorVolume (0.0f);
        engine.getClock().seek (0);
        // Reset just before playing, so the figures belong to this buffer size and not to the one
        // before.
        engine.resetCallbackCount();
        engine.getClock().play();
        juce::Thread::sleep (1500);
        const auto stats = engine.timingStats();
        engine.getClock().stop();

        // The time one buffer lasts: 256 frames at 48000 Hz give 256 * 1000 / 48000, about 5.33
        // ms. Without a device or a rate the budget is 0, and "maxUnderBudget" is then false.
        const auto budget = stats.deviceRate > 0.0 ? deviceFrames * 1000.0 / stats.deviceRate : 0.0;
        auto record = newProofObject();
        setProofKey (record, "requestedFrames", requested);
        setProofKey (record, "deviceFrames", deviceFrames);
        setProofKey (record, "deviceRate", stats.deviceRate);
        setProofKey (record, "callbacks", stats.callbacks);
        setProofKey (record, "p50ms", stats.p50Ms);
        setProofKey (record, "p95ms", stats.p95Ms);
        setProofKey (record, "p99ms", stats.p99Ms);
        setProofKey (record, "maxMs", stats.maxMs);
        setProofKey (record, "budgetMs", budget);
        setProofKey (record, "maxUnderBudget", budget > 0.0 && budget > stats.maxMs);
        setProofKey (record, "callbackFrames", stats.blockSize);
        records.add (record);
    }
    return records;
}

// The order matters: the timing is read while the clock still runs, the nine-lane check needs the
// project that was playing, and the ghost and Library checks extend the project made by the bounce
// in place.
void runLabProofPlaybackStage (ProofHost& host)
{
    auto& state = host.runners().lab;
    auto& workspace = *host.labWorkspace();
    LabProofChecks checks (host);

    const auto stats = workspace.getEngine().timingStats();
    workspace.getEngine().getClock().stop();
    // The engine's count runs on from earlier use, so the base is subtracted: a base of 100 and a
    // count of 150 give 50 callbacks, which passes the limit of 20.
    const auto callbacks = stats.callbacks - state.callbackBase;
    checks.check (callbacks > 20, "LAB transport ran on the real output device (monitor muted)");
    setProofKey (state.report, "liveFiveLanePlayback", playbackReport (workspace, stats, callbacks));

    checkNineLanes (host, checks);
    checkMissingMedia (host, checks);
    const auto render = checkBounceInPlace (host, checks);
    // Read after the render was added and before the ghost check drops another clip.
    const auto end = workspace.getProject().endFrame();
    snapshotRenameDialog (host);
    checkDropGhost (host, checks, render, end);
    checkLibrarySounds (host, checks);

    host.layOutAt (1920, 1080);
    // Nine checks are made in this stage: one here, one for the lanes, two each for missing media,
    // bounce and ghost, and one for the Library.
    checks.store (9);
    // Set last, so the stage's own work does not use up the five seconds.
    state.addSoundDeadlineMs = proofNowMs() + 5000.0;
}
} // namespace tonekiln
