#pragma once

// The runner behind "--render-preview": the configuration the program resolved, the navigation
// proof, a tour of PLAY, KILN and LIBRARY snapshots at three window sizes, the interaction proof,
// then quit. Every file goes into the preview folder.

namespace tonekiln
{
class ProofHost;

void runConnectionProof (ProofHost& host);
} // namespace tonekiln
