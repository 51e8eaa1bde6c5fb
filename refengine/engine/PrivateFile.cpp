/*
 * Writes a secret text to a temporary file beside the target and then puts it in the target's
 * place, stopping at the first step that fails.
 */
#include "refengine/engine/PrivateFile.h"

#include <sys/stat.h>

namespace tonekiln::refengine
{
FileWriteResult writePrivateFile (const juce::File& target, const juce::String& text)
{
    TempSibling temporary (target, ".tmp");
    if (!temporary.isValid())
        return {false, false, temporary.creationError()};
    // The mode is narrowed before any byte is written.
    if (::chmod (temporary.file().getFullPathName().toRawUTF8(), 0600) != 0)
        return {false, false, "The file's mode could not be set."};
    const auto bytes = text.toStdString();
    if (auto written = temporary.write (bytes.data(), bytes.size()); !written.ok)
        return written;
    return temporary.replaceTarget();
}
} // namespace tonekiln::refengine
