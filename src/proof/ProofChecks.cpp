#include "proof/ProofChecks.h"

namespace tonekiln
{
void ProofChecks::check (bool ok, const juce::String& text)
{
    ++count;
    if (!ok)
        failures.add (text);
}
} // namespace tonekiln
