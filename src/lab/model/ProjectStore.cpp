/*
 * Loads a project from the document in its folder, and saves it back through a temporary that is
 * read again before it takes the old file's place. Both directions go through readDocument, so a
 * save has to pass the same size cap, JSON parser and project reader that a later load applies. A
 * save checks the media and the project first, then writes, verifies, checkpoints the old file and
 * renames. The caller's project gets its new time only after the rename. Failures return false
 * with one message.
 */
#include "lab/model/ProjectStore.h"

#include "base/AtomicFile.h"
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectStoreFileCopy.h"

namespace tonekiln::lab
{
namespace
{
const juce::String documentName ("project.json");
const juce::String keptSuffix (" The file was kept unchanged; earlier versions are in checkpoints/.");
const juce::String unchangedSuffix (" The last saved version is unchanged.");

// The hook is built on first use, and the returned reference lets the setter and the save share
// that one object.
std::function<void (const juce::File&)>& readBackHook()
{
    static std::function<void (const juce::File&)> hook;
    return hook;
}

// Local time in whole seconds, using only characters that a file name may hold. Two copies made in
// the same second get the same stamp; copyToFreeName then tells them apart by a number.
juce::String fileNameStamp()
{
    return juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
}

juce::File newestCheckpoint (const juce::File& folder)
{
    const auto newer = [] (const juce::File& a, const juce::File& b)
    {
        // Equal times are settled by the names in natural order, where a run of digits compares as
        // a number, so a name ending in 10 counts as newer than one ending in 2.
        const auto ta = a.getLastModificationTime(), tb = b.getLastModificationTime();
        return ta != tb ? ta > tb : a.getFileName().compareNatural (b.getFileName()) > 0;
    };

    // An invalid File means that nothing was found yet, and it is also the answer when there are
    // no checkpoints.
    juce::File newest;
    for (const auto& entry :
         folder.getChildFile ("checkpoints").findChildFiles (juce::File::findFiles, false, "project-*.json"))
        if (newest == juce::File() || newer (entry, newest))
            newest = entry;
    return newest;
}

/** What is left of earlier saves when "project.json" is gone, so the user knows where to look. */
juce::String leftoversNote (const juce::File& folder)
{
    // Both notes can apply at once. Each begins with a space because the caller appends the result
    // to a finished sentence; with nothing found the text stays empty.
    juce::String note;

    if (!findStaleTemporaries (folder, documentName, ".tmp").isEmpty())
        note << " An interrupted save left a temporary file in the folder.";

    if (const auto checkpoint = newestCheckpoint (folder); checkpoint != juce::File())
        note << " The newest earlier version is checkpoints/" << checkpoint.getFileName() << ".";

    return note;
}

struct DocumentReading
{
    bool ok = false;
    bool parsed = false; // the text was JSON; the message is then the reader's
    juce::String message;
};

DocumentReading readDocument (const juce::File& file, Project& project)
{
    DocumentReading reading;
    juce::MemoryBlock bytes;

    if (!readFileCapped (file, maximumProjectFileBytes, bytes))
    {
        // The size is asked for again only to choose the wording. The text spells out 64 << 20 =
        // 67,108,864 bytes, so it has to change together with maximumProjectFileBytes.
        reading.message = file.getSize() > maximumProjectFileBytes ? "larger than 64 MiB" : "it could not be read";
        return reading;
    }

    juce::var document;
    if (const auto parsed = parseProjectJson (bytes.toString(), document); parsed.failed())
    {
        reading.message = parsed.getErrorMessage();
        return reading;
    }

    reading.parsed = true;
    // The caller's project is handed over only here, after the size and the JSON syntax have
    // passed.
    reading.ok = projectFromJson (document, project, reading.message);
    return reading;
}
} // namespace

// Replaces any hook set before. An empty function switches it off, since the save tests the hook
// before calling it.
void setSaveReadBackHook (std::function<void (const juce::File&)> hook)
{
    readBackHook() = std::move (hook);
}

bool loadProjectFolder (const juce::File& folder, Project& project, juce::String& error)
{
    const auto document = folder.getChildFile (documentName);

    if (!document.existsAsFile())
    {
        error = "No project.json in " + folder.getFileName() + "." + leftoversNote (folder);
        return false;
    }

    const auto reading = readDocument (document, project);
    if (reading.ok)
        return true;

    // ".part", not ".tmp": a leftover of this copy must not read as an interrupted save.
    sweepStaleTemporaries (folder, documentName + ".unreadable-*.json", ".part");
    // The copy's result does not alter the outcome: the load has failed already, and the message
    // speaks of the original, which is only read here.
    copyToFreeName (document, folder, documentName + ".unreadable-" + fileNameStamp(), ".json", ".part");
    error = (reading.parsed ? reading.message : "The project file is damaged (" + reading.message + ").") + keptSuffix;
    return false;
}

bool saveProjectFolder (const juce::File& folder, Project& project, juce::String& error, juce::String* warning)
{
    if (warning != nullptr)
        warning->clear();
    if (!folder.isDirectory())
    {
        error = "The project folder is unavailable. Nothing was saved.";
        return false;
    }

    for (const auto& asset : project.assets)
    {
        // JUCE reports a size of 0 for a file that does not exist, so one test catches both
        // missing and empty media.
        if (folder.getChildFile (asset.path).getSize() <= 0)
        {
            error = "Project media is missing (" + asset.sourceName + "). Nothing was saved.";
            return false;
        }
    }

    juce::String invalid;
    if (!project.validate (invalid))
    {
        error = "The project is not valid and was not saved: " + invalid;
        return false;
    }

    // The new time goes into a copy, so a save that fails further down leaves the caller's
    // updatedAt as it was.
    Project written (project);
    written.updatedAt = nowIso8601();
    const auto text = projectToJsonText (written);

    const auto target = folder.getChildFile (documentName);

    sweepStaleTemporaries (folder, documentName, ".tmp");
    TempSibling temporary (target, ".tmp");
    if (!temporary.isValid())
    {
        error = "The project could not be written." + unchangedSuffix;
        return false;
    }

    if (const auto stored = temporary.write (text.toRawUTF8(), text.getNumBytesAsUTF8()); !stored)
    {
        error = stored.error.isNotEmpty() ? "The project could not be written (" + stored.error + ")." + unchangedSuffix
                                          : "The project could not be written." + unchangedSuffix;
        return false;
    }

    if (auto& hook = readBackHook())
        hook (temporary.file());

    // The text is read into a separate project that is then dropped; only whether it reads back
    // matters.
    Project verified;
    if (const auto reading = readDocument (temporary.file(), verified); !reading.ok)
    {
        const auto problem = reading.parsed ? reading.message : juce::String ("Project file is not a JSON object.");
        error = "The written project did not verify (" + problem + ")." + unchangedSuffix;
        return false;
    }

    // A first save has nothing to keep. Later ones copy the old file instead of moving it, so
    // project.json stays in place until the rename, and a failed copy stops the save before
    // anything is replaced.
    if (target.existsAsFile())
    {
        const auto checkpoints = folder.getChildFile ("checkpoints");
        sweepStaleTemporaries (checkpoints, "project-*.json", ".tmp");
        if (!checkpoints.createDirectory().wasOk() || !checkpoints.isDirectory() ||
            copyToFreeName (target, checkpoints, "project-" + fileNameStamp(), ".json", ".tmp") == juce::File())
        {
            error = "The previous version could not be checkpointed. Nothing was replaced.";
            return false;
        }
    }

    const auto committed = temporary.replaceTarget();
    if (!committed)
    {
        error = "The project could not be committed." + unchangedSuffix;
        return false;
    }
    if (!committed.durable && warning != nullptr)
        *warning = "The project was saved, but the system could not confirm it is on disk; a power loss could "
                   "still undo this save.";

    project.updatedAt = written.updatedAt;
    return true;
}
} // namespace tonekiln::lab
