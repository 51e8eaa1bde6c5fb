#pragma once

// The LAB proof behind "--render-lab": a chain of stages over the real LAB workspace, each armed by
// the one before and paced by the Workbench timer, that leave their checks in the LAB proof state.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
class ProofHost;

/** First stage: environment, fixtures, the two-clip gestures, save and reopen, identical bounces,
    then the five-lane project rendered and playing silently on the real device. */
void runLabProof (ProofHost& host);

/** Second stage, 3 seconds into that playback (LabProofPlayback.cpp). */
void runLabProofPlaybackStage (ProofHost& host);

/** The LAB output's callback timing during 1.5 seconds of silent playback at each requested buffer size
    (64, 256, 1024), one record each; the device is left at 1024 frames. */
juce::Array<juce::var> measureCallbackLatency (ProofHost& host);

/** Third stage, once the inserted sources arrived or their deadline passed (LabProofSources.cpp). */
void checkLabProofInsertedSources (ProofHost& host);
void runAddSoundProof (ProofHost& host);

/** The proof script's start, armed by the add-sound stage. */
void startLabProofScript (ProofHost& host);

/** A press at from, a drag through the midpoint to to when they differ, and the release, each
    delivered to the LAB timeline's own mouse handlers. */
void proofTimelineGesture (ProofHost& host, juce::Point<float> from, juce::Point<float> to);

/** The check texts of a stage: copied in from the LAB proof state, written back at the end. */
struct LabProofChecks
{
    explicit LabProofChecks (ProofHost& host);
    void check (bool passed, const juce::String& text);
    void store (int checksAdded);

    ProofHost& host;
    juce::StringArray failures;
};
} // namespace tonekiln
