// The LAB proof script's wave 1 checks.
#include "proof/LabProofScript.h"

namespace tonekiln
{
void runWave1Stage (ProofHost&, ProofChecks& checks)
{
    checks.check (false, "the wave 1 checks are not built yet");
}
} // namespace tonekiln
