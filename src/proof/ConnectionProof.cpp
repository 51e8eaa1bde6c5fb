/*
 * Records the configuration in use, runs two proofs and photographs the workbench in between, with
 * runConnectionProof setting the order. It notes the shown options, mode, list view and bounds,
 * lets tourAt change them at each size, and puts them back before quitting. A failed proof does
 * not stop the run: the remaining steps still write their files, and the failure shows in exit
 * code 1.
 */
#include "proof/ConnectionProof.h"

#include "base/RuntimeConfig.h"
#include "proof/InteractionProof.h"
#include "proof/NavigationProof.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"
#include "proof/SourceEditorShot.h"

namespace tonekiln
{
namespace
{
juce::var connectionReport (const ProofHost& host)
{
    auto report = newProofObject();
    setProofKey (report, "ready", host.session().ready);
    setProofKey (report, "stateDirectory", clientStateDirectory().getFullPathName());
    setProofKey (report, "libraryRoot", libraryFolder().getFullPathName());
    setProofKey (report, "launcherPath", loadRuntimeConfig (runtimeConfigFile()).launcherPath.getFullPathName());
    // Only whether the variable is set is recorded; the two paths above show what was resolved.
    setProofKey (report, "stateEnvironmentOverride", environmentValue ("TK_CLIENT_STATE_DIR").isNotEmpty());
    setProofKey (report, "launcherEnvironmentOverride", environmentValue ("TK_LAUNCHER_PATH").isNotEmpty());
    setProofKey (report, "libraryCount", (int) host.session().library.size());
    return report;
}

void snapshotAt (ProofHost& host, const juce::String& prefix, juce::Point<int> size)
{
    writeComponentPng (host.workbench(),
                       host.runners().preview.folder.getChildFile (sizedSnapshotName (prefix, size.x, size.y)));
}

void tourAt (ProofHost& host, const GenerationOptions& kept, juce::Point<int> size)
{
    for (int i = 0; i < 3; ++i)
    {
        host.setModeValue (i == 0 ? ProofMode::kiln : ProofMode::library);
        host.setLibraryListView (i != 2);
        // Each pass starts from a fresh copy of the kept options, so no setting carries over from
        // the pass before.
        auto options = kept;
        options.operation = "text";
        options.loop = false;
        host.showOptions (options);
        host.layOutAt (size.x, size.y);
        host.refreshSoundTiles();
        snapshotAt (host, i == 0 ? "kiln" : i == 1 ? "library-list" : "library-gallery", size);
    }

    for (int i = 0; i < 3; ++i)
    {
        host.setModeValue (i == 1 ? ProofMode::kiln : ProofMode::play);
        auto options = kept;
        options.operation = "text";
        // Pass 0 is the one-shot. The other two are loops of 8 beats at 150 BPM, which is 8 * 60 /
        // 150 = 3.2 s.
        options.loop = i > 0;
        options.bpm = 150.0;
        options.rootMidi = 60;
        options.beats = 8;
        host.previewSelectedSound();
        host.layOutAt (size.x, size.y);
        host.showOptions (options);
        host.refresh();
        snapshotAt (host, i == 0 ? "play-oneshot" : i == 1 ? "kiln-loop" : "play-loop", size);
    }

    const auto& source = host.session().source;
    // The region editors need a source, so without a valid one the tour ends here with six
    // pictures for this size.
    if (!source.valid)
        return;

    host.setModeValue (ProofMode::kiln);
    host.previewGenerationSource();
    for (int j = 0; j < 3; ++j)
    {
        // An 8 s source gives the region 2 to 6 s, and 2 to 12 s for the middle editor. That
        // extended end is capped at 120 s, so a 118 s source stops at 120 and not 122.
        const auto end = j == 1 ? std::min (source.durationSec + 4.0, 120.0) : 0.75 * source.durationSec;
        snapshotAt (host, showSourceEditor (host, kept, j, 0.25 * source.durationSec, end, size), size);
        host.hideAdvancedPanel();
    }
}
} // namespace

void runConnectionProof (ProofHost& host)
{
    const auto folder = host.runners().preview.folder;
    folder.createDirectory();
    writeProofJson (folder.getChildFile ("connection-proof.json"), connectionReport (host));
    folder.createDirectory();

    const auto navigationPassed = runNavigationProof (host);

    // Taken after the navigation proof, so what is restored at the end is the state that proof
    // left behind.
    const auto keptOptions = host.shownOptions();
    const auto keptMode = host.mode();
    const auto keptListView = host.isLibraryListView();
    const auto keptBounds = host.workbench().getBounds();

    host.previewSelectedSound();
    for (const auto size : {juce::Point<int> (1920, 1080), {1440, 900}, {1280, 800}})
        tourAt (host, keptOptions, size);

    // The interaction proof must stay on the left of the ||: on the right it would be skipped, and
    // its file not written, whenever navigation had failed.
    if (!runInteractionProof (folder, host.lookAndFeel()) || !navigationPassed)
        host.setExitCode (1);

    host.showOptions (keptOptions);
    host.setModeValue (keptMode);
    host.setLibraryListView (keptListView);
    host.workbench().setBounds (keptBounds);
    host.refresh();
    host.quit();
}
} // namespace tonekiln
