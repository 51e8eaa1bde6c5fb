/*
 * Copies files through a temporary that is filled, checked and synced before it gets its final
 * name, so a partly written copy does not appear under that name. copyToFreeName picks a name,
 * lets copyIntoTemporary fill the temporary and then moves it without replacing. A failed copy
 * ends the work at once, while a name taken in the meantime starts another round.
 */
#include "lab/model/ProjectStoreFileCopy.h"

#include <vector>

namespace tonekiln::lab
{
FileWriteResult copyIntoTemporary (const juce::File& source, TempSibling& temporary)
{
    FileWriteResult failed;

    if (!temporary.isValid())
    {
        failed.error = temporary.creationError();
        return failed;
    }

    juce::FileInputStream in (source);
    if (!in.openedOk())
    {
        failed.error = in.getStatus().getErrorMessage();
        return failed;
    }

    {
        // The stream has its own block so that it is closed before the sync below.
        juce::FileOutputStream out (temporary.file(), 1 << 16);
        // JUCE opens an existing file positioned at its end, so the position goes back to 0 and
        // old content is cut off before the first write.
        if (!out.openedOk() || !out.setPosition (0) || !out.truncate().wasOk())
        {
            failed.error = out.getStatus().getErrorMessage();
            return failed;
        }

        std::vector<char> buffer ((size_t) 1 << 20);

        for (;;)
        {
            const int got = in.read (buffer.data(), (int) buffer.size());
            // The status is tested before the count, because a read error would otherwise look
            // like the end of the file and pass as a complete copy.
            if (in.getStatus().failed())
            {
                failed.error = in.getStatus().getErrorMessage();
                return failed;
            }
            if (got <= 0)
                break;
            if (!out.write (buffer.data(), (size_t) got))
            {
                failed.error = out.getStatus().getErrorMessage();
                return failed;
            }
        }

        // Up to 64 KiB can still sit in the stream's buffer, so a full disk may show only after
        // this flush.
        out.flush();
        if (out.getStatus().failed())
        {
            failed.error = out.getStatus().getErrorMessage();
            return failed;
        }
    }

    return temporary.sync();
}

juce::File copyToFreeName (const juce::File& source, const juce::File& folder, const juce::String& prefix,
                           const juce::String& suffix, const juce::String& temporaryEnding)
{
    // Another writer may take the free name between the test and the move; the no-replace move
    // then reports it and the next free name is tried.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto target = folder.getNonexistentChildFile (prefix, suffix, false);
        TempSibling temporary (target, temporaryEnding);

        if (!copyIntoTemporary (source, temporary))
            return {};

        const auto moved = temporary.moveToTargetNoReplace();
        if (moved)
            return target;
        if (!moved.targetExists)
            return {};
    }

    return {};
}
} // namespace tonekiln::lab
