#pragma once

// Crash-safe file writing: every file the program writes goes through a uniquely named
// temporary sibling that is checked, synced and renamed into place.

#include <juce_core/juce_core.h>

#include <functional>

namespace tonekiln
{
/** The outcome of one file store: success, or the system's reason for the failure. */
struct FileWriteResult
{
    bool ok = false;
    bool targetExists = false; // a no-replace move found the target already there
    juce::String error;
    bool durable = true; // false: the file is in place, but its folder could not be synced to disk

    explicit operator bool() const noexcept { return ok; }
};

/** The steps of an atomic store, named so tests can make any one of them fail. */
enum class FileWriteStep
{
    createTemporary,
    write,
    flush,
    rename,
    syncFolder
};

/** Test seam: when set and returning true for a step, that step fails as if the system refused it. */
void setFileWriteFault (std::function<bool (FileWriteStep)> fault);

/** A uniquely named, exclusively created, initially empty temporary sibling of a target file.
    The temporary is removed on destruction unless it was moved into place. While it exists it holds
    an advisory lock (flock) on the file, which tells any sweep that its writer is still at work. */
class TempSibling
{
public:
    /** Creates "<target name>.<random><ending>" beside the target (the target's folder must exist). */
    TempSibling (const juce::File& target, const juce::String& ending);
    ~TempSibling();

    TempSibling (const TempSibling&) = delete;
    TempSibling& operator= (const TempSibling&) = delete;

    bool isValid() const noexcept { return created; }
    const juce::String& creationError() const noexcept { return error; }
    const juce::File& file() const noexcept { return temp; }
    const juce::File& target() const noexcept { return finalFile; }

    /** How many UTF-8 bytes a temporary's name adds to its target's name for the given ending. */
    static size_t nameOverheadBytes (const juce::String& ending);

    /** Writes all bytes to the temporary (checked) and syncs it. */
    FileWriteResult write (const void* data, size_t size);

    /** Fills the temporary with the bytes of the source file and syncs it: a copy-on-write clone where
        the file system offers one, else a checked byte copy. Never a hard link, so nothing done to the
        copy can reach the source. */
    FileWriteResult copyFrom (const juce::File& source);

    /** Syncs the temporary's contents (for callers that wrote it through their own stream). */
    FileWriteResult sync();

    /** Renames the temporary over the target, then syncs the folder (a failed sync leaves the result
        ok but not durable). */
    FileWriteResult replaceTarget();

    /** Moves the temporary to the target only when no file of that name exists, then syncs the folder
        as replaceTarget does. */
    FileWriteResult moveToTargetNoReplace();

private:
    juce::File finalFile, temp;
    int lockFd = -1;
    bool created = false, moved = false;
    juce::String error;
};

/** The names of a family of temporaries that count as this program's. */
enum class TemporaryNames
{
    anyForm,       // "<name>.<12 hex><ending>", and the plain "<name><ending>" of earlier versions
    withRandomPart // only "<name>.<12 hex><ending>": in a folder the user chose a plain name may be another program's
};

/** Temporaries in the folder that their writers left behind: files of the family (a name matching
    the wildcard, the ending) which no running writer holds locked. */
juce::Array<juce::File> findStaleTemporaries (const juce::File& folder, const juce::String& nameWildcard,
                                              const juce::String& ending,
                                              TemporaryNames names = TemporaryNames::anyForm);

/** Deletes the stale temporaries of a family (as found above); returns how many were deleted. */
int sweepStaleTemporaries (const juce::File& folder, const juce::String& nameWildcard, const juce::String& ending,
                           TemporaryNames names = TemporaryNames::anyForm);

/** Writes bytes to the target through a temporary sibling with the given ending; the target holds
    either its old or its new bytes whatever happens. Not durable when the folder sync failed. */
FileWriteResult writeAtomically (const juce::File& target, const void* data, size_t size,
                                 const juce::String& temporaryEnding = ".tmp");
FileWriteResult writeAtomically (const juce::File& target, const juce::String& utf8Text,
                                 const juce::String& temporaryEnding = ".tmp");

/** Moves a finished temporary file to its final name, never replacing an existing file; then syncs
    the folder (a failed sync leaves the result ok but not durable). */
FileWriteResult moveIntoPlaceNoReplace (const juce::File& temporary, const juce::File& target);

/** Syncs a folder's entry table (after a rename or a new file in it). */
bool syncFolder (const juce::File& folder);

/** Reads a whole file when it is no larger than the cap; false for missing, unreadable or oversize files. */
bool readFileCapped (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& out);
} // namespace tonekiln
