// The LAB proof script's wave 2 checks.
#include "proof/LabProofScript.h"

namespace tonekiln
{
void runWave2Stage (ProofHost&, ProofChecks& checks)
{
    checks.check (false, "the wave 2 checks are not built yet");
}
} // namespace tonekiln
