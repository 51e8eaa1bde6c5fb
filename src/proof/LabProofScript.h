#pragma once

// The LAB proof script: the stages that drive the live LAB after the add-sound stage, and what they
// share (comparison texts of the live project, renders, synthetic input).

#include "lab/engine/BounceResult.h"
#include "proof/ProofChecks.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
class ProofHost;
namespace lab
{
class LabWorkspace;
struct Project;
} // namespace lab

/** Runs every stage in order, writes "lab-proof.json" and ends the application (exit code 1 on a failure). */
void continueLabProof (ProofHost& host);

/** The project's "project.json" object without "revision" and "updatedAt" and with an empty "uiState". */
juce::String projectGraph (const lab::Project& project);
/** The value of "tracks" of the same object, and the whole object. */
juce::String tracksText (const lab::Project& project);
juce::String projectText (const lab::Project& project);
int clipCount (const lab::Project& project);
/** The id of the track that holds the clip; empty when none does. */
juce::String trackOfClip (const lab::Project& project, const juce::String& clipId);

/** Renders the live project into its folder's "renders" under the name, in the calling thread; a failed
    render names the file it was to write. */
lab::BounceResult renderProof (ProofHost& host, const juce::String& fileName);
/** Both renders succeeded and wrote the same bytes. */
bool sameRender (const lab::BounceResult& a, const lab::BounceResult& b);
/** Why the renders a check reads failed: each failed render's file name and message, joined by "  /  "; empty when
    every one succeeded. */
juce::String renderErrors (std::initializer_list<const lab::BounceResult*> renders);
/** The largest absolute sample of each channel of a rendered WAV, read back from the file; empty when it
    cannot be read. */
juce::Array<float> renderedChannelPeaks (const juce::File& wav);
/** The text begins as bars.beats.ticks do: digits, a point, digits, a point and three digits. */
bool readsBarsBeatsTicks (const juce::String& text);
/** renderProof, then the render shown on the render card with 40 peak bins of its file. */
lab::BounceResult renderProofToCard (ProofHost& host, const juce::String& fileName);

/** Press, drags and release on the LAB timeline with the modifier flags (left button 16, shift 1, ctrl 2,
    alt 4); each drag point in order, the release at the last one (at the press without drags). */
void proofGesture (ProofHost& host, juce::Point<float> from, std::initializer_list<juce::Point<float>> drags,
                   int modifiers);
/** A clip's body point on the timeline: half its length in, at 0.45 of its lane's height. */
juce::Point<float> clipBodyPoint (lab::LabWorkspace& workspace, const juce::String& clipId);

/** A key press without modifiers, as the LAB key map gets it. */
juce::KeyPress plainProofKey (int code);

/** Readies the LAB for a stage: Channel Settings closed, the EDIT view shown, the REVIEW shelf hidden, the
    Workbench laid out at 1920x1080. */
void prepareLabStage (ProofHost& host);
/** The "*.wav" files directly inside the proof folder's "inputs", in the listing's order. */
juce::Array<juce::File> proofWavInputs (ProofHost& host);
/** A new project with the title holding the first two WAV inputs, "First" at frame 0 and "Second" at 22050,
    each on a new track; true when both additions succeeded. */
bool startTwoWavProject (ProofHost& host, const juce::String& title);

/** The stages, in their order. */
void runSourcingStage (ProofHost& host, ProofChecks& checks);
void runPitchTimeStage (ProofHost& host, ProofChecks& checks);
void runEditingStage (ProofHost& host, ProofChecks& checks);
void runTempoStage (ProofHost& host, ProofChecks& checks);
void runStretchStage (ProofHost& host, ProofChecks& checks);
void runCrossfadeStage (ProofHost& host, ProofChecks& checks);
void runMixerStage (ProofHost& host, ProofChecks& checks);
void runDragOutStage (ProofHost& host, ProofChecks& checks);
void runEffectsStage (ProofHost& host, ProofChecks& checks);
void runRecoveryStage (ProofHost& host, ProofChecks& checks);
void runWave1Stage (ProofHost& host, ProofChecks& checks);
void runWave2Stage (ProofHost& host, ProofChecks& checks);
void runWave3Stage (ProofHost& host, ProofChecks& checks);
void runAppearanceStage (ProofHost& host, ProofChecks& checks);
} // namespace tonekiln
