#pragma once

// The LAB's edit history: whole copies of the project after each recorded change, the revision rule,
// undo, redo and when the recovery journal falls due. Window-free; the clock is injectable.

#include "lab/model/Project.h"

#include <functional>
#include <vector>

namespace tonekiln::lab
{
class LabEditHistory
{
public:
    /** Milliseconds on a steady counter. */
    using Clock = std::function<double()>;

    /** The clock defaults to the high-resolution millisecond counter. */
    explicit LabEditHistory (Clock clock = {});

    void setClock (Clock clock);

    /** The project alone as the only entry; its revision is the highest seen. */
    void reset (const Project& project);

    /** One recorded change: the project takes the next revision (above every one seen), the entries after the
        current one are cut, the oldest beyond the limit is dropped, and the journal falls due after the delay. */
    void record (Project& project);

    bool canUndo() const;
    bool canRedo() const;

    /** Steps one entry back or forward and puts it in the project, which keeps its own loop, ruler, grid and fold
        settings and takes a new revision; false when there is no entry that way. */
    bool undo (Project& project);
    bool redo (Project& project);

    const std::vector<Project>& entries() const noexcept { return history; }
    /** -1 before the first reset. */
    int index() const noexcept { return current; }

    /** When the journal is due on the clock; 0 when none is scheduled. */
    double journalDueMs() const noexcept { return journalDue; }
    /** True once, when a scheduled journal's time has come; the schedule ends with it. */
    bool takeDueJournal();
    void cancelJournal() noexcept { journalDue = 0.0; }

    static constexpr size_t entryLimit = 200;
    static constexpr double journalDelayMs = 1500.0;

private:
    void restore (Project& project);

    Clock clock;
    std::vector<Project> history;
    int current = -1;
    juce::int64 highestRevision = 0;
    double journalDue = 0.0;
};
} // namespace tonekiln::lab
