/*
 * Stores a WAV file in the project's media folder under its own hash. The source is checked and
 * hashed, then copied to a temporary beside the final name; the copy is hashed and fully decoded
 * before it replaces the target. Content that is already stored is reused instead. Both paths end
 * by reopening the stored file, from which the asset's format and length are taken.
 */
#include "lab/model/MediaImport.h"

#include "base/AtomicFile.h"
#include "base/HexIds.h"
#include "base/Sha256OfFile.h"
#include "lab/model/MediaImportChecks.h"
#include "lab/model/ProjectStoreFileCopy.h"

namespace tonekiln::lab
{
namespace
{
constexpr juce::int64 maximumWavBytes = (juce::int64) 1 << 31;

ImportResult refused (const juce::String& message)
{
    ImportResult result;
    result.error = message;
    return result;
}
} // namespace

ImportResult importWavIntoProject (const juce::File& source, const juce::File& targetFolder)
{
    if (!source.existsAsFile() || !source.hasFileExtension ("wav"))
        return refused ("Choose a WAV file.");

    const auto size = source.getSize();
    if (size <= 44 || size > maximumWavBytes)
        return refused ("The WAV file size is not supported.");

    {
        const auto reader = openWavReader (source);
        if (auto problem = checkWavReader (reader.get()); problem.isNotEmpty())
            return refused (problem);
    }

    const auto sha256 = sha256OfFile (source);
    // Also keeps a failed hash from becoming part of a file name.
    if (!isSha256Hex (sha256))
        return refused ("The WAV file could not be read.");

    const auto assets = targetFolder.getChildFile ("assets");
    if (!assets.createDirectory().wasOk() || !assets.isDirectory())
        return refused ("The project media folder could not be created.");

    const auto stored = assets.getChildFile (sha256 + ".wav");
    // The name alone does not prove the content, so an existing file is hashed again; a mismatch
    // leads to a fresh copy that replaces it.
    const bool alreadyStored = stored.existsAsFile() && sha256OfFile (stored) == sha256;

    bool durable = true;
    if (!alreadyStored)
    {
        // The length rule keeps projects portable; it is measured on the plain temporary name so
        // the limit does not depend on the random part this program adds.
        const auto plainTemporary = assets.getChildFile (sha256 + ".wav.part");
        sweepStaleTemporaries (assets, "*.wav", ".part");

        // The hash's 64 digits and ".wav.part" take 73 characters, so the folder path with its
        // last separator may use up to 185.
        const int pathLength = plainTemporary.getFullPathName().length();
        if (pathLength >= 259)
            return refused ("The project folder path is too long for Windows (" + juce::String (pathLength) +
                            " characters). Use a shorter LAB folder or project name.");

        TempSibling temporary (stored, ".part");
        if (!copyIntoTemporary (source, temporary))
            return refused ("The sound could not be copied into the project (disk full or no write access?).");

        // Compared with the hash taken earlier, so a source edited in between is refused, as is a
        // faulty copy.
        if (sha256OfFile (temporary.file()) != sha256)
            return refused ("The source file changed while it was being added. Nothing was imported.");

        {
            // This scope closes the reader before the temporary is moved into place.
            const auto reader = openWavReader (temporary.file());
            auto problem = checkWavReader (reader.get());
            if (problem.isEmpty())
                problem = checkWavDecodes (*reader);
            if (problem.isNotEmpty())
                return refused (problem);
        }

        // A file under the final name with other content is replaced here, atomically.
        const auto placed = temporary.replaceTarget();
        if (!placed)
            return refused ("The sound could not be stored in the project.");
        // The file can be in place without being confirmed on disk; that becomes a warning, not a
        // refusal.
        durable = placed.durable;
    }

    const auto reader = openWavReader (stored);
    if (reader == nullptr)
        return refused ("The managed copy could not be read.");

    // A reused file skipped the decode test above, so it is run here.
    if (alreadyStored)
        if (auto problem = checkWavDecodes (*reader); problem.isNotEmpty())
            return refused (problem);

    ImportResult result;
    result.ok = true;
    if (!durable)
        result.warning = "The sound was added, but the system could not confirm its copy is on disk; a power loss "
                         "could still lose it.";
    result.alreadyStored = alreadyStored;
    result.asset.sha256 = sha256;
    // Relative to the target folder, so the record holds wherever that folder is moved.
    result.asset.path = "assets/" + sha256 + ".wav";
    result.asset.kind = "local";
    result.asset.sourceName = source.getFileName();
    result.asset.sampleRate = (int) reader->sampleRate;
    result.asset.channels = (int) reader->numChannels;
    result.asset.frames = reader->lengthInSamples;
    return result;
}
} // namespace tonekiln::lab
