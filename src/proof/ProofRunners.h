#pragma once

// The self-check runners' state, kept by the Workbench, and their pacing by its 20 Hz timer: the
// Workbench calls beforeTick at the start of every tick and afterTick at its end. The stages are
// stored functions so that the pacing can be exercised on its own.

#include "proof/ProofOptions.h"
#include "proof/ProofState.h"

#include <functional>

namespace tonekiln
{
class ProofHost;

struct ProofStages
{
    using Stage = std::function<void (ProofHost&)>;
    Stage runLabProof, runLabEngineProof, runLabProofPlaybackStage, checkLabProofInsertedSources, continueLabProof,
        runConnectionProof;
};

/** The real runners. */
ProofStages proofStages();

class ProofRunners
{
public:
    explicit ProofRunners (ProofStages stages = proofStages());

    /** Arms the runners the options name; nowMs is the engine proof's start time. */
    void arm (const ProofOptions& options, double nowMs);

    void beforeTick (ProofHost& host);
    void afterTick (ProofHost& host);

    PreviewProofState preview;
    LabProofState lab;
    EngineProofState engine;

private:
    ProofStages stages;
};

/** The high-resolution millisecond counter every proof time is read from. */
double proofNowMs();
} // namespace tonekiln
