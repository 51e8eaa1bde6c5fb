/*
 * Checks, generates and computes lower-case hex strings.
 */
#include "base/HexIds.h"

#include <juce_cryptography/juce_cryptography.h>

namespace tonekiln
{
bool isLowerHex (const juce::String& text, int digits)
{
    if (text.length() != digits)
        return false;

    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // Upper-case digits are refused, so the makers below lower their output to pass this
        // check.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

juce::String newHexId32()
{
    // JUCE's toString writes the UUID without dashes, giving exactly 32 digits.
    return juce::Uuid().toString().toLowerCase();
}

juce::String sha256Hex (const void* data, size_t size)
{
    return juce::SHA256 (data, size).toHexString().toLowerCase();
}
} // namespace tonekiln
