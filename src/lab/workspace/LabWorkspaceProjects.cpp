// The LAB's open project: reopening the last one, replacing, opening and making projects, the
// project folder, the LAB state file, saving and the recovery prompt.
#include "lab/workspace/LabWorkspace.h"

#include "base/AtomicFile.h"
#include "base/JsonReader.h"
#include "base/JsonWriter.h"
#include "lab/model/LabRoot.h"
#include "lab/model/MediaDecoding.h"
#include "lab/model/ProjectStore.h"

namespace tonekiln::lab
{
namespace
{
constexpr juce::int64 maximumLabStateBytes = (juce::int64) 1 << 20;

juce::String openedText (const juce::File& folder, juce::int64 revision, const juce::String& ending)
{
    return "Opened " + folder.getFileName() + "  /  revision " + juce::String (revision) + "  /  " + ending;
}
} // namespace

void LabWorkspace::reopenLastProject()
{
    juce::var state;
    juce::MemoryBlock bytes;
    if (readFileCapped (labRootFolder().getChildFile ("lab-state.json"), maximumLabStateBytes, bytes))
        state = parseJson (bytes.toString());

    const auto last = state.getProperty ("lastProject", {});
    const auto path = last.isString() ? last.toString() : juce::String();
    if (path.startsWithChar ('/') && juce::File (path).getChildFile ("project.json").existsAsFile())
        openProject (juce::File (path), true);
    else
    {
        project = Project::createNew ("Untitled", 44100);
        resetUndoHistory();
        pushMixSnapshot();
        updateControls();
    }

    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<LabWorkspace> (this)]
        {
            if (safe != nullptr)
                safe->showRestorePrompt();
        });
}

void LabWorkspace::setProject (Project replacement, const juce::File& folder, bool decodeMedia)
{
    engine.getClock().stop();
    ++projectEpoch;
    ++jobGeneration;
    pendingRetrievals.clear();
    generationJob.replaceWithFirst = false;

    project = std::move (replacement);
    resetUndoHistory();
    projectFolder = folder;
    decodedMedia.clear();
    mediaStatus.clear();
    projectDirty = false;
    pushMixSnapshot();
    writeLabState();

    if (decodeMedia)
    {
        for (const auto& asset : project.assets)
        {
            jobPool.addJob (
                [safe = juce::Component::SafePointer<LabWorkspace> (this), epoch = projectEpoch, folder,
                 rate = project.projectSampleRate, asset]
                {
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
    mediaStatus[sha256] = status;
    if (asset != nullptr)
        decodedMedia[sha256] = asset;
    if (status != DecodeResult::success)
        setStatus (message + ". Its clips keep their place and are not played or bounced.", true);
    else if (mediaStatus.size() == project.assets.size() && !statusIsWarning)
        setStatus (openedText (projectFolder, project.revision, "all media verified"), false);
    pushMixSnapshot();
    updateControls();
}

void LabWorkspace::newProject (const juce::String& title)
{
    engine.getClock().stop();
    ++projectEpoch;
    ++jobGeneration;
    pendingRetrievals.clear();
    generationJob.replaceWithFirst = false;

    project = Project::createNew (title, 44100);
    resetUndoHistory();
    projectFolder = juce::File();
    decodedMedia.clear();
    mediaStatus.clear();
    projectDirty = false;
    setStatus ({}, false);
    pushMixSnapshot();
    updateControls();
}

bool LabWorkspace::openProject (const juce::File& folder, bool decodeMedia)
{
    Project loaded;
    juce::String error;
    if (loadProjectFolder (folder, loaded, error))
    {
        setProject (std::move (loaded), folder, decodeMedia);
        setStatus (openedText (folder, project.revision, "checking media..."), false);
        return true;
    }

    setStatus (error, true);
    if (project.projectId.isEmpty())
    {
        project = Project::createNew ("Untitled", 44100);
        resetUndoHistory();
        pushMixSnapshot();
    }
    return false;
}

void LabWorkspace::chooseProjectToOpen()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Open LAB project (.tkiln folder)", labRootFolder(),
                                                       "*.tkiln;project.json", true, false, nullptr);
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
                    if (safe != nullptr)
                        safe->openProject (
                            chosen.getFileName() == "project.json" ? chosen.getParentDirectory() : chosen, true);
                });
        });
}

void LabWorkspace::confirmDiscard (std::function<void()> continuation)
{
    if (!projectDirty)
    {
        continuation();
        return;
    }
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::InfoIcon)
                             .withTitle ("Discard unsaved LAB edits?")
                             .withMessage ("Edits since the last save are not kept. Saved versions are unaffected.")
                             .withButton ("Discard")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);
    juce::AlertWindow::showAsync (options,
                                  [safe = juce::Component::SafePointer<LabWorkspace> (this),
                                   projectId = project.projectId, continuation] (int result)
                                  {
                                      if (safe == nullptr || result != 1)
                                          return;
                                      deleteRecoveryJournal (labRootFolder(), projectId);
                                      continuation();
                                  });
}

void LabWorkspace::showRestorePrompt()
{
    auto entries = listRecoveryJournals (labRootFolder());
    if (entries.empty())
        return;
    const auto entry = entries.front();
    const auto message = "\"" + entry.project.title + "\" has changes from " +
                         entry.journalTime.formatted ("%d %b %Y, %H:%M") +
                         " that were never saved (LAB closed or stopped first).\n\n"
                         "Restore opens the project with those changes, unsaved. Discard keeps the last saved version.";
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::InfoIcon)
                             .withTitle ("Restore unsaved LAB changes?")
                             .withMessage (message)
                             .withButton ("Restore")
                             .withButton ("Discard")
                             .withAssociatedComponent (this);
    juce::AlertWindow::showAsync (options,
                                  [safe = juce::Component::SafePointer<LabWorkspace> (this), entry] (int result)
                                  {
                                      if (safe == nullptr)
                                          return;
                                      if (result == 1)
                                          safe->restoreRecoveryEntry (entry);
                                      else
                                      {
                                          deleteRecoveryJournal (labRootFolder(), entry.project.projectId);
                                          safe->setStatus ("Unsaved changes discarded. The saved project is unchanged.",
                                                           false);
                                      }
                                  });
}

void LabWorkspace::restoreRecoveryEntry (const RecoveryEntry& entry)
{
    if (!entry.packageFolder.isDirectory())
    {
        setStatus ("The project folder of the unsaved changes is gone; nothing was restored.", true);
        return;
    }
    setProject (entry.project, entry.packageFolder, true);
    projectDirty = true;
    journalDueMs = 0.0;
    setStatus ("Restored the unsaved changes of " + project.title + ". Save (Ctrl+S) to keep them.", false);
}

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
    const auto root = labRootFolder();
    if (root == juce::File() || projectFolder == juce::File() || root.createDirectory().failed())
        return;
    auto* object = new juce::DynamicObject();
    object->setProperty ("schema", "tonekiln.lab_state.v1");
    object->setProperty ("lastProject", projectFolder.getFullPathName());
    JsonFormat format;
    format.newLine = "\r\n";
    writeAtomically (root.getChildFile ("lab-state.json"), toJson (juce::var (object), format));
}

void LabWorkspace::saveProject()
{
    if (!ensureProjectFolder())
        return;
    juce::String error;
    if (!saveProjectFolder (projectFolder, project, error))
    {
        setStatus (error, true);
        return;
    }
    projectDirty = false;
    journalDueMs = 0.0;
    deleteRecoveryJournal (labRootFolder(), project.projectId);
    writeLabState();
    setStatus ("Saved " + projectFolder.getFileName() + "  /  revision " + juce::String (project.revision), false);
}
} // namespace tonekiln::lab
