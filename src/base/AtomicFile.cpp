/*
 * Stores a file by filling a randomly named sibling, syncing it and renaming it to the final name,
 * so a reader of that name finds the old content or the new. TempSibling carries this path:
 * creation, then write, copyFrom or sync, then one of the two moves, with its destructor deleting
 * a temporary that was not moved. It keeps a flock for its lifetime, and the find and sweep
 * functions try the same lock to tell abandoned temporaries from those in use. One settable fault
 * function is consulted by the steps and can make them fail.
 */
#include "base/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace tonekiln
{
namespace
{
std::function<bool (FileWriteStep)>& faultSeam()
{
    static std::function<bool (FileWriteStep)> seam;
    return seam;
}

bool injected (FileWriteStep step)
{
    auto& seam = faultSeam();
    // An empty function counts as no fault, so nothing fails until setFileWriteFault has installed
    // one.
    return seam && seam (step);
}

juce::String errnoText (int code)
{
    return juce::String (std::strerror (code));
}

FileWriteResult failure (const juce::String& text)
{
    FileWriteResult r;
    r.error = text;
    return r;
}

FileWriteResult success()
{
    FileWriteResult r;
    r.ok = true;
    return r;
}

constexpr int randomSuffixLength = 12;

juce::String randomSuffix()
{
    // Padding comes before the cut because toHexString drops leading zeros: 0x1f becomes sixteen
    // digits and then "00000000001f". The suffix thus always has the 12 digits that
    // isTemporaryOfFamily looks for.
    juce::Random random;
    return juce::String::toHexString ((juce::int64) random.nextInt64())
        .paddedLeft ('0', 16)
        .getLastCharacters (randomSuffixLength);
}

/** Copies everything from one open file to another, each read and write checked; 0 or an errno. */
int copyBytes (int from, int to)
{
    std::vector<char> buffer ((size_t) 1 << 20);

    for (;;)
    {
        const auto got = ::read (from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;

        // write may accept fewer bytes than asked: if 600 of 1000 are taken, the next pass starts
        // at offset 600 with 400 left.
        for (ssize_t done = 0; done < got;)
        {
            const auto n = ::write (to, buffer.data() + done, (size_t) (got - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            done += n;
        }
    }
}

bool sameFile (const struct stat& a, const struct stat& b)
{
    // Inode numbers are unique only within one device, so both fields must match.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/** True when the descriptor still names the file at the path (no sweep removed or replaced it). */
bool stillLinkedAs (int fd, const char* path)
{
    struct stat opened = {};
    struct stat named = {};
    // Comparing the open file with the path catches a name that was deleted and then created again
    // as another file; lstat keeps a symbolic link at the path from passing as its target.
    return ::fstat (fd, &opened) == 0 && S_ISREG (opened.st_mode) && opened.st_nlink > 0 &&
           ::lstat (path, &named) == 0 && sameFile (opened, named);
}

/** Whether a file name is "<name>.<12 hex><ending>" or (when any form counts) "<name><ending>", with a name
    matching the wildcard. */
bool isTemporaryOfFamily (const juce::String& fileName, const juce::String& nameWildcard, const juce::String& ending,
                          TemporaryNames names)
{
    if (!fileName.endsWith (ending))
        return false;

    auto name = fileName.dropLastCharacters (ending.length());
    constexpr int randomLength = 13; // "." and 12 hex digits
    const auto random = name.getLastCharacters (randomLength);
    // With ending ".part", "kick.wav.0123456789ab.part" leaves "kick.wav.0123456789ab"; the last
    // 13 characters pass this test and "kick.wav" is matched against the wildcard, with case
    // counting.
    if (random.length() == randomLength && random[0] == '.' && random.substring (1).containsOnly ("0123456789abcdef"))
    {
        const auto withoutRandom = name.dropLastCharacters (randomLength);
        if (withoutRandom.isNotEmpty() && withoutRandom.matchesWildcard (nameWildcard, false))
            return true;
    }
    return names == TemporaryNames::anyForm && name.isNotEmpty() && name.matchesWildcard (nameWildcard, false);
}

/** Opens a temporary and takes its lock when no writer holds it; -1 when it is held, gone or unreadable. */
int lockAbandoned (const juce::File& file)
{
    const auto pathName = file.getFullPathName();
    const char* path = pathName.toRawUTF8();
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from hanging on a FIFO
    // that happens to carry a matching name.
    const int fd = ::open (path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;

    // A writer locks its temporary right after creating it and checks afterwards that it is still
    // linked, so a file locked here is either abandoned or already renamed away (caught below).
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0 || !stillLinkedAs (fd, path))
    {
        ::close (fd);
        return -1;
    }
    // The caller now owns the descriptor and with it the lock, which lasts until the descriptor is
    // closed.
    return fd;
}

juce::Array<juce::File> familyMembers (const juce::File& folder, const juce::String& nameWildcard,
                                       const juce::String& ending, TemporaryNames names)
{
    juce::Array<juce::File> found;
    if (!folder.isDirectory())
        return found;
    // The search does not descend into subfolders and filters by ending only; isTemporaryOfFamily
    // then decides on the full name.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + ending))
        if (isTemporaryOfFamily (file.getFileName(), nameWildcard, ending, names))
            found.add (file);
    return found;
}

int renameNoReplace (const char* from, const char* to)
{
    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;

    // These two codes mean that the file system or the kernel does not support the flag. Any other
    // error, EEXIST included, is the real answer and stays in errno for the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;

    // link also fails with EEXIST when the target is there, so the fallback never replaces a file
    // either. Until the unlink below, both names refer to the same file.
    if (::link (from, to) != 0)
        return -1;

    ::unlink (from);
    return 0;
}
} // namespace

void setFileWriteFault (std::function<bool (FileWriteStep)> fault)
{
    faultSeam() = std::move (fault);
}

bool syncFolder (const juce::File& folder)
{
    if (injected (FileWriteStep::syncFolder))
        return false;

    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;

    // Syncing a file does not make its directory entry durable; after a rename the folder needs an
    // fsync of its own.
    const bool ok = ::fsync (fd) == 0;
    ::close (fd);
    return ok;
}

TempSibling::TempSibling (const juce::File& target, const juce::String& ending) : finalFile (target)
{
    if (injected (FileWriteStep::createTemporary))
    {
        error = "could not create a temporary file";
        return;
    }

    // Only a name that is already taken or a file lost to a sweep leads to another attempt; other
    // open errors end the loop with their own text.
    for (int attempt = 0; attempt < 16 && !created; ++attempt)
    {
        temp = target.getSiblingFile (target.getFileName() + "." + randomSuffix() + ending);
        const auto pathName = temp.getFullPathName();
        const char* path = pathName.toRawUTF8();
        const int fd = ::open (path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

        if (fd >= 0)
        {
            // A sweep may take the new file in the instant before the lock; it is then gone and the
            // next name is tried. A file system without flock leaves it unlocked, and sweeps skip it.
            ::flock (fd, LOCK_EX);
            if (stillLinkedAs (fd, path))
            {
                // The descriptor is kept only for its lock. The other methods open the path again,
                // and closing their descriptors does not release a flock taken through this one.
                lockFd = fd;
                created = true;
            }
            else
                ::close (fd);
        }
        else if (errno != EEXIST)
        {
            error = errnoText (errno);
            break;
        }
    }

    if (!created && error.isEmpty())
        error = "could not create a unique temporary file";
}

size_t TempSibling::nameOverheadBytes (const juce::String& ending)
{
    // One dot, 12 random digits and the ending: 18 bytes for ".part". This must keep step with the
    // name built in the constructor, as dragOutFileName sizes its names by it.
    return 1 + (size_t) randomSuffixLength + ending.getNumBytesAsUTF8();
}

TempSibling::~TempSibling()
{
    // The unlink comes before the lock is released, so a sweep cannot lock the temporary while it
    // is still being discarded. After a successful move the temporary's name is no longer this
    // object's to delete.
    if (created && !moved)
        ::unlink (temp.getFullPathName().toRawUTF8());
    if (lockFd >= 0)
        ::close (lockFd);
}

FileWriteResult TempSibling::write (const void* data, size_t size)
{
    if (!created)
        return failure (error);

    // O_TRUNC makes a repeated call replace the earlier content instead of leaving its tail. With
    // size 0 the loop is skipped and an empty file is synced.
    const int fd = ::open (temp.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return failure (errnoText (errno));

    auto* bytes = static_cast<const char*> (data);
    size_t done = 0;

    while (done < size)
    {
        if (injected (FileWriteStep::write))
        {
            ::close (fd);
            return failure (errnoText (EIO));
        }

        const auto n = ::write (fd, bytes + done, size - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            // Saved first because close may overwrite errno.
            const int code = errno;
            ::close (fd);
            return failure (errnoText (code));
        }
        done += (size_t) n;
    }

    if (injected (FileWriteStep::flush) || ::fsync (fd) != 0)
    {
        ::close (fd);
        return failure (errnoText (EIO));
    }

    // A delayed write error can surface at close, so the store is not reported as successful
    // before it.
    if (::close (fd) != 0)
        return failure (errnoText (errno));

    return success();
}

FileWriteResult TempSibling::copyFrom (const juce::File& source)
{
    if (!created)
        return failure (error);

    const int in = ::open (source.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failure (errnoText (errno));

    const int out = ::open (temp.getFullPathName().toRawUTF8(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0)
    {
        const int code = errno;
        ::close (in);
        return failure (errnoText (code));
    }

    // A clone shares the source's blocks until either side is written, so it costs no reading or
    // writing; file systems without it (ext4, tmpfs) refuse and get the byte copy.
    int code = injected (FileWriteStep::write) ? EIO : 0;
    // The truncation gives the byte copy an empty file to start from, whatever the refused clone
    // did.
    if (code == 0 && ::ioctl (out, FICLONE, in) != 0)
        code = ::ftruncate (out, 0) == 0 ? copyBytes (in, out) : errno;

    if (code == 0 && (injected (FileWriteStep::flush) || ::fsync (out) != 0))
        code = EIO;

    ::close (in);
    // An earlier error takes precedence over one from close, so the reported text names the first
    // failure.
    if (::close (out) != 0 && code == 0)
        code = errno;

    return code == 0 ? success() : failure (errnoText (code));
}

FileWriteResult TempSibling::sync()
{
    if (!created)
        return failure (error);

    // Opened without O_TRUNC, since the content was written elsewhere; Linux allows fsync on a
    // read-only descriptor.
    const int fd = ::open (temp.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failure (errnoText (errno));

    const bool ok = !injected (FileWriteStep::flush) && ::fsync (fd) == 0;
    ::close (fd);
    return ok ? success() : failure (errnoText (EIO));
}

FileWriteResult TempSibling::replaceTarget()
{
    if (!created)
        return failure (error);

    if (injected (FileWriteStep::rename) ||
        ::rename (temp.getFullPathName().toRawUTF8(), finalFile.getFullPathName().toRawUTF8()) != 0)
        return failure (errnoText (errno != 0 ? errno : EIO));

    // Set before the folder sync, whose failure does not undo the rename: the result stays ok and
    // only durable turns false.
    moved = true;
    auto r = success();
    r.durable = syncFolder (finalFile.getParentDirectory());
    return r;
}

FileWriteResult TempSibling::moveToTargetNoReplace()
{
    if (!created)
        return failure (error);

    auto r = moveIntoPlaceNoReplace (temp, finalFile);
    // When the target exists the temporary stays unmoved, and the destructor deletes it.
    moved = r.ok;
    return r;
}

FileWriteResult writeAtomically (const juce::File& target, const void* data, size_t size,
                                 const juce::String& temporaryEnding)
{
    TempSibling temp (target, temporaryEnding);
    if (!temp.isValid())
        return failure (temp.creationError());

    // On a failed write the target has not been touched, and leaving the function removes the
    // temporary.
    if (auto r = temp.write (data, size); !r)
        return r;

    return temp.replaceTarget();
}

FileWriteResult writeAtomically (const juce::File& target, const juce::String& utf8Text,
                                 const juce::String& temporaryEnding)
{
    const char* text = utf8Text.toRawUTF8();
    // The length is taken up to the first zero byte, and the terminator itself is not written.
    return writeAtomically (target, text, std::strlen (text), temporaryEnding);
}

FileWriteResult moveIntoPlaceNoReplace (const juce::File& temporary, const juce::File& target)
{
    errno = 0;
    if (injected (FileWriteStep::rename))
        return failure (errnoText (EIO));

    if (renameNoReplace (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        auto r = failure (errnoText (errno));
        // Lets a caller tell a taken name, where another may be tried, from a real failure;
        // copyForDragOut depends on it.
        r.targetExists = errno == EEXIST;
        return r;
    }

    auto r = success();
    r.durable = syncFolder (target.getParentDirectory());
    return r;
}

juce::Array<juce::File> findStaleTemporaries (const juce::File& folder, const juce::String& nameWildcard,
                                              const juce::String& ending, TemporaryNames names)
{
    juce::Array<juce::File> stale;
    for (const auto& file : familyMembers (folder, nameWildcard, ending, names))
        if (const int fd = lockAbandoned (file); fd >= 0)
        {
            // The lock is dropped right after the check, so the list describes that moment and
            // reserves nothing.
            stale.add (file);
            ::close (fd);
        }
    return stale;
}

int sweepStaleTemporaries (const juce::File& folder, const juce::String& nameWildcard, const juce::String& ending,
                           TemporaryNames names)
{
    int deleted = 0;
    for (const auto& file : familyMembers (folder, nameWildcard, ending, names))
        if (const int fd = lockAbandoned (file); fd >= 0)
        {
            // Unlinked while locked: a writer that locks it after this sees it gone and starts afresh.
            deleted += ::unlink (file.getFullPathName().toRawUTF8()) == 0 ? 1 : 0;
            ::close (fd);
        }
    return deleted;
}

bool readFileCapped (const juce::File& file, juce::int64 maximumBytes, juce::MemoryBlock& out)
{
    out.reset();
    if (!file.existsAsFile())
        return false;

    const auto size = file.getSize();
    if (size > maximumBytes)
        return false;

    juce::FileInputStream in (file);
    if (!in.openedOk())
        return false;

    // Reading one byte past the cap detects a file that grew after the size check: with a cap of
    // 1000, a file now 1200 bytes long yields 1001 and is refused. The content of out counts only
    // when true is returned.
    in.readIntoMemoryBlock (out, (ssize_t) maximumBytes + 1);
    return (juce::int64) out.getSize() <= maximumBytes;
}
} // namespace tonekiln
