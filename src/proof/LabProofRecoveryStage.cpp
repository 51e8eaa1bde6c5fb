// The LAB proof script's recovery checks: a never-saved project journalled, offered, restored and saved.
#include "proof/LabProofScript.h"

namespace tonekiln
{
void runRecoveryStage (ProofHost&, ProofChecks& checks)
{
    checks.check (false, "the recovery checks are not built yet");
}
} // namespace tonekiln
