// The LAB's open project: reopening the last one, replacing, opening and making projects, the project
// folder, the LAB state file, saving, the render copy, the discard and restore prompts and the dialogs.
#include "lab/workspace/LabWorkspace.h"

#include "lab/model/LabRoot.h"
#include "lab/model/MediaDecoding.h"
#include "lab/model/ProjectStore.h"
#include "lab/workspace/DialogName.h"
#include "lab/workspace/LabStateFile.h"

namespace tonekiln::lab
{
namespace
{
// Replaces, opens, saves and restores the project that the workspace edits. Every replacement
// passes through leaveProject, which raises the epoch, so answers from jobs of the former project
// are ignored. Assets are decoded either by one pool job each, reporting back to onAssetDecoded,
// or one after another in openProjectAndVerifyMedia. A new project has no folder until saving or a
// render calls ensureProjectFolder. Prompts are asynchronous, so what follows a decision is passed
// on as a callback.
juce::String openedText (const juce::File& folder, juce::int64 revision, const juce::String& ending)
{
    return "Opened " + folder.getFileName() + "  /  revision " + juce::String (revision) + "  /  " + ending;
}
} // namespace

// Falls back to an untitled project in memory if there is no last folder or it cannot be opened,
// so the workspace has a project in either case.
void LabWorkspace::reopenLastProject()
{
    const auto last = lastProjectFolder (labRootFolder());
    if (last == juce::File() || !openProject (last, true))
    {
        project = Project::createNew ("Untitled", 44100);
        resetUndoHistory();
        pushMixSnapshot();
        updateControls();
    }

    // The prompt waits for the message loop, so it opens after the current call has returned. The
    // workspace may be gone by then, hence the checked pointer.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<LabWorkspace> (this)]
        {
            if (safe != nullptr)
                safe->showRestorePrompt();
        });
}

// Must run before the project is replaced. It stops playback, makes running jobs' answers void
// through the new epoch, and clears staged pitch/time work and the render card.
void LabWorkspace::leaveProject()
{
    engine.getClock().stop();
    ++projectEpoch;
    ++jobGeneration;
    generation.leaveProject();
    intake.leaveProject();
    renderCard.setVisible (false);
    resetPitchTime();
}

void LabWorkspace::setProject (Project replacement, const juce::File& folder, bool decodeMedia)
{
    // Coming first, this also ensures that the decode jobs queued below capture the new epoch and
    // not the one just ended.
    leaveProject();
    project = std::move (replacement);
    resetUndoHistory();
    projectFolder = folder;
    // Both tables describe the old project's media, so they are emptied before the first snapshot
    // of the new project is pushed.
    decodedMedia.clear();
    mediaStatus.clear();
    projectDirty = false;
    viewRestored = false;

    timeline.view.pixelsPerSecond = project.uiState.pixelsPerSecond;
    timeline.view.viewStartFrame = project.uiState.leftFrame;
    timeline.view.scrollY = 0.0f;
    resized();
    // This snapshot goes out before any media is decoded. onAssetDecoded pushes a new one as each
    // asset arrives.
    pushMixSnapshot();
    writeLabState();

    // Without decoding, the caller has to fill the media tables itself, as
    // openProjectAndVerifyMedia does.
    if (decodeMedia)
    {
        for (const auto& asset : project.assets)
        {
            // The job gets its own copies of the folder, rate and asset, so the worker thread
            // never reads the project, which may be replaced meanwhile.
            jobPool.addJob (
                [safe = juce::Component::SafePointer<LabWorkspace> (this), epoch = projectEpoch, folder,
                 rate = project.projectSampleRate, asset]
                {
                    // The shared pointer carries the result from the worker to the message thread,
                    // where the workspace pointer and the epoch are checked.
                    auto result = std::make_shared<DecodeResult> (decodeProjectAsset (folder, asset, rate));
                    juce::MessageManager::callAsync (
                        [safe, epoch, sha = asset.sha256, result]
                        {
                            if (safe != nullptr && safe->projectEpoch == epoch)
                                safe->onAssetDecoded (sha, result->status, result->message, result->asset);
                        });
                });
        }
    }
    updateControls();
}

void LabWorkspace::onAssetDecoded (const juce::String& sha256, int status, const juce::String& message,
                                   std::shared_ptr<const DecodedAsset> asset)
{
    // Failures are recorded as well, so the table's size tells how many assets have reported. With
    // three assets, the third success announces that all media is verified, unless a warning is
    // showing; a warning is never replaced by that message.
    mediaStatus[sha256] = status;
    if (asset != nullptr)
        decodedMedia[sha256] = asset;
    if (status != DecodeResult::success)
        setStatus (message + ". Its clips keep their place and are not played or bounced.", true);
    else if (mediaStatus.size() == project.assets.size() && !statusIsWarning)
        setStatus (openedText (projectFolder, project.revision, "all media verified"), false);
    pushMixSnapshot();
    updateControls();
    // Runs after every asset, because clips may still lack their processed audio. Renders already
    // pending are not queued twice.
    queuePitchTimeRenders();
}

void LabWorkspace::newProject (const juce::String& title)
{
    leaveProject();
    project = Project::createNew (title, 44100);
    resetUndoHistory();
    // The empty folder marks a project that is not on disk yet; ensureProjectFolder creates one
    // when it is first needed.
    projectFolder = juce::File();
    decodedMedia.clear();
    mediaStatus.clear();
    projectDirty = false;
    setStatus ({}, false);
    pushMixSnapshot();
    timeline.zoomToFit();
    updateControls();
}

bool LabWorkspace::openProject (const juce::File& folder, bool decodeMedia)
{
    // Loading goes into a local project, so a failure leaves the open one and its media untouched.
    Project loaded;
    juce::String error;
    if (loadProjectFolder (folder, loaded, error))
    {
        setProject (std::move (loaded), folder, decodeMedia);
        setStatus (openedText (folder, project.revision, "checking media..."), false);
        return true;
    }

    setStatus (error, true);
    // An empty id means no project has been set up yet, so an untitled one is made. If one is
    // open, it simply stays.
    if (project.projectId.isEmpty())
    {
        project = Project::createNew ("Untitled", 44100);
        resetUndoHistory();
        pushMixSnapshot();
    }
    return false;
}

// Decodes and renders on the calling thread, and returns when every asset has been tried. True
// means the project opened; a media failure shows only as a warning on the status line.
bool LabWorkspace::openProjectAndVerifyMedia (const juce::File& folder)
{
    if (!openProject (folder, false))
        return false;
    for (const auto& asset : project.assets)
    {
        const auto result = decodeProjectAsset (projectFolder, asset, project.projectSampleRate);
        mediaStatus[asset.sha256] = result.status;
        if (result.asset != nullptr)
            decodedMedia[asset.sha256] = result.asset;
        else
            setStatus (result.message, true);
        pushMixSnapshot();
        updateControls();
    }
    // The renders follow once all assets have been tried, so clips whose processed audio is
    // missing are completed before the final status is set.
    renderPendingPitchTimeNow();
    if (!statusIsWarning)
        setStatus (openedText (projectFolder, project.revision, "all media verified"), false);
    return true;
}

void LabWorkspace::chooseProjectToOpen()
{
    // JUCE's own browser: the system dialogs cannot choose files and folders alike, so a ".tkiln" folder could
    // not be chosen there.
    fileChooser = std::make_unique<juce::FileChooser> ("Open LAB project (.tkiln folder)", labRootFolder(),
                                                       "*.tkiln;project.json", false, false, nullptr);
    fileChooser->launchAsync (
        juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles |
            juce::FileBrowserComponent::canSelectDirectories,
        [safe = juce::Component::SafePointer<LabWorkspace> (this)] (const juce::FileChooser& chooser)
        {
            const auto chosen = chooser.getResult();
            if (safe == nullptr || chosen == juce::File())
                return;
            safe->confirmDiscard (
                [safe, chosen]
                {
                    // Choosing project.json stands for the folder that contains it; a chosen
                    // folder is used as it is.
                    if (safe != nullptr)
                        safe->openProject (
                            chosen.getFileName() == "project.json" ? chosen.getParentDirectory() : chosen, true);
                });
        });
}

// Shows a window without blocking and passes its result to the callback. Ownership goes from the
// unique pointer to JUCE's modal handling, which deletes the window on dismissal; openDialogs
// holds only checked pointers for closeDialogs.
void LabWorkspace::showDialog (std::unique_ptr<juce::AlertWindow> window,
                               std::function<void (int result, juce::AlertWindow& window)> onResult)
{
    window->setLookAndFeel (&getLookAndFeel());
    const juce::Component::SafePointer<juce::Component> shown (window.get());
    openDialogs.push_back (shown);
    auto* raw = window.release();
    raw->enterModalState (true,
                          juce::ModalCallbackFunction::create (
                              [safe = juce::Component::SafePointer<LabWorkspace> (this), shown,
                               onResult = std::move (onResult)] (int result)
                              {
                                  // Either the workspace or the window may have been destroyed
                                  // before the callback runs. In both cases the result is dropped.
                                  if (safe == nullptr || shown == nullptr)
                                      return;
                                  auto& open = safe->openDialogs;
                                  // The entry is removed before the result is handled, since the
                                  // handler may open another dialog and change this list.
                                  open.erase (std::remove (open.begin(), open.end(), shown), open.end());
                                  onResult (result, *dynamic_cast<juce::AlertWindow*> (shown.getComponent()));
                              }),
                          true);
    // A dialog with a field takes the keys there, its prefilled text selected to be typed over.
    for (auto* child : raw->getChildren())
        if (auto* field = dynamic_cast<juce::TextEditor*> (child))
        {
            focusKeeper.keep (*field);
            break;
        }
}

void LabWorkspace::closeDialogs()
{
    for (auto& dialog : openDialogs)
        if (dialog != nullptr)
        {
            // The window only borrows the workspace's look-and-feel, so it is detached before the
            // window is deleted.
            dialog->setLookAndFeel (nullptr);
            delete dialog.getComponent();
        }
    openDialogs.clear();
}

// With no unsaved edits the continuation runs at once, before this returns. Otherwise it runs
// later, or not at all if the user cancels, so callers must put everything that depends on it
// inside.
void LabWorkspace::confirmDiscard (std::function<void()> continuation)
{
    if (!projectDirty)
    {
        continuation();
        return;
    }
    auto window = std::make_unique<juce::AlertWindow> (
        "Discard unsaved LAB edits?", "Edits since the last save are not kept. Saved versions are unaffected.",
        juce::MessageBoxIconType::InfoIcon, this);
    window->addButton ("Discard", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showDialog (std::move (window),
                [projectId = project.projectId, continuation = std::move (continuation)] (int result, auto&)
                {
                    if (result != 1)
                        return;
                    // The recovery journal goes too, or the next start would offer the edits just
                    // discarded.
                    deleteRecoveryJournal (labRootFolder(), projectId);
                    continuation();
                });
}

void LabWorkspace::showRestorePrompt()
{
    auto entries = listRecoveryJournals (labRootFolder());
    if (entries.empty())
        return;
    // Only the first journal in the list is offered; the rest stay on disk.
    const auto entry = entries.front();
    const auto message = "\"" + entry.project.title + "\" has changes from " +
                         entry.journalTime.formatted ("%d %b %Y, %H:%M") +
                         " that were never saved (LAB closed or stopped first).\n\n"
                         "Restore opens the project with those changes, unsaved. Discard keeps the last saved version.";
    auto window = std::make_unique<juce::AlertWindow> ("Restore unsaved LAB changes?", message,
                                                       juce::MessageBoxIconType::InfoIcon, this);
    // Only an explicit Discard deletes the journal; Escape leaves it to be offered at the next start.
    constexpr int restore = 1, discard = 2;
    window->addButton ("Restore", restore, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Discard", discard);
    // The handler can use a plain this, because showDialog calls it only while the workspace still
    // exists.
    showDialog (std::move (window),
                [this, entry] (int result, auto&)
                {
                    if (result == restore)
                        restoreRecoveryEntry (entry);
                    else if (result == discard)
                    {
                        deleteRecoveryJournal (labRootFolder(), entry.project.projectId);
                        setStatus ("Unsaved changes discarded. The saved project is unchanged.", false);
                    }
                });
}

void LabWorkspace::restoreRecoveryEntry (const RecoveryEntry& entry)
{
    // Checked before setProject, so the open project stays in place when the folder is missing.
    if (!entry.packageFolder.isDirectory())
    {
        setStatus ("The project folder of the unsaved changes is gone; nothing was restored.", true);
        return;
    }
    setProject (entry.project, entry.packageFolder, true);
    // Has to follow setProject, which clears the flag. The restored changes exist only in memory
    // until they are saved.
    projectDirty = true;
    history.cancelJournal();
    setStatus ("Restored the unsaved changes of " + project.title + ". Save (Ctrl+S) to keep them.", false);
}

// Returns at once if a folder is set. On failure the folder stays empty and the reason is on the
// status line, so a later call tries again.
bool LabWorkspace::ensureProjectFolder()
{
    if (projectFolder != juce::File())
        return true;
    const auto root = labRootFolder();
    if (root == juce::File())
    {
        setStatus ("TK_LAB_ROOT must be an absolute path.", true);
        return false;
    }
    const auto folder = createProjectFolder (root, project.title);
    if (folder == juce::File())
    {
        setStatus ("Could not create a LAB project folder in " + root.getFullPathName(), true);
        return false;
    }
    projectFolder = folder;
    writeLabState();
    return true;
}

void LabWorkspace::writeLabState()
{
    writeLabStateFile (labRootFolder(), projectFolder);
}

void LabWorkspace::saveProject()
{
    if (!ensureProjectFolder())
        return;
    // The current scroll position and zoom are put into the project before it is written, so they
    // are saved with it.
    project.setViewPosition (timeline.view.viewStartFrame, timeline.view.pixelsPerSecond);

    juce::String error, warning;
    if (!saveProjectFolder (projectFolder, project, error, &warning))
    {
        setStatus (error, true);
        return;
    }
    projectDirty = false;
    history.cancelJournal();
    // Reached only after a successful save. A failed one returns earlier and leaves both the
    // journal and the unsaved flag in place.
    deleteRecoveryJournal (labRootFolder(), project.projectId);
    writeLabState();
    const auto saved = "Saved " + projectFolder.getFileName() + "  /  revision " + juce::String (project.revision);
    // A warning does not undo the save; it is added to the saved message and shown in the warning
    // state.
    setStatus (warning.isEmpty() ? saved : saved + "  /  " + warning, warning.isNotEmpty());
}

// Returns a copy, so dropping the range here does not touch the open project. A range kept while
// the loop is off is thus left out of the render.
Project LabWorkspace::projectForRender() const
{
    auto copy = project;
    if (!copy.loopEnabled())
        copy.renderRange.reset();
    return copy;
}

void LabWorkspace::showNameDialog (const juce::String& title, const juce::String& currentName,
                                   std::function<void (const juce::String& name)> onAccept)
{
    auto window = std::make_unique<juce::AlertWindow> (title, juce::String(), juce::MessageBoxIconType::NoIcon, this);
    // The field takes its colours and font from the look-and-feel as the name goes in.
    window->setLookAndFeel (&getLookAndFeel());
    window->addTextEditor ("name", currentName);
    window->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    showDialog (std::move (window),
                [onAccept = std::move (onAccept)] (int result, juce::AlertWindow& shown)
                {
                    const auto name = dialogName (shown.getTextEditorContents ("name"));
                    // A name that is empty after dialogName has processed it is ignored like a
                    // cancel, so onAccept never gets an empty name.
                    if (result == 1 && name.isNotEmpty())
                        onAccept (name);
                });
}
} // namespace tonekiln::lab
