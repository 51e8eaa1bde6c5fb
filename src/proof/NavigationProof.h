#pragma once

// Checks that moving between the generation modes keeps each mode's state apart: PLAY always shows a
// text recipe without the KILN source editing, and a KILN draft survives a visit to PLAY.

namespace tonekiln
{
class ProofHost;

/** Writes "navigation-proof.json" into the preview folder; true when both checks hold. The mode on
    entry is the mode on return. */
bool runNavigationProof (ProofHost& host);
} // namespace tonekiln
