#include "lab/workspace/LinkOrCopyMedia.h"

#include "base/AtomicFile.h"
#include "base/Sha256OfFile.h"

#include <cerrno>
#include <unistd.h>

namespace tonekiln::lab
{
namespace
{
bool holds (const juce::File& file, const juce::String& sha256)
{
    return file.existsAsFile() && sha256OfFile (file) == sha256;
}

/** A copy through a temporary that is checked before it takes the target's name, never over a file. */
bool copyVerified (const juce::File& source, const juce::File& target, const juce::String& sha256)
{
    TempSibling temp (target, ".part");
    if (!temp.isValid() || !temp.copyFrom (source) || sha256OfFile (temp.file()) != sha256)
        return false;
    const auto moved = temp.moveToTargetNoReplace();
    return moved.ok || moved.targetExists;
}
} // namespace

bool linkOrCopyMedia (const juce::File& source, const juce::File& target, const juce::String& expectedSha256)
{
    if (expectedSha256.isEmpty())
        return false;
    if (source == target || target.exists())
        return holds (target, expectedSha256);
    if (!holds (source, expectedSha256) || target.getParentDirectory().createDirectory().failed())
        return false;

    // A file that appears at the target meanwhile (EEXIST) is judged by its content like any other.
    if (::link (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0 && errno != EEXIST &&
        !copyVerified (source, target, expectedSha256))
        return false;
    return holds (target, expectedSha256);
}
} // namespace tonekiln::lab
