/*
 * Checks that media reaches its target by a hard link where possible and by a copy otherwise, and
 * only when the bytes have the expected SHA-256. Inode numbers tell the two ways apart: equal for
 * a link, different for a copy. An existing target is accepted if it matches and otherwise left as
 * it was.
 */
#include "lab/workspace/LinkOrCopyMedia.h"

#include "base/Sha256OfFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace tonekiln;
using namespace tonekiln::lab;

namespace
{
// Gives 0 when the file cannot be examined.
ino_t inodeOf (const juce::File& file)
{
    // The word struct is needed because a function named stat exists too and would hide the type.
    struct stat info
    {
    };
    return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? info.st_ino : 0;
}
} // namespace

TEST (LinkOrCopyMedia, LinksVerifiesAndNeverReplaces)
{
    tktest::TempFolder folder;
    const auto source = folder.child ("stage/assets/a.wav");
    tktest::writeText (source, "the media bytes");
    const auto sha = sha256OfFile (source);
    const auto target = folder.child ("project/assets/a.wav");

    EXPECT_FALSE (linkOrCopyMedia (source, target, juce::String::repeatedString ("0", 64)))
        << "a source that does not have the hash";
    EXPECT_FALSE (target.exists());

    ASSERT_TRUE (linkOrCopyMedia (source, target, sha));
    EXPECT_EQ (inodeOf (target), inodeOf (source)) << "a hard link on one file system";
    EXPECT_TRUE (linkOrCopyMedia (source, target, sha)) << "an identical file already there";
    EXPECT_TRUE (linkOrCopyMedia (target, target, sha)) << "the same file";

    const auto other = folder.child ("project/assets/b.wav");
    tktest::writeText (other, "something else");
    EXPECT_FALSE (linkOrCopyMedia (source, other, sha));
    EXPECT_EQ (other.loadFileAsString(), "something else") << "a different file is never replaced";
    // Naming one file as both source and target does not skip the hash check.
    EXPECT_FALSE (linkOrCopyMedia (other, other, sha));
}

TEST (LinkOrCopyMedia, CopiesWhereNoLinkCanBeMade)
{
    tktest::TempFolder folder;
    const auto source = folder.child ("stage/a.wav");
    tktest::writeText (source, "bytes to copy");
    const auto sha = sha256OfFile (source);
    // /dev/shm is a separate file system, so the link fails with EXDEV and the copy is made.
    const juce::File shm ("/dev/shm");
    if (!shm.isDirectory())
        GTEST_SKIP() << "no second file system";
    // The folder does not exist yet, so the call has to create it; the random part keeps separate
    // runs apart.
    const auto target = shm.getChildFile ("korvel-link-test-" + juce::String::toHexString (juce::Random().nextInt64()))
                            .getChildFile ("a.wav");
    ASSERT_TRUE (linkOrCopyMedia (source, target, sha));
    EXPECT_NE (inodeOf (target), inodeOf (source));
    EXPECT_EQ (target.loadFileAsString(), "bytes to copy");
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1) << "no temporary left";
    // TempFolder does not cover this place, so it is removed by hand.
    target.getParentDirectory().deleteRecursively();
}
