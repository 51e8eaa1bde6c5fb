// The LAB proof script's drag-out and start-screen checks.
#include "proof/LabProofScript.h"

namespace tonekiln
{
void runDragOutStage (ProofHost&, ProofChecks& checks)
{
    checks.check (false, "the drag-out and start screen checks are not built yet");
}
} // namespace tonekiln
