#pragma once

// The clip clipboard: copied clips with their places relative to each other, and pasting them back
// onto lanes (new tracks where a lane has no room).

#include "lab/model/Project.h"

namespace tonekiln::lab
{
struct ClipboardClip
{
    Clip clip;                   // a full copy, its processor entry copied deeply
    int laneOffset = 0;          // track index minus the topmost copied clip's track index
    juce::int64 frameOffset = 0; // start minus the earliest copied start
    juce::String trackName;      // the track it was copied from
};

/** Entries for the listed clips that exist, in list order. */
std::vector<ClipboardClip> copyClips (const Project& project, const juce::StringArray& clipIds);

/** Pastes the entries with their lanes counted from the target lane and their starts from the frame; an
    entry whose media the project lacks is skipped. The result is validated as a whole: when it would not
    pass, nothing is pasted, the result is empty and error (when given) holds the validator's sentence.
    Gives the new clip ids. */
juce::StringArray pasteClips (Project& project, const std::vector<ClipboardClip>& entries, int targetLane,
                              juce::int64 atFrame, juce::String* error = nullptr);

/** Makes the clip's processors array a deep copy of its first entry (nothing when empty), with a fresh
    processor id when asked, so that later edits of one clip never reach another. */
void copyClipProcessor (Clip& clip, bool newProcessorId);
} // namespace tonekiln::lab
