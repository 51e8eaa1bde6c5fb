// The LAB proof script's wave 3 checks.
#include "proof/LabProofScript.h"

namespace tonekiln
{
void runWave3Stage (ProofHost&, ProofChecks& checks)
{
    checks.check (false, "the wave 3 checks are not built yet");
}
} // namespace tonekiln
