// The LAB's edit history: whole project copies, the revision rule, undo, redo and restore.
#include "lab/workspace/LabWorkspace.h"

#include "lab/engine/MixSnapshotBuilder.h"

namespace tonekiln::lab
{
namespace
{
constexpr size_t historyLimit = 200;
const char* const viewKeysKept[] = {"loopEnabled", "rulerMode", "gridResolution", "lowerPanel"};
} // namespace

void LabWorkspace::commitEdit (bool recordUndo)
{
    if (recordUndo)
    {
        project.revision = juce::jmax (project.revision, highestRevisionSeen) + 1;
        projectDirty = true;
        if (undoIndex < 0)
            resetUndoHistory();
        else
        {
            undoHistory.resize ((size_t) undoIndex + 1);
            undoHistory.push_back (project);
            if (undoHistory.size() > historyLimit)
                undoHistory.erase (undoHistory.begin());
            undoIndex = (int) undoHistory.size() - 1;
            highestRevisionSeen = juce::jmax (highestRevisionSeen, project.revision);
        }
        journalDueMs = juce::Time::getMillisecondCounterHiRes() + 1500.0;
    }

    pushMixSnapshot();
    updateControls();
}

void LabWorkspace::resetUndoHistory()
{
    undoHistory.assign (1, project);
    undoIndex = 0;
    highestRevisionSeen = project.revision;
}

bool LabWorkspace::canRedo() const
{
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
    for (const auto* key : viewKeysKept)
    {
        if (kept.uiState.extras.contains (key))
            project.uiState.extras.set (key, kept.uiState.extras[key]);
        else
            project.uiState.extras.remove (key);
    }
    ++highestRevisionSeen;
    project.revision = highestRevisionSeen;
    projectDirty = true;
    journalDueMs = juce::Time::getMillisecondCounterHiRes() + 1500.0;

    pushMixSnapshot();
    updateControls();
    setStatus (verb + "  /  revision " + juce::String (project.revision), false);
}

void LabWorkspace::pushMixSnapshot()
{
    engine.publish (buildMixSnapshot (project, decodedMedia, &effectNodes, false));
}
} // namespace tonekiln::lab
