/*
 * Binds each stage slot to its real function by position; all slots share one type, so a swapped
 * pair would still compile.
 */
#include "proof/ConnectionProof.h"
#include "proof/LabEngineProof.h"
#include "proof/LabProof.h"
#include "proof/LabProofScript.h"
#include "proof/ProofRunners.h"

namespace tonekiln
{
ProofStages proofStages()
{
    return {runLabProof,      runLabEngineProof, runLabProofPlaybackStage, checkLabProofInsertedSources,
            continueLabProof, runConnectionProof};
}
} // namespace tonekiln
