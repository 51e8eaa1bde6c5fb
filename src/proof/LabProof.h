#pragma once

// The LAB proof behind "--render-lab": a chain of stages over the real LAB workspace, each armed by
// the one before and paced by the Workbench timer, that leave their checks in the LAB proof state.

#include "engine/LabGenerationRequest.h"
#include "lab/model/Project.h"
#include "lab/workspace/sources/SourceItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonekiln
{
class ProofHost;
struct LabProofState;

/** First stage: environment, fixtures, the two-clip gestures, save and reopen, identical bounces,
    then the five-lane project rendered and playing silently on the real device. */
void runLabProof (ProofHost& host);

/** Second stage, 3 seconds into that playback (LabProofPlayback.cpp). */
void runLabProofPlaybackStage (ProofHost& host);

/** The LAB output's callback timing during 1.5 seconds of silent playback at each requested buffer size
    (64, 256, 1024), one record each, with the size the device chose and the block its callbacks saw
    ("callbackFrames"); the device is left at 1024 frames. */
juce::Array<juce::var> measureCallbackLatency (ProofHost& host);

/** Third stage, once the inserted sources arrived or their deadline passed (LabProofSources.cpp). */
void checkLabProofInsertedSources (ProofHost& host);
void runAddSoundProof (ProofHost& host);

/** A sound of the ADD SOUND panel made from a file of the inputs folder: its artifact id is the file's
    SHA-256 (empty when the file is missing), and it is on disk only when local. */
lab::SourceItem makeProofSourceItem (const juce::File& inputs, int kind, const juce::String& fileName,
                                     const juce::String& label, const juce::String& sampleClass, double seconds,
                                     bool local);

/** The generation request CREATE would have sent, caught in place of the generation itself. */
struct CapturedLabRequest
{
    LabGenerationRequest request;
    bool ran = false;
};
void captureLabGenerateRequest (CapturedLabRequest& captured, const LabGenerationRequest& request);

/** The retrieve-sound callback that only records the ids asked for in the LAB proof state. */
std::function<void (const juce::String& artifactId)> recordRetrievedId (LabProofState& state);

/** A press at from, a drag through the midpoint to to when they differ, and the release, each
    delivered to the LAB timeline's own mouse handlers. */
void proofTimelineGesture (ProofHost& host, juce::Point<float> from, juce::Point<float> to);

/** The last track with that name; null when there is none. */
const lab::Track* lastTrackNamed (const lab::Project& project, const juce::String& name);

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
