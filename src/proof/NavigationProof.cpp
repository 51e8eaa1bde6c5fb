/*
 * Takes a snapshot of the KILN draft (prompt, operation, source hash, region), makes one trip to
 * PLAY and back through the host's own mode switch, and compares a second snapshot with the first.
 * Both snapshots are taken in KILN, so only that trip lies between them. What PLAY shows is read
 * midway.
 */
#include "proof/NavigationProof.h"

#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"

namespace tonekiln
{
namespace
{
struct KilnDraft
{
    juce::String prompt, operation, sourceSha256;
    double startSec = 0.0, endSec = 0.0;

    // Compares the seconds exactly, so a start or end that comes back even slightly rounded counts
    // as a changed draft.
    bool operator== (const KilnDraft&) const = default;
};

KilnDraft noteDraft (const ProofHost& host)
{
    const auto options = host.shownOptions();
    return {host.promptText(), options.operation, host.session().source.sha256, options.startSec, options.endSec};
}
} // namespace

bool runNavigationProof (ProofHost& host)
{
    const auto entryMode = host.mode();
    if (entryMode != ProofMode::kiln)
        host.switchMode (ProofMode::kiln);
    const auto before = noteDraft (host);

    host.switchMode (ProofMode::play);
    const auto playText =
        host.shownOptions().operation == "text" && !host.isSourceRegionEditorShown() && !host.isSourceButtonShown();

    host.switchMode (ProofMode::kiln);
    const auto kept = noteDraft (host) == before;

    if (entryMode != ProofMode::kiln)
        host.switchMode (entryMode);

    auto report = newProofObject();
    setProofKey (report, "passed", playText && kept);
    setProofKey (report, "playTextAndNoEditOverlay", playText);
    setProofKey (report, "kilnDraftAndSourcePreserved", kept);
    writeProofJson (host.runners().preview.folder.getChildFile ("navigation-proof.json"), report);
    return playText && kept;
}
} // namespace tonekiln
