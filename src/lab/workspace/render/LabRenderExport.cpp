/*
 * Runs one render or export copy at a time, guarded by `busy`, and remembers the last result
 * together with the project content it was made from. An export copies that render while the
 * content still matches the project, and otherwise renders straight to the chosen file. Work runs
 * on the host's job pool and reports back through onFinished() or onExportCopied(), which clear
 * the flag before refreshing the host.
 */
#include "lab/workspace/render/LabRenderExport.h"

#include "base/Sha256OfFile.h"
#include "engine/WavPeaks.h"
#include "lab/model/LabRoot.h"
#include "lab/workspace/render/ExportPlace.h"

namespace tonekiln::lab
{
namespace
{
/** What a render sounds like and is named after: the project less its view state and save time. */
Project renderedContent (Project project)
{
    // The project is a copy, so clearing these fields leaves the caller's untouched. Without it,
    // selecting a clip or saving would make the last render look outdated.
    project.uiState = {};
    project.updatedAt = {};
    return project;
}
} // namespace

LabRenderExport::LabRenderExport (LabRenderHost& h, const LabWorkspaceHost& p) : host (h), peers (p) {}

bool LabRenderExport::claim()
{
    // After a successful claim, start() and exportLastRenderTo() return without doing anything
    // until the flag is cleared.
    if (busy)
        return false;
    busy = true;
    return true;
}

void LabRenderExport::start (const juce::File& exportTarget, std::optional<Project> selection)
{
    const auto folder = host.renderFolder();
    if (folder == juce::File() || busy)
        return;
    const auto isSelection = selection.has_value();
    // The comparison copy is taken from request.frozen, the state actually rendered, and must be
    // made before the request is moved into the job below.
    auto request =
        prepareRender (isSelection ? *selection : host.projectToRender(), isSelection, host.renderMedia(), folder);
    // A selection renders only part of the project, so it never stands for the project's render.
    auto rendered = isSelection ? nullptr : std::make_shared<const Project> (renderedContent (*request.frozen));
    // Set before the refresh, so the host's controls already see a job in progress.
    busy = true;
    host.showRenderStatus (request.startStatus, false);
    host.refreshAfterRenderChange();
    host.renderJobs().addJob (new RenderJob (std::move (request), exportTarget, wavPeaks,
                                             [self = juce::WeakReference<LabRenderExport> (this),
                                              epoch = host.renderEpoch(), rendered] (const RenderOutcome& o)
                                             {
                                                 if (self != nullptr)
                                                     self->onFinished (o, epoch, rendered);
                                             }),
                              true);
}

void LabRenderExport::onFinished (const RenderOutcome& outcome, int epoch,
                                  std::shared_ptr<const Project> renderedProject)
{
    busy = false;
    lastRender = outcome.result;
    // A failed render or a selection leaves this null, which makes the next export render again
    // instead of copying.
    lastRenderContent = outcome.result.ok ? std::move (renderedProject) : nullptr;
    // The card belongs to the open project: a render of one that was closed meanwhile is only reported.
    if (outcome.result.ok && epoch == host.renderEpoch())
        host.showFinishedRender (outcome.result, outcome.peaks);
    const auto status = renderFinishedStatus (outcome.result, outcome.exportTarget);
    host.showRenderStatus (status.text, status.warning);
    host.refreshAfterRenderChange();
}

void LabRenderExport::sendToKiln (const juce::File& render)
{
    if (!render.existsAsFile())
        host.showRenderStatus ("The render file is no longer there: " + render.getFullPathName(), true);
    else if (peers.sendToKiln)
        peers.sendToKiln (render);
    else
        host.showRenderStatus ("KILN is not available here.", true);
}

void LabRenderExport::exportTo (const juce::File& chosen)
{
    // The extension is fixed before the checks, so "mix.aif" is tested and written as "mix.wav".
    const auto target = chosen.withFileExtension (".wav");
    if (target.exists())
    {
        host.showRenderStatus ("Choose a new file name; existing files are never replaced.", true);
        return;
    }
    if (const auto problem = exportFolderProblem (target); problem.isNotEmpty())
    {
        host.showRenderStatus (problem, true);
        return;
    }
    if (lastRenderIsCurrent())
        exportLastRenderTo (target);
    else
        start (target);
}

bool LabRenderExport::lastRenderIsCurrent() const
{
    // The null test has to precede the dereference in the last condition, which compares the
    // content of the whole project.
    return lastRender.ok && lastRenderContent != nullptr && lastRender.file.existsAsFile() &&
           *lastRenderContent == renderedContent (host.projectToRender());
}

void LabRenderExport::exportLastRenderTo (const juce::File& target)
{
    if (busy)
        return;
    // The copy runs on the job thread; a render whose bytes changed on disk is rendered again instead.
    busy = true;
    host.showRenderStatus (
        "Exporting revision " + juce::String (lastRender.revision) + " to " + target.getFileName() + "...", false);
    host.refreshAfterRenderChange();
    // The job works on its own copies of the result and the target, because the members may change
    // on the message thread while it runs.
    host.renderJobs().addJob (
        [self = juce::WeakReference<LabRenderExport> (this), render = lastRender, target]
        {
            RenderOutcome outcome;
            outcome.result = render;
            outcome.exportTarget = target;
            // A mismatch skips the copy and is passed on as `intact`, not as a failure.
            const auto intact = sha256OfFile (render.file) == render.sha256;
            if (intact && !copyFileNoReplace (render.file, target))
            {
                // Marks this outcome alone as failed; lastRender stays valid, so the export can be
                // tried again elsewhere.
                outcome.result.ok = false;
                outcome.result.message = "Copying " + render.file.getFileName() + " to " + target.getFullPathName() +
                                         " failed. The render stays in the project.";
            }
            // Returns to the message thread before `self` is tested and used, since the object may
            // be gone by then.
            juce::MessageManager::callAsync (
                [self, outcome, intact]
                {
                    if (self != nullptr)
                        self->onExportCopied (outcome, intact);
                });
        });
}

void LabRenderExport::onExportCopied (const RenderOutcome& outcome, bool renderWasIntact)
{
    // Must come before start(), which returns at once while the flag is set.
    busy = false;
    if (!renderWasIntact)
    {
        // Forgets the altered file, so it is not offered as current again if the new render does
        // not start.
        lastRenderContent = nullptr;
        start (outcome.exportTarget);
        return;
    }
    const auto status = renderFinishedStatus (outcome.result, outcome.exportTarget);
    host.showRenderStatus (status.text, status.warning);
    host.refreshAfterRenderChange();
}
} // namespace tonekiln::lab
