/*
 * Makes random hex strings and compares secrets without stopping at the first difference.
 */
#include "refengine/engine/SecretTokens.h"

#include <sys/random.h>

#include <vector>

namespace tonekiln::refengine
{
juce::String randomHex (int bytes)
{
    std::vector<unsigned char> buffer ((size_t) bytes);
    size_t filled = 0;
    while (filled < buffer.size())
    {
        // getrandom may return fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what is already filled.
        const auto got = ::getrandom (buffer.data() + filled, buffer.size() - filled, 0);
        if (got > 0)
            filled += (size_t) got;
        else if (errno != EINTR)
            std::abort(); // no secure randomness: refusing beats issuing guessable tokens
    }
    return juce::String::toHexString (buffer.data(), bytes, 0).toLowerCase();
}

bool constantTimeEquals (const juce::String& a, const juce::String& b) noexcept
{
    const auto* x = a.toRawUTF8();
    const auto* y = b.toRawUTF8();
    const auto lengthA = a.getNumBytesAsUTF8();
    const auto lengthB = b.getNumBytesAsUTF8();
    // The length flag is needed because b is read in a circle: "abab" against "ab" shows no
    // differing byte.
    unsigned char difference = lengthA == lengthB ? 0 : 1;
    for (size_t i = 0; i < lengthA; ++i)
        difference |= (unsigned char) (x[i] ^ y[i % juce::jmax ((size_t) 1, lengthB)]);
    return difference == 0;
}
} // namespace tonekiln::refengine
