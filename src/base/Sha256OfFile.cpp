#include "base/Sha256OfFile.h"

#include <juce_cryptography/juce_cryptography.h>

namespace tonekiln
{
juce::String sha256OfFile (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};

    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};

    // The hash reads 64 bytes at a time; the buffer turns that into large reads.
    juce::BufferedInputStream buffered (in, 1 << 16);
    const juce::SHA256 hash (buffered);

    if (in.getStatus().failed())
        return {};

    return hash.toHexString().toLowerCase();
}
} // namespace tonekiln
