// The LAB proof's third stage: where the ghost-guided drop landed and what the inserted Library
// sounds carry, then the ADD SOUND panel's tabs.
#include "base/Sha256OfFile.h"
#include "lab/workspace/LabWorkspace.h"
#include "lab/workspace/timeline/TimelineDrop.h"
#include "proof/AddSoundControls.h"
#include "proof/LabProof.h"
#include "proof/ProofFiles.h"
#include "proof/ProofFixtures.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"
#include "proof/ProofSnapshot.h"

namespace tonekiln
{
// The loop does not stop at the first match, so of several tracks with one name the last in the
// list wins. Null when none matches. The pointer leads into project.tracks and is good only until
// that list changes.
const lab::Track* lastTrackNamed (const lab::Project& project, const juce::String& name)
{
    const lab::Track* found = nullptr;
    for (const auto& track : project.tracks)
        if (track.name == name)
            found = &track;
    return found;
}

// Looks at the project the playback stage left behind: two sounds, the bounce and two Library
// sounds make five tracks, and the dropped file makes a second clip on the first. It then goes
// straight on to the ADD SOUND checks.
void checkLabProofInsertedSources (ProofHost& host)
{
    auto& state = host.runners().lab;
    auto& workspace = *host.labWorkspace();
    const auto& project = workspace.getProject();
    LabProofChecks checks (host);

    auto landed = project.tracks.size() == 5 && project.tracks.front().clips.size() == 2;
    if (landed)
        for (const auto& clip : project.tracks.front().clips)
            landed = landed && (clip.timelineStartFrame == 0 || clip.timelineStartFrame == state.dropGhost.startFrame);
    checks.check (landed, "the drop lands exactly where the ghost showed it");

    auto keepsId = false;
    if (const auto* air = lastTrackNamed (project, "Air From Library"); air != nullptr && !air->clips.empty())
        if (const auto* asset = project.findAsset (air->clips.front().assetSha256))
            keepsId = workspace.getProjectFolder().getChildFile (asset->path).existsAsFile() &&
                      asset->kind == "tonekiln-artifact" && asset->artifactId == state.dropGhost.artifactId &&
                      asset->provenanceExtras.getProperty ("kept", false).isBool() &&
                      (bool) asset->provenanceExtras.getProperty ("kept", false);
    checks.check (keepsId, "a Library sound is copied into the project and keeps its Library artifact ID");
    checks.check (lastTrackNamed (project, "Texture From Library") != nullptr,
                  "the retrieved Library sound is inserted once it arrives");

    workspace.getTimeline().zoomToFit();
    writeComponentPng (host.workbench(), state.labFolder.getChildFile ("lab-inserted-sources-1920x1080.png"));
    // Stored before the next function runs, because that one opens its own LabProofChecks.
    checks.store (3);
    runAddSoundProof (host);
}

// The id is the hash of the file in "inputs" even when the item is not local. A sound waiting for
// download therefore has the same id as it does once its file is filled in. The id is empty if the
// file does not exist.
lab::SourceItem makeProofSourceItem (const juce::File& inputs, int kind, const juce::String& fileName,
                                     const juce::String& label, const juce::String& sampleClass, double seconds,
                                     bool local)
{
    const auto file = inputs.getChildFile (fileName);
    lab::SourceItem item;
    item.kind = kind;
    item.file = local ? file : juce::File();
    item.id = file.existsAsFile() ? sha256OfFile (file) : juce::String();
    item.label = label;
    item.sampleClass = sampleClass;
    item.durationSec = seconds;
    return item;
}

void captureLabGenerateRequest (CapturedLabRequest& captured, const LabGenerationRequest& request)
{
    captured.request = request;
    // Tells a request that happened to hold default values from no request at all.
    captured.ran = true;
}

// Takes the panel through CREATE offline, CREATE ready, REVIEW, LIBRARY, RENDERS and FILES in one
// run. Each step uses what the one before left behind, such as the engine status, the source lists
// and the prompt, so the order cannot be changed freely.
void runAddSoundProof (ProofHost& host)
{
    auto& state = host.runners().lab;
    auto& workspace = *host.labWorkspace();
    auto& panel = workspace.getSourcePanel();
    const auto inputs = state.labFolder.getChildFile ("inputs");
    LabProofChecks checks (host);

    // Only the second entry has no local file. Index 1 is used again below, as the sound that has
    // to be retrieved.
    auto library =
        std::vector<lab::SourceItem>{makeProofSourceItem (inputs, lab::SourceItem::librarySound, "metallic_hit.wav",
                                                          "Metallic impact", "impact", 4.98, true),
                                     makeProofSourceItem (inputs, lab::SourceItem::librarySound, "texture_bed.wav",
                                                          "Atmospheric texture", "texture", 7.3, false),
                                     makeProofSourceItem (inputs, lab::SourceItem::librarySound, "sub_impact.wav",
                                                          "Sub bass transient", "sub", 4.3, true),
                                     makeProofSourceItem (inputs, lab::SourceItem::librarySound, "air_layer.wav",
                                                          "Air layer", "atmosphere", 6.05, true)};
    // An empty status means not connected, and the blocking text checked below depends on it.
    workspace.setEngineStatus ({});
    workspace.setSources (library, {});

    host.layOutAt (1920, 1080);
    workspace.showAddSound();
    putAddSoundPrompt (panel, "dusty vinyl crackle with a low sub thump");
    checks.check (panel.isVisible() && panel.getTab() == lab::LabSourcePanel::createTab &&
                      panel.getBlockingText() == "Sound engine offline. Open setup to reconnect.",
                  "ADD SOUND opens on CREATE; offline it explains why Generate is unavailable");
    proofSnapshot (host, "lab-add-create", false, false);

    lab::LabEngineStatus ready;
    ready.connected = ready.ready = ready.smallMusicAvailable = true;
    workspace.setEngineStatus (ready);
    CapturedLabRequest captured;
    // The real hook is set aside and put back right after the click, so no generation is started.
    // The substitute refers to the local captured, so it must not stay installed beyond this
    // function.
    auto generate = std::move (workspace.host.startGeneration);
    workspace.host.startGeneration = [&captured] (const LabGenerationRequest& request)
    { captureLabGenerateRequest (captured, request); };
    // The controls are found by their titles among the panel's direct children, so a renamed title
    // leaves that control at its old value and the request check fails.
    for (auto* child : panel.getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
        {
            if (box->getTitle() == "Creation type")
                box->setSelectedId (3, juce::sendNotificationAsync);
            else if (box->getTitle() == "Model")
                box->setSelectedId (2, juce::sendNotificationAsync);
            else if (box->getTitle() == "Sample class")
                box->setText ("texture", juce::sendNotificationAsync);
            else if (box->getTitle() == "Candidates")
                box->setSelectedId (2, juce::sendNotificationAsync);
        }
        else if (auto* field = dynamic_cast<juce::TextEditor*> (child);
                 field != nullptr && field->getTitle() == "Duration in seconds")
            field->setText ("6.5", juce::sendNotification);
    }
    workspace.getEngine().getClock().seek (132300);
    panel.generateClicked();
    workspace.host.startGeneration = std::move (generate);

    const auto& request = captured.request;
    const auto& options = request.options;
    // The expected values follow from the selections above: "music", "small-music", "texture", 6.5
    // seconds and two variants. The duration is compared with a small tolerance because it is a
    // floating-point number.
    checks.check (captured.ran && request.prompt == "dusty vinyl crackle with a low sub thump" &&
                      options.trackType == "music" && options.modelId == "small-music" &&
                      options.sampleClass == "texture" && std::abs (request.durationSec - 6.5) <= 1.0e-9 &&
                      request.variants == 2 && options.operation == "text",
                  "CREATE submits the chosen type, model, class, duration and count");

    std::vector<lab::SourceItem> candidates;
    for (int k = 0; k < 4; ++k)
    {
        const auto candidate = proofCandidate (k);
        // The WAV has to be written before the item is made, since the item's id is the hash of
        // that file.
        writeFixtureWav (candidate, inputs.getChildFile (candidate.fileName));
        candidates.push_back (makeProofSourceItem (inputs, lab::SourceItem::generationResult, candidate.fileName,
                                                   candidate.label, {}, candidate.seconds, true));
    }
    auto finished = ready;
    finished.busyWithLabJob = true;
    finished.jobState = "succeeded";
    workspace.setEngineStatus (finished);
    workspace.setSources (library, candidates);
    workspace.hideAddSound();

    host.layOutAt (1920, 1080);
    checks.check (workspace.getReviewShelf().isVisible() && workspace.getCandidateSources().size() == 4,
                  "REVIEW shows the A-D candidates in the shelf");
    proofSnapshot (host, "lab-review", false, false);
    workspace.getEngine().getClock().seek (0);
    // Counted before the shelf adds a candidate, so the stored base does not include the tracks
    // the following steps may create.
    const auto trackCount = (juce::int64) workspace.getProject().tracks.size();
    pressReviewShelfAdd (workspace.getReviewShelf(), 1);

    host.layOutAt (1920, 1080);
    auto& timeline = workspace.getTimeline();
    timeline.zoomToFit();
    const auto& view = timeline.view;
    // Frame 529200 is 12 seconds at 44.1 kHz; the height is the middle of the first lane. The view
    // is read after zoomToFit, which changes the frame-to-pixel scale.
    const juce::Point<int> dropPoint (juce::roundToInt (view.sampleToX (529200)),
                                      juce::roundToInt (view.laneTop (0) + 0.5f * view.laneHeight()));
    // Works out the landing frame, with snapping applied, from the same view and point as the
    // drop. It is done before the drop, which changes the project.
    state.candidateDropFrame =
        lab::dropTargetAt (view, timeline.snapping, dropPoint.toFloat(), 1, workspace.playheadFrame()).startFrame;
    timeline.itemDropped ({juce::var ("lab-artifact:" + candidates[3].id), &host.workbench(), dropPoint});

    workspace.showAddSound();
    selectAddSoundTab (panel, lab::LabSourcePanel::libraryTab);
    host.layOutAt (1920, 1080);
    checks.check (panel.libraryList.getItems().size() == 4, "LIBRARY lists the session's Library sounds");
    // Set without a notification and followed by a direct applyFilter(), so the list is filtered
    // before the next line reads it.
    panel.getSearchEditor().setText ("texture", juce::dontSendNotification);
    panel.applyFilter();
    const auto& shown = panel.libraryList.getItems();
    checks.check (shown.size() == 1 && shown.front().label == "Atmospheric texture",
                  "LIBRARY search filters immediately");
    proofSnapshot (host, "lab-add-library", false, false);

    workspace.host.retrieveSound = recordRetrievedId (state);
    // Passes a copy of the item, because the callback may lead to the list being rebuilt while
    // shown still refers to it. The empty test guards front().
    if (!shown.empty() && panel.libraryList.onAdd)
        panel.libraryList.onAdd (lab::SourceItem (shown.front()));
    checks.check (state.retrievedIds.contains (library[1].id),
                  "inserting an undownloaded Library sound retrieves it first");
    // Supplies the file as a finished download would, under an unchanged id.
    library[1].file = inputs.getChildFile ("texture_bed.wav");
    workspace.setSources (library, candidates);

    selectAddSoundTab (panel, lab::LabSourcePanel::rendersTab);
    workspace.showAddSound();
    selectAddSoundTab (panel, lab::LabSourcePanel::rendersTab);
    host.layOutAt (1920, 1080);
    checks.check (!panel.rendersList.getItems().empty(), "RENDERS lists this project's renders");
    proofSnapshot (host, "lab-add-renders", false, false);
    selectAddSoundTab (panel, lab::LabSourcePanel::filesTab);
    proofSnapshot (host, "lab-add-files", false, false);

    workspace.hideAddSound();
    // The count taken before the candidates went in, kept for a later comparison.
    state.baseTrackCount = trackCount;
    // Seven checks are made in this function.
    checks.store (7);
    state.scriptDeadlineMs = proofNowMs() + 6000.0;
}
} // namespace tonekiln
