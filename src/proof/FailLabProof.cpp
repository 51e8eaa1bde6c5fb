/*
 * Ends the LAB proof early, leaving a one-line JSON file as the reason and a non-zero exit code.
 */
#include "proof/FailLabProof.h"

#include "base/JsonWriter.h"
#include "proof/ProofFiles.h"
#include "proof/ProofHost.h"
#include "proof/ProofRunners.h"

namespace tonekiln
{
juce::String labProofFailureText (const juce::String& message)
{
    auto object = newProofObject();
    setProofKey (object, "passed", false);
    setProofKey (object, "error", message);
    return toJsonOneLine (object);
}

void failLabProof (ProofHost& host, const juce::String& message)
{
    const auto& folder = host.runners().lab.labFolder;
    // The proof can fail before anything else has made this folder.
    folder.createDirectory();
    // The flags select UTF-8 without a byte order mark.
    folder.getChildFile ("lab-proof.json").replaceWithText (labProofFailureText (message), false, false, nullptr);
    host.setExitCode (1);
    host.quit();
}
} // namespace tonekiln
