#pragma once

// What the self-check runners keep between timer ticks. Everything starts at zero, empty or false:
// a zero countdown, a zero time and step 0 mean not armed.

#include "lab/engine/BounceResult.h"

#include <juce_core/juce_core.h>

namespace tonekiln
{
struct PreviewProofState
{
    juce::File folder;
    int countdown = 0;
    int tickCount = 0; // ticks seen while the countdown is positive
};

/** Where the drop ghost showed a dragged sound, and the artifact id a later check expects. */
struct ProofDropGhost
{
    int lane = -1; // -1: a new track
    juce::int64 startFrame = 0;
    juce::String snapLabel;
    juce::String artifactId;
};

struct LabProofState
{
    juce::File labFolder;
    juce::File projectFolder;
    int labCountdown = 0;
    int checkCount = 0;
    juce::StringArray failures;
    juce::var report;
    lab::BounceResult fiveLaneBounce;
    double playbackStartMs = 0.0;
    juce::int64 callbackBase = 0;
    double addSoundDeadlineMs = 0.0;
    double scriptDeadlineMs = 0.0;
    juce::int64 baseTrackCount = 0;
    juce::int64 candidateDropFrame = 0;
    juce::StringArray retrievedIds;
    ProofDropGhost dropGhost;
};

struct EngineProofState
{
    juce::File folder;
    int step = 0; // 0 idle, 1 waiting to start, 2 waiting for the candidates, 3 waiting for the added track
    double startMs = 0.0;
    juce::var report;
    juce::StringArray failures;
    juce::StringArray kilnCandidateIds;
    juce::String selectedId;
    juce::String kilnPrompt;
    int libraryCount = 0;
    int trackCountBeforeAdd = 0;
    double addClickMs = 0.0;
};
} // namespace tonekiln
