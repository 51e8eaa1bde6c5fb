// Renders of the LAB project and what leaves with them: RENDER NEW and EXPORT, the render job's completion, the
// render card with its menu, and sending a render to KILN.
#include "lab/workspace/LabWorkspace.h"

#include "base/Sha256OfFile.h"
#include "engine/WavPeaks.h"
#include "lab/engine/RenderJob.h"
#include "lab/model/LabRoot.h"
#include "lab/workspace/ExportPlace.h"
#include "lab/workspace/LabMenuItem.h"
#include "visual/Appearance.h"

namespace tonekiln::lab
{
namespace
{
// Ids start at 1 because JUCE reports 0 when a menu is dismissed.
enum RenderCardMenuItem
{
    renderCardFloat = 1,
    renderCardCopyAsFile = 2,
    renderCardSendToKiln = 3,
    renderCardToLibrary = 4
};

/** What a render sounds like and is named after: the project less its view state and save time. */
Project renderedContent (Project project)
{
    // Works on its own copy of the project. Since both sides of the comparison in
    // lastRenderIsCurrent pass through here, selecting a clip or saving does not make a finished
    // render count as outdated.
    project.uiState = {};
    project.updatedAt = {};
    return project;
}
} // namespace

// The card starts hidden and showRenderResult reveals it. Its callbacks read renderCard.file at
// the moment of the click, so they act on the render shown then.
void LabWorkspace::wireRenders()
{
    addChildComponent (renderCard);
    renderCard.onAddAsTrack = [this] { addRenderToTimeline (renderCard.file); };
    renderCard.onSendToKiln = [this] { sendRenderToKiln (renderCard.file); };
    renderCard.onToLibrary = [this] { bounceRenderToLibrary (renderCard.file); };
    renderCard.onRightClick = [this] (juce::Point<int> screenPosition) { showRenderCardMenu (screenPosition); };

    // The empty file means there is no export target.
    renderNewButton.onClick = [this] { startRender ({}); };
    exportButton.onClick = [this] { exportBounce(); };

    timeline.onClipMenu = [this] (const juce::String& clipId, juce::Point<int> screen)
    { showClipMenu (clipId, screen); };
    timeline.onCrossfadeMenu = [this] (const juce::String& outgoing, const juce::String& incoming,
                                       juce::Point<int> screen) { showCrossfadeMenu (outgoing, incoming, screen); };
    timeline.onStemDrag = [this] (const juce::String& trackId) { dragStemOut (trackId, &timeline); };
    onMixerStemDrag = [this] (const juce::String& trackId, juce::Component* source) { dragStemOut (trackId, source); };
}

// One render or export copy runs at a time: while renderBusy is set, a further call returns
// without a message. With a selection, that project is rendered instead of the one from
// projectForRender.
void LabWorkspace::startRender (const juce::File& exportTarget, std::optional<Project> selection)
{
    if (!ensureProjectFolder() || renderBusy)
        return;
    const auto isSelection = selection.has_value();
    // The content for the later comparison is copied out of request.frozen before request is moved
    // into the job.
    auto request =
        prepareRender (isSelection ? *selection : projectForRender(), isSelection, decodedMedia, projectFolder);
    // A selection renders only part of the project, so it never stands for the project's render.
    auto rendered = isSelection ? nullptr : std::make_shared<const Project> (renderedContent (*request.frozen));
    // Set before the job is queued, so a second click cannot queue another. onRenderFinished
    // clears it on success and on failure.
    renderBusy = true;
    setStatus (request.startStatus, false);
    updateControls();
    // The epoch is captured at the start so that completion can tell whether another project has
    // been opened since. The final true makes the pool delete the job when it is done.
    jobPool.addJob (new RenderJob (std::move (request), exportTarget, wavPeaks,
                                   [safe = juce::Component::SafePointer<LabWorkspace> (this), epoch = projectEpoch,
                                    rendered] (const RenderOutcome& o)
                                   {
                                       if (safe != nullptr)
                                           safe->onRenderFinished (o, epoch, rendered);
                                   }),
                    true);
}

// A failed render and a selection render both leave lastRenderContent null, so neither is reused
// by a later export. The busy flag is cleared before updateControls refreshes the view.
void LabWorkspace::onRenderFinished (const RenderOutcome& outcome, int epoch,
                                     std::shared_ptr<const Project> renderedProject)
{
    renderBusy = false;
    lastRender = outcome.result;
    lastRenderContent = outcome.result.ok ? std::move (renderedProject) : nullptr;
    // The card belongs to the open project: a render of one that was closed meanwhile is only reported.
    if (outcome.result.ok && epoch == projectEpoch)
    {
        showRenderResult (outcome.result, outcome.peaks);
        sourcePanel.rendersList.setItems (projectRenders());
    }
    const auto status = renderFinishedStatus (outcome.result, outcome.exportTarget);
    setStatus (status.text, status.warning);
    updateControls();
}

// The label takes the revision from the result, because the project can have moved on while the
// job ran. The layout is redone only when the card was hidden before.
void LabWorkspace::showRenderResult (const BounceResult& result, const std::vector<float>& peaks)
{
    renderCard.file = result.file;
    renderCard.label = renderCardLabel (project.title, result.revision);
    renderCard.frames = result.frames;
    renderCard.sampleRate = result.sampleRate;
    renderCard.peakDb = (float) peakDbfs (result.peak);
    renderCard.overFullScale = result.overFullScale;
    renderCard.peaks = peaks;
    const auto wasShown = renderCard.isVisible();
    renderCard.setVisible (true);
    renderCard.repaint();
    if (!wasShown)
        resized(); // the status line makes room for the card
}

// The file is checked at the time of the request because it can vanish while the card still shows
// it. The host callback is optional, and its absence is reported in the status line.
void LabWorkspace::sendRenderToKiln (const juce::File& render)
{
    if (!render.existsAsFile())
        setStatus ("The render file is no longer there: " + render.getFullPathName(), true);
    else if (host.sendToKiln)
        host.sendToKiln (render);
    else
        setStatus ("KILN is not available here.", true);
}

// Suggests a name made of title and revision: if visibleFileStem leaves "Demo" unchanged, revision
// 7 gives Demo_r7.wav.
void LabWorkspace::exportBounce()
{
    const auto name = visibleFileStem (project.title, 80) + "_r" + juce::String (project.revision) + ".wav";
    // Held in a member because launchAsync returns at once and the chooser must outlive this
    // method.
    fileChooser = std::make_unique<juce::FileChooser> ("Export LAB bounce", exportStartFolder().getChildFile (name),
                                                       "*.wav", true);
    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe = juce::Component::SafePointer<LabWorkspace> (this)] (const juce::FileChooser& fc)
                              {
                                  // A cancelled dialog returns an empty file, which ends the
                                  // export here.
                                  if (safe != nullptr && fc.getResult() != juce::File())
                                      safe->exportBounceTo (fc.getResult());
                              });
}

// Refuses a bad target before any work starts, then copies the last render if it still matches the
// project and renders afresh otherwise.
void LabWorkspace::exportBounceTo (const juce::File& chosen)
{
    // The extension is settled first so that the checks below look at the name that will be
    // written: "mix.aif" becomes "mix.wav".
    const auto target = chosen.withFileExtension (".wav");
    if (target.exists())
    {
        setStatus ("Choose a new file name; existing files are never replaced.", true);
        return;
    }
    if (const auto problem = exportFolderProblem (target); problem.isNotEmpty())
    {
        setStatus (problem, true);
        return;
    }
    if (lastRenderIsCurrent())
        exportLastRenderTo (target);
    else
        startRender (target);
}

// The null test has to come before the comparison, which dereferences the pointer. The cheap tests
// also run first, so projects are compared only when a render file exists.
bool LabWorkspace::lastRenderIsCurrent() const
{
    return lastRender.ok && lastRenderContent != nullptr && lastRender.file.existsAsFile() &&
           *lastRenderContent == renderedContent (projectForRender());
}

void LabWorkspace::exportLastRenderTo (const juce::File& target)
{
    if (renderBusy)
        return;
    // The copy runs on the job thread; a render whose bytes changed on disk is rendered again instead.
    renderBusy = true;
    setStatus ("Exporting revision " + juce::String (lastRender.revision) + " to " + target.getFileName() + "...",
               false);
    updateControls();
    // The job works on copies of the render and the target, so it reads no workspace members from
    // its own thread.
    jobPool.addJob (
        [safe = juce::Component::SafePointer<LabWorkspace> (this), render = lastRender, target]
        {
            RenderOutcome outcome;
            // Starting from the render's own result lets renderFinishedStatus report a copy in the
            // same way as a new render. Only a failed copy changes ok and the message.
            outcome.result = render;
            outcome.exportTarget = target;
            // If the hash differs, nothing is copied. The flag travels with the outcome and
            // onExportCopied decides what follows.
            const auto intact = sha256OfFile (render.file) == render.sha256;
            if (intact && !copyFileNoReplace (render.file, target))
            {
                outcome.result.ok = false;
                outcome.result.message = "Copying " + render.file.getFileName() + " to " + target.getFullPathName() +
                                         " failed. The render stays in the project.";
            }
            // Components belong to the message thread, so the result is posted there and the
            // pointer is tested only on arrival.
            juce::MessageManager::callAsync (
                [safe, outcome, intact]
                {
                    if (safe != nullptr)
                        safe->onExportCopied (outcome, intact);
                });
        });
}

void LabWorkspace::onExportCopied (const RenderOutcome& outcome, bool renderWasIntact)
{
    // Must be cleared before the startRender call below, which returns at once while it is set.
    renderBusy = false;
    if (!renderWasIntact)
    {
        // Forgetting the content keeps the next export from picking the changed file again. The
        // new render goes to the same target.
        lastRenderContent = nullptr;
        startRender (outcome.exportTarget);
        return;
    }
    const auto status = renderFinishedStatus (outcome.result, outcome.exportTarget);
    setStatus (status.text, status.warning);
    updateControls();
}

// The file is captured when the menu opens, so a render that finishes meanwhile does not change
// what the chosen command acts on.
void LabWorkspace::showRenderCardMenu (juce::Point<int> screenPosition)
{
    const LabMenu items{LabMenuItem::command (renderCardFloat, "Float for dragging"),
                        LabMenuItem::command (renderCardCopyAsFile, "Copy as file"),
                        LabMenuItem::command (renderCardSendToKiln, "Send to KILN"),
                        LabMenuItem::command (renderCardToLibrary, "Bounce to Library")};
    auto menu = toPopupMenu (items);
    menu.setLookAndFeel (&getLookAndFeel());
    // The menu is anchored to a one-pixel area at the click.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPosition.x, screenPosition.y, 1, 1}),
                        [safe = juce::Component::SafePointer<LabWorkspace> (this), file = renderCard.file] (int result)
                        {
                            if (safe != nullptr)
                                safe->onRenderCardMenuResult (result, file);
                        });
}

void LabWorkspace::onRenderCardMenuResult (int itemId, const juce::File& render)
{
    switch (itemId)
    {
        // Floating and copying share one call and differ only in its last argument.
        case renderCardFloat:
        case renderCardCopyAsFile:
            offerFileOutside (render, render.getFileNameWithoutExtension(), visual::currentPalette().accent,
                              itemId == renderCardCopyAsFile);
            break;
        case renderCardSendToKiln:
            sendRenderToKiln (render);
            break;
        case renderCardToLibrary:
            bounceRenderToLibrary (render);
            break;
        default:
            break;
    }
}
} // namespace tonekiln::lab
