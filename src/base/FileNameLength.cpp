/*
 * Measures text one code point at a time to cut it at a byte limit.
 */
#include "base/FileNameLength.h"

namespace tonekiln
{
juce::String cutToUtf8Bytes (const juce::String& text, size_t maximumBytes)
{
    size_t bytes = 0;
    auto end = text.getCharPointer();

    while (!end.isEmpty())
    {
        // With a limit of 3, "a€" needs 1 + 3 bytes, so only "a" remains.
        const auto next = bytes + juce::CharPointer_UTF8::getBytesRequiredFor (*end);
        if (next > maximumBytes)
            break;
        bytes = next;
        ++end;
    }

    return juce::String (text.getCharPointer(), end);
}
} // namespace tonekiln
