/*
 * Keeps one recovery copy per project ID, wrapped in a JSON object with a schema, a time, the
 * project folder's path and the project itself. Writing fills a temporary and lets it replace the
 * journal named after the ID, so repeated writes do not pile up. Listing reads the wrappers back,
 * passes over those it cannot use, deletes those that a save has overtaken and sorts the rest. The
 * ID must have UUID form before it is used as a file name.
 */
#include "lab/model/RecoveryJournal.h"

#include "base/AtomicFile.h"
#include "base/JsonWriter.h"
#include "base/RuntimeConfig.h"
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectStore.h"

#include <algorithm>
#include <filesystem>
#include <optional>

namespace tonekiln::lab
{
namespace
{
juce::File recoveryFolder (const juce::File& labRoot)
{
    return labRoot.getChildFile ("recovery");
}

// Uses the same size cap and parser as loading a project. Success means only that the text was
// JSON, so callers still test for an object.
bool readJsonCapped (const juce::File& file, juce::var& value)
{
    juce::MemoryBlock bytes;
    return readFileCapped (file, maximumProjectFileBytes, bytes) && parseProjectJson (bytes.toString(), value).wasOk();
}

/** The file's modification time at the file system's own resolution; the framework's time here is in
    whole seconds, which would make a save and a journal of the same second look equally new. */
std::optional<std::filesystem::file_time_type> modifiedAt (const juce::File& file)
{
    // With the error_code form a missing file gives an empty optional instead of an exception.
    std::error_code error;
    const auto time = std::filesystem::last_write_time (file.getFullPathName().toStdString(), error);
    return error ? std::nullopt : std::optional (time);
}

/** True when the folder's saved project is the journal's project and at least as new as the journal. */
bool savedCopySupersedes (const juce::File& packageFolder, const juce::String& projectId, const juce::File& journal)
{
    const auto saved = packageFolder.getChildFile ("project.json");
    const auto savedAt = modifiedAt (saved), journalAt = modifiedAt (journal);
    // Equal times count in favour of the save. If either time is unknown the journal is kept, and
    // the saved file is parsed only once the times allow it.
    if (!saved.existsAsFile() || !savedAt || !journalAt || *savedAt < *journalAt)
        return false;

    // The folder may hold a different project by now, and a save of that one says nothing about
    // this journal. The IDs are compared without regard to case.
    juce::var document;
    return readJsonCapped (saved, document) && document.isObject() &&
           document.getProperty ("projectId", {}).isString() &&
           document.getProperty ("projectId", {}).toString().equalsIgnoreCase (projectId);
}
} // namespace

bool writeRecoveryJournal (const juce::File& labRoot, const Project& project, const juce::File& projectFolder,
                           juce::String& error, juce::String* warning)
{
    if (warning != nullptr)
        warning->clear();

    // The id names the journal file; only the id form can never step out of the folder.
    if (labRoot == juce::File() || !isUuid (project.projectId))
    {
        error = "No LAB folder for the recovery journal.";
        return false;
    }

    const auto folder = recoveryFolder (labRoot);
    if (!folder.createDirectory().wasOk() || !folder.isDirectory())
    {
        error = "The recovery folder could not be created.";
        return false;
    }

    auto* object = new juce::DynamicObject();
    // The var takes shared ownership of the new object at once, so it is freed on every path; the
    // raw pointer serves only to set the properties.
    const juce::var journal (object);
    object->setProperty ("schema", recoverySchemaId);
    object->setProperty ("writtenAt", nowIso8601());
    // A project without a folder gets a null package. The listing passes over such a journal,
    // since it accepts only an absolute path there.
    object->setProperty ("package",
                         projectFolder == juce::File() ? juce::var() : juce::var (projectFolder.getFullPathName()));
    object->setProperty ("project", projectToJson (project));
    const auto text = toJsonOneLine (journal);

    const auto target = folder.getChildFile (project.projectId + ".json");

    sweepStaleTemporaries (folder, target.getFileName(), ".part");
    // The ".part" ending keeps an unfinished journal out of the "*.json" search in the listing.
    TempSibling temporary (target, ".part");
    if (!temporary.isValid() || !temporary.write (text.toRawUTF8(), text.getNumBytesAsUTF8()))
    {
        error = "The recovery journal could not be written.";
        return false;
    }

    // From here on the new journal is in place. A missing disk confirmation therefore leads to a
    // warning and not to a failure.
    const auto finalised = temporary.replaceTarget();
    if (!finalised)
    {
        error = "The recovery journal could not be finalised.";
        return false;
    }
    if (!finalised.durable && warning != nullptr)
        *warning = "The recovery journal was written, but the system could not confirm it is on disk; a power "
                   "loss could still lose it.";

    return true;
}

std::vector<RecoveryEntry> listRecoveryJournals (const juce::File& labRoot)
{
    std::vector<RecoveryEntry> entries;
    if (labRoot == juce::File())
        return entries;

    sweepStaleTemporaries (recoveryFolder (labRoot), "*.json", ".part");
    for (const auto& file : recoveryFolder (labRoot).findChildFiles (juce::File::findFiles, false, "*.json"))
    {
        juce::var journal;
        // A journal that fails this or one of the next checks is skipped but stays on disk; only a
        // superseded one is deleted.
        if (!readJsonCapped (file, journal) || !journal.isObject())
            continue;

        const auto schema = journal.getProperty ("schema", {});
        if (!schema.isString() || schema.toString() != recoverySchemaId)
            continue;

        RecoveryEntry entry;
        entry.journalFile = file;
        entry.journalTime = file.getLastModificationTime();

        juce::String ignored;
        if (!projectFromJson (journal.getProperty ("project", {}), entry.project, ignored))
            continue;

        const auto package = journal.getProperty ("package", {});
        // The text is tested first because juce::File expects an absolute path and would resolve a
        // relative one against the working directory.
        if (!package.isString() || !isAbsolutePathText (package.toString()))
            continue;

        entry.packageFolder = juce::File (package.toString());
        if (!entry.packageFolder.isDirectory())
            continue;

        // This comes last because it needs both the project's ID and a folder known to exist.
        if (savedCopySupersedes (entry.packageFolder, entry.project.projectId, file))
        {
            file.deleteFile();
            continue;
        }

        entries.push_back (std::move (entry));
    }

    // JUCE's file times are in whole seconds here, so ties can occur; the stable sort leaves tied
    // journals in the order the search found them.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const RecoveryEntry& a, const RecoveryEntry& b) { return a.journalTime > b.journalTime; });
    return entries;
}

void deleteRecoveryJournal (const juce::File& labRoot, const juce::String& projectId)
{
    // The ID becomes a file name and also a sweep pattern, so its form has to exclude separators
    // and wildcards that could reach other files.
    if (labRoot == juce::File() || !isUuid (projectId))
        return;

    const auto folder = recoveryFolder (labRoot);
    folder.getChildFile (projectId + ".json").deleteFile();
    sweepStaleTemporaries (folder, projectId + ".json", ".part");
}
} // namespace tonekiln::lab
