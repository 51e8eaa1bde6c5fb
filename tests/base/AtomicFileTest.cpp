/*
 * Checks that writes through a temporary sibling leave either the old or the new target, and that
 * leftover temporaries can be swept without harming live writers. Each test works in a TempFolder,
 * so a plain file count there reveals stray temporaries. Failing steps are injected through the
 * shared hook that FaultGuard sets and clears, while crashes are played by forked children ended
 * with SIGKILL, which gives them no chance to clean up.
 */
#include "base/AtomicFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace tonekiln;

namespace
{
// Makes one write step fail for as long as the guard lives. The destructor installs an empty
// function instead of restoring an earlier one, so an inner guard would also end the outer guard's
// fault.
struct FaultGuard
{
    explicit FaultGuard (FileWriteStep failing)
    {
        setFileWriteFault ([failing] (FileWriteStep s) { return s == failing; });
    }
    ~FaultGuard() { setFileWriteFault ({}); }
};

// The target counts too, so 1 means that only the target is left.
int siblingCount (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles);
}

/** Another process writing a temporary of the target: it reports the temporary's name and then
    waits, as a writer still at work, until it is killed, as a writer that crashed. */
class ChildWriter
{
public:
    // Returns once the child has reported its path, so by then the temporary exists and its write
    // call has returned. If the pipe or fork fails, pid stays at or below zero and the path is
    // empty.
    ChildWriter (const juce::File& target, const juce::String& ending)
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return;
        pid = ::fork();
        if (pid == 0)
        {
            ::close (fds[0]);
            TempSibling temporary (target, ending);
            temporary.write ("partial", 7);
            const auto line = temporary.file().getFullPathName().toStdString() + "\n";
            if (::write (fds[1], line.data(), line.size()) != (ssize_t) line.size())
                ::_exit (1);
            // Never leaving this scope keeps the TempSibling alive, and SIGKILL later ends the
            // process without running its destructor, so the file stays behind.
            for (;;)
                ::pause();
        }
        ::close (fds[1]);
        std::string line;
        char c = 0;
        // The parent's write end is closed by now, so a child that exits early makes read return 0
        // rather than block forever.
        while (::read (fds[0], &c, 1) == 1 && c != '\n')
            line += c;
        ::close (fds[0]);
        temporary = juce::File (juce::String (line));
    }

    ~ChildWriter() { kill(); }

    void kill()
    {
        // Makes a second call harmless, such as the destructor after an explicit kill. It also
        // matters for pid -1, which would signal every process this one may signal.
        if (pid <= 0)
            return;
        ::kill (pid, SIGKILL);
        // Reaping the child ensures it is really gone before a caller sweeps.
        int status = 0;
        ::waitpid (pid, &status, 0);
        pid = -1;
    }

    juce::File temporary;

private:
    pid_t pid = -1;
};
} // namespace

TEST (AtomicFile, replacesTargetAndLeavesNoTemporary)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("session.json");
    tktest::writeText (target, "old");

    ASSERT_TRUE (writeAtomically (target, juce::String ("new bytes")).ok);
    EXPECT_EQ (target.loadFileAsString(), "new bytes");
    EXPECT_EQ (siblingCount (dir.path()), 1);

    // Empty content is a valid write: the target becomes a zero-length file and is not removed.
    ASSERT_TRUE (writeAtomically (target, juce::String()).ok);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (target.getSize(), 0);
}

TEST (AtomicFile, anyFailingStepKeepsOldBytesAndRemovesTemporary)
{
    // The syncFolder step is left out because it fails only after the new bytes are in place,
    // which aFailedFolderSyncKeepsTheNewFileButIsNotDurable covers.
    for (auto step :
         {FileWriteStep::createTemporary, FileWriteStep::write, FileWriteStep::flush, FileWriteStep::rename})
    {
        tktest::TempFolder dir;
        const auto target = dir.child ("project.json");
        tktest::writeText (target, "old");

        FaultGuard fault (step);
        const auto result = writeAtomically (target, juce::String ("new"), ".tmp");
        EXPECT_FALSE (result.ok) << (int) step;
        EXPECT_TRUE (result.error.isNotEmpty());
        EXPECT_EQ (target.loadFileAsString(), "old");
        EXPECT_EQ (siblingCount (dir.path()), 1) << "temporary left behind at step " << (int) step;
    }
}

TEST (AtomicFile, temporaryNamesAreUniqueAndCarryTheEnding)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("a.wav");
    TempSibling one (target, ".part"), two (target, ".part");
    ASSERT_TRUE (one.isValid() && two.isValid());
    EXPECT_NE (one.file(), two.file());
    EXPECT_TRUE (one.file().getFileName().endsWith (".part"));
    EXPECT_TRUE (one.file().getFileName().startsWith ("a.wav."));
}

TEST (AtomicFile, noReplaceMoveRefusesExistingTarget)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("render.wav");
    tktest::writeText (target, "first");

    TempSibling temp (target, ".partial");
    ASSERT_TRUE (temp.write ("second", 6).ok);
    const auto refused = temp.moveToTargetNoReplace();
    EXPECT_FALSE (refused.ok);
    // This flag lets a caller tell a taken name from other failures.
    EXPECT_TRUE (refused.targetExists);
    EXPECT_EQ (target.loadFileAsString(), "first");

    const auto fresh = dir.child ("fresh.wav");
    TempSibling temp2 (fresh, ".partial");
    ASSERT_TRUE (temp2.write ("x", 1).ok);
    ASSERT_TRUE (temp2.moveToTargetNoReplace().ok);
    EXPECT_EQ (fresh.loadFileAsString(), "x");
    EXPECT_FALSE (temp2.file().exists());
}

TEST (AtomicFile, killedWriterNeverLeavesAMixedTarget)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("session.json");
    // 1 << 20 gives 1,048,576 characters, enough for a kill to have a chance of landing in the
    // middle of a write.
    const juce::String oldText = juce::String::repeatedString ("o", 1 << 20);
    const juce::String newText = juce::String::repeatedString ("n", 1 << 20);
    tktest::writeText (target, oldText);

    // The delays spread the kills over different points of the write loop. The rounds share one
    // target, so after a completed replacement later rounds start from the new text, and a
    // truncated file would still match neither string.
    for (int delayMicros : {0, 200, 1000, 3000, 8000, 20000})
    {
        const pid_t child = ::fork();
        ASSERT_GE (child, 0);
        if (child == 0)
        {
            // The endless loop also keeps the child from running on into the parent's checks.
            for (;;)
                writeAtomically (target, newText);
        }

        ::usleep ((useconds_t) delayMicros);
        ::kill (child, SIGKILL);
        int status = 0;
        ::waitpid (child, &status, 0);

        const auto now = target.loadFileAsString();
        EXPECT_TRUE (now == oldText || now == newText) << "after " << delayMicros << " us";
    }
}

TEST (AtomicFile, sweepsTheTemporariesOfDeadWritersOnly)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("session.json");
    ChildWriter running (target, ".tmp"), crashed (target, ".tmp");
    ASSERT_TRUE (running.temporary.existsAsFile());
    ASSERT_TRUE (crashed.temporary.existsAsFile());
    crashed.kill();

    // This name has no unique middle part, yet it counts as stale. The next three must survive the
    // first sweep: one has another base name, one has "backup" as its middle part, and one has
    // another ending.
    const auto legacy = dir.child ("session.json.tmp");
    const auto otherFamily = dir.child ("other.json.0123456789ab.tmp");
    const auto notATemporary = dir.child ("session.json.backup.tmp");
    const auto otherEnding = dir.child ("session.json.0123456789ab.part");
    for (const auto& f : {legacy, otherFamily, notATemporary, otherEnding})
        tktest::writeText (f, "x");
    TempSibling ours (target, ".tmp");

    const auto stale = findStaleTemporaries (dir.path(), "session.json", ".tmp");
    // The two are the crashed child's file and the legacy one; the running child and this process
    // still hold theirs.
    EXPECT_EQ (stale.size(), 2);
    EXPECT_TRUE (stale.contains (crashed.temporary));
    EXPECT_TRUE (stale.contains (legacy));

    EXPECT_EQ (sweepStaleTemporaries (dir.path(), "session.json", ".tmp"), 2);
    EXPECT_FALSE (crashed.temporary.exists());
    EXPECT_FALSE (legacy.exists());
    for (const auto& f : {running.temporary, ours.file(), otherFamily, notATemporary, otherEnding})
        EXPECT_TRUE (f.existsAsFile()) << f.getFileName();

    // Surviving the sweep by name is not enough: the temporary must still be writable and able to
    // replace the target.
    EXPECT_TRUE (ours.write ("new", 3));
    EXPECT_TRUE (ours.replaceTarget());
    EXPECT_EQ (target.loadFileAsString(), "new");

    running.kill();
    // The wildcard now takes in other.json as well, and the running child has just died, which
    // makes two. The test's own temporary has already become the target.
    EXPECT_EQ (sweepStaleTemporaries (dir.path(), "*.json", ".tmp"), 2) << "the dead writer's and the other family's";
    EXPECT_FALSE (running.temporary.exists());
    EXPECT_TRUE (notATemporary.existsAsFile());
    // A missing folder counts as nothing to sweep.
    EXPECT_EQ (sweepStaleTemporaries (dir.child ("missing"), "*", ".tmp"), 0);
}

TEST (AtomicFile, writersRacingASweepNeverLoseTheirTemporary)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("journal.json");
    const pid_t child = ::fork();
    ASSERT_GE (child, 0);
    if (child == 0)
    {
        // The last value written is 1999, which the parent checks at the end. A failed write turns
        // into exit code 1, since the child cannot report through the parent's assertions.
        for (int i = 0; i < 2000; ++i)
            if (!writeAtomically (target, juce::String (i), ".part"))
                ::_exit (1);
        ::_exit (0);
    }

    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child runs, so sweeps repeat for as long as it is
    // writing.
    while (::waitpid (child, &status, WNOHANG) == 0)
        sweepStaleTemporaries (dir.path(), "journal.json", ".part");
    // The exit code is only meaningful after a normal exit, so this comes first.
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), 0) << "a write failed while a sweep ran beside it";
    EXPECT_EQ (target.loadFileAsString(), "1999");
    EXPECT_EQ (siblingCount (dir.path()), 1);
}

TEST (AtomicFile, readCapRefusesLargerFiles)
{
    tktest::TempFolder dir;
    const auto file = dir.child ("x.json");
    tktest::writeText (file, "12345");
    juce::MemoryBlock block;
    // The cap is inclusive: 5 bytes pass a cap of 5 and fail a cap of 4.
    EXPECT_TRUE (readFileCapped (file, 5, block));
    EXPECT_EQ (block.getSize(), 5u);
    EXPECT_FALSE (readFileCapped (file, 4, block));
    EXPECT_FALSE (readFileCapped (dir.child ("missing"), 4, block));
}

TEST (AtomicFile, copyFromFillsTheTemporaryWithTheSourceAndLeavesTheSourceAlone)
{
    tktest::TempFolder dir;
    juce::MemoryBlock bytes;
    juce::Random random (7);
    // That is 3,145,745 bytes; the extra 17 keep the size off a round block boundary, so a lost
    // tail would show.
    bytes.setSize ((3u << 20) + 17);
    random.fillBitsRandomly (bytes.getData(), bytes.getSize());
    const auto source = dir.child ("source.wav");
    tktest::writeBytes (source, bytes.getData(), bytes.getSize());

    const auto target = dir.child ("copy.wav");
    {
        TempSibling temp (target, ".part");
        // These 29 bytes must vanish, which shows that copyFrom replaces earlier content instead
        // of appending to it.
        ASSERT_TRUE (temp.write ("longer old bytes that must go", 29).ok);
        ASSERT_TRUE (temp.copyFrom (source).ok);
        EXPECT_TRUE (temp.file().hasIdenticalContentTo (source));
        ASSERT_TRUE (temp.moveToTargetNoReplace().ok);
    }
    EXPECT_TRUE (target.hasIdenticalContentTo (source));

    // The copy is a file of its own: changing it never reaches the source.
    tktest::writeText (target, "changed");
    juce::MemoryBlock after;
    ASSERT_TRUE (source.loadFileAsData (after));
    EXPECT_EQ (after, bytes);

    for (auto step : {FileWriteStep::write, FileWriteStep::flush})
    {
        // Creating the temporary is not faulted here, so the failure comes from the copy.
        FaultGuard fault (step);
        TempSibling temp (dir.child ("failed.wav"), ".part");
        EXPECT_FALSE (temp.copyFrom (source).ok) << (int) step;
    }

    TempSibling missing (dir.child ("none.wav"), ".part");
    const auto refused = missing.copyFrom (dir.child ("no such source"));
    EXPECT_FALSE (refused.ok);
    EXPECT_TRUE (refused.error.isNotEmpty());
}

TEST (AtomicFile, nameOverheadMatchesTheTemporaryNames)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("Kick.wav");
    TempSibling temp (target, ".part");
    ASSERT_TRUE (temp.isValid());
    // The overhead is counted in UTF-8 bytes, not characters: the temporary's name is the 8 bytes
    // of "Kick.wav" plus the overhead for this ending.
    EXPECT_EQ (temp.file().getFileName().getNumBytesAsUTF8(),
               target.getFileName().getNumBytesAsUTF8() + TempSibling::nameOverheadBytes (".part"));
}

TEST (AtomicFile, aFailedFolderSyncKeepsTheNewFileButIsNotDurable)
{
    tktest::TempFolder dir;
    const auto target = dir.child ("session.json");
    tktest::writeText (target, "old");
    const auto moved = dir.child ("render.wav");

    {
        const FaultGuard fault (FileWriteStep::syncFolder);
        const auto replaced = writeAtomically (target, juce::String ("new"));
        // Success and durability are reported separately: the rename has happened, so the write is
        // ok, but the failed folder sync leaves durable false.
        EXPECT_TRUE (replaced.ok);
        EXPECT_FALSE (replaced.durable);
        EXPECT_EQ (target.loadFileAsString(), "new");

        TempSibling temp (moved, ".part");
        ASSERT_TRUE (temp.write ("audio", 5).ok);
        const auto placed = temp.moveToTargetNoReplace();
        EXPECT_TRUE (placed.ok);
        EXPECT_FALSE (placed.durable);
        EXPECT_EQ (moved.loadFileAsString(), "audio");
    }
    // The two are session.json and render.wav, so neither path left a temporary.
    EXPECT_EQ (siblingCount (dir.path()), 2);
    // The guard is gone, so the folder sync runs unhindered and durable is true again.
    EXPECT_TRUE (writeAtomically (target, juce::String ("newer")).durable);
}
