// The LAB proof script's appearance and palette checks.
#include "proof/LabProofScript.h"

namespace tonekiln
{
void runAppearanceStage (ProofHost&, ProofChecks& checks)
{
    checks.check (false, "the appearance and palette checks are not built yet");
}
} // namespace tonekiln
