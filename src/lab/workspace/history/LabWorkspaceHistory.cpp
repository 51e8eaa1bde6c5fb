// The workspace's side of the edit history: the commit step, undo and redo as the screen runs them,
// and the recovery journal each recorded change schedules.
#include "lab/workspace/LabWorkspace.h"

#include "lab/model/LabRoot.h"

namespace tonekiln::lab
{
bool LabWorkspace::beginEdit (bool)
{
    return true;
}

// Expects the project to be changed already, since the history copies it as it stands. Without
// recordUndo the mix, controls and renders are still refreshed, but there is no undo entry, dirty
// mark or journal.
void LabWorkspace::commitEdit (bool recordUndo)
{
    if (recordUndo)
    {
        history.record (project);
        projectDirty = true;
    }

    pushMixSnapshot();
    updateControls();
    queuePitchTimeRenders();
}

void LabWorkspace::resetUndoHistory()
{
    history.reset (project);
}

bool LabWorkspace::canUndo() const
{
    return history.canUndo();
}

bool LabWorkspace::canRedo() const
{
    return history.canRedo();
}

void LabWorkspace::undo()
{
    if (history.undo (project))
        showRestoredEntry ("Undone");
    else
        setStatus ("Nothing to undo.", false);
}

void LabWorkspace::redo()
{
    if (history.redo (project))
        showRestoredEntry ("Redone");
    else
        setStatus ("Nothing to redo.", false);
}

void LabWorkspace::showRestoredEntry (const juce::String& verb)
{
    // Even a step back to saved content has a new revision, and writeJournal would skip a project
    // that is not dirty.
    projectDirty = true;
    pushMixSnapshot();
    updateControls();
    queuePitchTimeRenders();
    setStatus (verb + "  /  revision " + juce::String (project.revision), false);
}

void LabWorkspace::writeDueJournal()
{
    // The schedule is used up before the write, so a failed write is reported and not tried again
    // until another recorded change, undo or redo.
    if (!history.takeDueJournal())
        return;
    juce::String error;
    if (!writeJournal (error))
        setStatus (error, true);
}

bool LabWorkspace::writeJournal (juce::String& error)
{
    // Having nothing to write, or no project folder yet, counts as success.
    if (!projectDirty || projectFolder == juce::File())
        return true;
    juce::String warning;
    if (!writeRecoveryJournal (labRootFolder(), project, projectFolder, error, &warning))
        return false;
    if (warning.isNotEmpty())
        setStatus (warning, true);
    return true;
}
} // namespace tonekiln::lab
