/*
 * Keeps whole project copies in a list with a cursor: recording appends after the cursor, while
 * undo and redo move it and copy the entry it reaches into the project. Each of them also raises
 * the highest revision and restarts the journal delay. Without an earlier reset, the first
 * recorded state becomes the only entry and cannot be undone.
 */
#include "lab/workspace/history/LabEditHistory.h"

namespace tonekiln::lab
{
namespace
{
const char* const viewKeysKept[] = {"loopEnabled", "rulerMode", "gridResolution", "lowerPanel"};
} // namespace

LabEditHistory::LabEditHistory (Clock c)
{
    setClock (std::move (c));
}

void LabEditHistory::setClock (Clock c)
{
    clock = c ? std::move (c) : Clock ([] { return juce::Time::getMillisecondCounterHiRes(); });
}

void LabEditHistory::reset (const Project& project)
{
    history.assign (1, project);
    current = 0;
    highestRevision = project.revision;
}

void LabEditHistory::record (Project& project)
{
    project.revision = juce::jmax (project.revision, highestRevision) + 1;
    if (current < 0)
        reset (project);
    else
    {
        // After two undos from index 4 the cursor is 2, so entries 0 to 2 stay and the new one
        // becomes 3.
        history.resize ((size_t) current + 1);
        history.push_back (project);
        if (history.size() > entryLimit)
            history.erase (history.begin());
        // Taken after the erase: a 201st entry drops the oldest and the cursor stays at 199.
        current = (int) history.size() - 1;
        highestRevision = juce::jmax (highestRevision, project.revision);
    }
    journalDue = clock() + journalDelayMs;
}

bool LabEditHistory::canUndo() const
{
    return current > 0;
}

bool LabEditHistory::canRedo() const
{
    return current >= 0 && (size_t) current + 1 < history.size();
}

bool LabEditHistory::undo (Project& project)
{
    if (!canUndo())
        return false;
    --current;
    restore (project);
    return true;
}

bool LabEditHistory::redo (Project& project)
{
    if (!canRedo())
        return false;
    ++current;
    restore (project);
    return true;
}

void LabEditHistory::restore (Project& project)
{
    const auto kept = project;
    project = history[(size_t) current];
    // A key the live project lacks is removed as well, or the old entry would bring its view
    // setting back.
    for (const auto* key : viewKeysKept)
    {
        if (kept.uiState.extras.contains (key))
            project.uiState.extras.set (key, kept.uiState.extras[key]);
        else
            project.uiState.extras.remove (key);
    }
    // The copied entry carries its old revision; going back from revision 7 to 6 yields 8.
    ++highestRevision;
    project.revision = highestRevision;
    journalDue = clock() + journalDelayMs;
}

bool LabEditHistory::takeDueJournal()
{
    if (journalDue <= 0.0 || clock() < journalDue)
        return false;
    journalDue = 0.0;
    return true;
}
} // namespace tonekiln::lab
