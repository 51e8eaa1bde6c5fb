// The LAB proof script's recovery checks: a never-saved project journalled, offered, restored into its
// own folder and cleared from the journal once saved.
#include "lab/model/LabRoot.h"
#include "lab/model/RecoveryJournal.h"
#include "lab/workspace/LabWorkspace.h"
#include "proof/LabProofScript.h"
#include "proof/ProofHost.h"

namespace tonekiln
{
// Builds a project that the workspace never opens, so the journal is the only way its content can
// get there. The last check wants no journal at all under the root, so an entry left by another
// project fails it too.
void runRecoveryStage (ProofHost& host, ProofChecks& checks)
{
    const auto* restoreText =
        "G2 recovery: Restore brings back a never-saved project with its effects, in its own folder";
    const PlannedChecks planned (checks, {"G2 recovery: a never-saved project is journalled",
                                          "G2 recovery: it is offered at the next start", restoreText,
                                          "G2 recovery: saving it writes the project and clears the backup"});
    auto& workspace = *host.labWorkspace();
    // Read again after the restore, so this relies on getProject() giving the live project and not
    // a copy.
    const auto& project = workspace.getProject();
    const auto root = lab::labRootFolder();

    const auto folder = lab::createProjectFolder (root, "Never saved");
    auto neverSaved = lab::Project::createNew ("Never saved", 44100);
    const auto trackId = neverSaved.addTrack ("Drums").trackId;
    juce::String insertId, error;
    neverSaved.addEffect (trackId, "rampart", -1, &insertId, error);

    const auto journalled = lab::writeRecoveryJournal (root, neverSaved, folder, error);
    // The folder must exist without a "project.json": that is what makes the project never saved.
    checks.check (folder.isDirectory() && !folder.getChildFile ("project.json").exists() && journalled,
                  "G2 recovery: a never-saved project is journalled");

    // Opening another project stands in for the restart; the application keeps running.
    workspace.newProject ("After restart");
    std::optional<lab::RecoveryEntry> offered;
    for (const auto& entry : lab::listRecoveryJournals (root))
        if (entry.project.projectId == neverSaved.projectId)
            offered = entry;
    checks.check (offered.has_value(), "G2 recovery: it is offered at the next start");

    // Fails the restore check by name, so it is counted whether or not an entry was found.
    if (!offered)
        checks.check (false, restoreText, "no journal was listed");
    else
    {
        workspace.restoreRecoveryEntry (*offered);
        // The insert's instance id must match, not just the number of inserts, which shows that
        // the same effect came back. The size tests guard both front() calls.
        checks.check (project.projectId == neverSaved.projectId && project.tracks.size() == 1 &&
                          project.tracks.front().inserts.size() == 1 &&
                          project.tracks.front().inserts.front().instanceId == insertId &&
                          workspace.getProjectFolder() == folder,
                      restoreText);
    }

    workspace.saveProject();
    checks.check (folder.getChildFile ("project.json").existsAsFile() && lab::listRecoveryJournals (root).empty(),
                  "G2 recovery: saving it writes the project and clears the backup");
}
} // namespace tonekiln
