#pragma once

// The LAB's record of its running generation: where candidates go and which outcome was reported.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
struct LabGenerationJob
{
    bool active = false;
    juce::int64 insertSample = 0;
    juce::String projectId;
    juce::String prompt;
    juce::String lastJobState;
    juce::String jobIdBeforeStart;
    juce::int64 projectRevision = 0;
    juce::StringArray knownCandidateIds;
    juce::String replaceTargetClipId;
    juce::String messageBeforeStart;
    bool replaceWithFirst = false;
    bool replaceApplied = false;
    bool notStartedReported = false;
    juce::String outcomeText;     // the job's outcome line once reported
    bool outcomeWarning = false;  // ... and whether it is a warning
    juce::String clipLeftWarning; // why the first result did not replace its edited clip
};
} // namespace tonekiln::lab
