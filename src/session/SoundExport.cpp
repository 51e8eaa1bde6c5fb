/*
 * Copies a cached WAV to a new path in stages, each returning false with its own message in the
 * error string. The cached file is verified first, then its bytes go to a temporary sibling of the
 * destination, which is read back and hashed. Only a matching hash lets the temporary take the
 * final name.
 */
#include "session/SoundExport.h"

#include "base/AtomicFile.h"
#include "base/HexIds.h"
#include "engine/CachedWavCheck.h"

namespace tonekiln
{
namespace
{
constexpr juce::int64 maximumCachedBytes = 268435456;
} // namespace

bool exportVerifiedCopy (const juce::File& source, const juce::File& destination, const juce::String& sha256,
                         juce::String& error)
{
    error = {};
    // This early test gives a clear message before any work is done; the move at the end still
    // covers a file that appears meanwhile.
    if (destination == source || destination.exists())
    {
        error = "Choose a new export filename; existing files are preserved.";
        return false;
    }

    if (!verifyCachedWav (source, sha256, error))
        return false;

    const auto folder = destination.getParentDirectory();
    if (!folder.isDirectory() && !folder.createDirectory())
    {
        error = "Cannot create export directory.";
        return false;
    }

    // Exports killed part-way leave their temporaries in this folder; only ours with their random part go.
    sweepStaleTemporaries (folder, "*.wav", ".tmp", TemporaryNames::withRandomPart);
    juce::MemoryBlock bytes, written;
    TempSibling temp (destination, ".tmp");
    const bool copied = readFileCapped (source, maximumCachedBytes, bytes) && temp.isValid() &&
                        temp.write (bytes.getData(), bytes.getSize()).ok &&
                        readFileCapped (temp.file(), maximumCachedBytes, written);
    // Hashing the bytes read back covers both the write and a source that changed after
    // verifyCachedWav.
    if (!copied || sha256Hex (written.getData(), written.getSize()) != sha256)
    {
        error = "Export copy failed integrity verification.";
        return false;
    }

    if (!temp.moveToTargetNoReplace().ok)
    {
        error = "Export could not be completed; choose another filename.";
        return false;
    }
    return true;
}
} // namespace tonekiln
