// The LAB's edit history: whole project copies, the revision rule, undo, redo and restore, and the
// recovery journal that each recorded change schedules.
#include "lab/workspace/LabWorkspace.h"

#include "lab/model/LabRoot.h"

namespace tonekiln::lab
{
namespace
{
// Each history entry is a full copy of the project, and undoIndex marks the current one.
// commitEdit cuts off the entries after it and appends the edited project, while undo and redo
// move the index and let restoreHistoryEntry copy that entry back. Both routes give the project a
// revision above highestRevisionSeen and push the journal's due time forward.
constexpr size_t historyLimit = 200;
constexpr double journalDelayMs = 1500.0;
const char* const viewKeysKept[] = {"loopEnabled", "rulerMode", "gridResolution", "lowerPanel"};
} // namespace

bool LabWorkspace::beginEdit (bool)
{
    return true;
}

void LabWorkspace::commitEdit (bool recordUndo)
{
    if (recordUndo)
    {
        project.revision = juce::jmax (project.revision, highestRevisionSeen) + 1;
        projectDirty = true;
        // With no current entry, the already edited project becomes the only one, so this edit has
        // nothing before it to undo to.
        if (undoIndex < 0)
            resetUndoHistory();
        else
        {
            // Drops the redo entries: at index 2 of 5, three stay, the push makes four and the
            // index becomes 3.
            undoHistory.resize ((size_t) undoIndex + 1);
            undoHistory.push_back (project);
            if (undoHistory.size() > historyLimit)
                undoHistory.erase (undoHistory.begin());
            undoIndex = (int) undoHistory.size() - 1;
            highestRevisionSeen = juce::jmax (highestRevisionSeen, project.revision);
        }
        journalDueMs = juce::Time::getMillisecondCounterHiRes() + journalDelayMs;
    }

    pushMixSnapshot();
    updateControls();
    queuePitchTimeRenders();
}

void LabWorkspace::resetUndoHistory()
{
    undoHistory.assign (1, project);
    undoIndex = 0;
    highestRevisionSeen = project.revision;
}

bool LabWorkspace::canUndo() const
{
    return undoIndex > 0;
}

bool LabWorkspace::canRedo() const
{
    // The sign test must come first, since -1 cast to size_t plus 1 wraps to 0.
    return undoIndex >= 0 && (size_t) undoIndex + 1 < undoHistory.size();
}

void LabWorkspace::undo()
{
    if (undoIndex > 0)
    {
        --undoIndex;
        restoreHistoryEntry ("Undone");
    }
    else
        setStatus ("Nothing to undo.", false);
}

void LabWorkspace::redo()
{
    if (canRedo())
    {
        ++undoIndex;
        restoreHistoryEntry ("Redone");
    }
    else
        setStatus ("Nothing to redo.", false);
}

void LabWorkspace::restoreHistoryEntry (const juce::String& verb)
{
    const auto kept = project;
    project = undoHistory[(size_t) undoIndex];
    // View settings follow the live project, so undoing an edit does not flip them; a key absent
    // there is removed.
    for (const auto* key : viewKeysKept)
    {
        if (kept.uiState.extras.contains (key))
            project.uiState.extras.set (key, kept.uiState.extras[key]);
        else
            project.uiState.extras.remove (key);
    }
    // Undoing from revision 5 gives 6, not the entry's old number, and the next edit gets 7.
    ++highestRevisionSeen;
    project.revision = highestRevisionSeen;
    projectDirty = true;
    journalDueMs = juce::Time::getMillisecondCounterHiRes() + journalDelayMs;

    pushMixSnapshot();
    updateControls();
    queuePitchTimeRenders();
    setStatus (verb + "  /  revision " + juce::String (project.revision), false);
}

bool LabWorkspace::writeJournal (juce::String& error)
{
    if (!projectDirty || projectFolder == juce::File())
        return true;
    juce::String warning;
    if (!writeRecoveryJournal (labRootFolder(), project, projectFolder, error, &warning))
        return false;
    // A warning still counts as a written journal.
    if (warning.isNotEmpty())
        setStatus (warning, true);
    return true;
}
} // namespace tonekiln::lab
