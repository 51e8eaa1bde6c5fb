/*
 * Checks how a sound is copied under a readable name into the Drag Out folder, using real files in
 * a temporary folder. The copying tests build a fresh fixture, call copyForDragOut with a source
 * and a wanted name, then compare the returned file, the error text and what is left in the
 * folder. An empty File as the result means a refusal, with the reason in the error. FaultGuard
 * hooks into the file-writing steps, either to make one fail or to let another file appear just
 * before the rename.
 */
#include "base/DragOutCopy.h"
#include "base/AtomicFile.h"
#include "base/FileNameLength.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace tonekiln;

namespace
{
/** A LAB root that need not exist, and two different sounds to drag. */
struct DragOutFixture
{
    // Declared first because the paths below are built from it, and members are initialised in
    // order of declaration.
    tktest::TempFolder dir;
    juce::File labRoot = dir.child ("Documents/KORVEL/LAB");
    juce::File folder = dir.child ("Documents/KORVEL/Drag Out");
    juce::File kick = dir.child ("cache/kick.wav");
    juce::File snare = dir.child ("cache/snare.wav");

    // The contents differ in bytes and in length, so a comparison by content tells the two sounds
    // apart. The LAB and Drag Out folders are not created here.
    DragOutFixture()
    {
        tktest::writeText (kick, "RIFF kick bytes");
        tktest::writeText (snare, "RIFF snare bytes, longer");
    }

    // Looks one level deep and leaves out hidden files, so a test that must rule out hidden
    // leftovers counts the children itself.
    juce::Array<juce::File> everythingInFolder() const
    {
        return folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false);
    }
};

// Installs a fault for one scope. The destructor clears it even when an assertion leaves the test
// early, so it cannot reach the next test.
struct FaultGuard
{
    explicit FaultGuard (std::function<bool (FileWriteStep)> fault) { setFileWriteFault (std::move (fault)); }
    ~FaultGuard() { setFileWriteFault ({}); }
};
} // namespace

TEST (DragOutCopy, folderIsBesideTheLabRoot)
{
    EXPECT_EQ (dragOutFolder (juce::File ("/home/u/Documents/KORVEL/LAB")),
               juce::File ("/home/u/Documents/KORVEL/Drag Out"));
    EXPECT_EQ (dragOutFolder (juce::File()), juce::File());
}

TEST (DragOutCopy, fileNames)
{
    // Forbidden characters are dropped, not replaced, and the ends are trimmed after that: "#
    // Kick?" becomes " Kick" and then "Kick". When nothing remains, the fallback name is used.
    // Dots stay, but without slashes they no longer form a path.
    const std::pair<juce::String, juce::String> cases[] = {
        {"  Kick  ", "Kick"},
        {"", "Tone Kiln sound"},
        {"   ", "Tone Kiln sound"},
        {"\"#@,;:<>*^|?\\/", "Tone Kiln sound"},
        {"a/b:c", "abc"},
        {"# Kick?", "Kick"},
        {"../../etc/passwd", "....etcpasswd"},
        {"Kick\nSnare\t", "KickSnare"},
        {juce::String::repeatedString ("x", 100), juce::String::repeatedString ("x", 90)},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (dragOutFileName (name), expected) << name;
}

TEST (DragOutCopy, longCharactersStayWithinTheFileNameBytes)
{
    const auto drum = juce::String::charToString ((juce::juce_wchar) 0x1F941);
    // Room that must stay free after the base name: the longest number with its extension, 8
    // bytes, plus what the temporary .part sibling adds.
    const auto suffixBytes = juce::String (" 999.wav").getNumBytesAsUTF8() + TempSibling::nameOverheadBytes (".part");

    // Each drum takes 4 bytes, so 90 of them pass a 90-character limit yet need 360 bytes. The two
    // leading letters shift the character boundaries by 2 bytes, which tests the cut at another
    // alignment.
    for (const auto& name : {juce::String::repeatedString (drum, 90), "ab" + juce::String::repeatedString (drum, 90)})
    {
        const auto base = dragOutFileName (name);
        EXPECT_TRUE (name.startsWith (base));
        // Only whole characters are dropped, so at most 3 bytes of the room may go unused.
        EXPECT_GT (base.getNumBytesAsUTF8(), maximumFileNameBytes - suffixBytes - 4);
        EXPECT_LE (base.getNumBytesAsUTF8() + suffixBytes, maximumFileNameBytes);
    }

    DragOutFixture f;
    juce::String error;
    const auto copy = copyForDragOut (f.labRoot, f.kick, juce::String::repeatedString (drum, 90), error);
    ASSERT_TRUE (copy.existsAsFile()) << error;
    EXPECT_TRUE (copy.hasIdenticalContentTo (f.kick));
    EXPECT_EQ (copy.getFileName(), dragOutFileName (juce::String::repeatedString (drum, 90)) + ".wav");
}

TEST (DragOutCopy, sameSoundIsReusedAndAnotherWithTheSameNameIsNumbered)
{
    DragOutFixture f;
    // A successful call must clear whatever text the caller passed in.
    juce::String error = "stale";

    const auto first = copyForDragOut (f.labRoot, f.kick, "Kick", error);
    EXPECT_EQ (first, f.folder.getChildFile ("Kick.wav"));
    EXPECT_TRUE (error.isEmpty());
    EXPECT_TRUE (first.hasIdenticalContentTo (f.kick));

    EXPECT_EQ (copyForDragOut (f.labRoot, f.kick, "Kick", error), first);
    EXPECT_EQ (f.everythingInFolder().size(), 1);

    const auto second = copyForDragOut (f.labRoot, f.snare, "Kick", error);
    EXPECT_EQ (second, f.folder.getChildFile ("Kick 2.wav"));
    EXPECT_TRUE (second.hasIdenticalContentTo (f.snare));
    // With both files present each sound still finds its own: the snare passes over Kick.wav
    // because the content differs and stops at Kick 2.wav.
    EXPECT_EQ (copyForDragOut (f.labRoot, f.kick, "Kick", error), first);
    EXPECT_EQ (copyForDragOut (f.labRoot, f.snare, "Kick", error), second);

    EXPECT_EQ (copyForDragOut (f.labRoot, f.kick, "<>?", error), f.folder.getChildFile ("Tone Kiln sound.wav"));
    EXPECT_EQ (f.everythingInFolder().size(), 3);
    EXPECT_EQ (f.kick.loadFileAsString(), "RIFF kick bytes");
}

TEST (DragOutCopy, refusalsLeaveNothingBehind)
{
    struct Case
    {
        const char* what;
        std::function<void (DragOutFixture&)> arrange;
        const char* error;
        // Counts only what arrange itself put in the folder, since a refused call must add
        // nothing.
        int filesAfter;
    };
    const Case cases[] = {
        {"missing source", [] (DragOutFixture& f) { f.kick.deleteFile(); },
         "That sound's file is not on this computer yet.", 0},
        {"no LAB root", [] (DragOutFixture& f) { f.labRoot = juce::File(); },
         "The Drag Out folder could not be created.", 0},
        {"folder blocked by a file", [] (DragOutFixture& f) { tktest::writeText (f.folder, "not a folder"); },
         "The Drag Out folder could not be created.", 0},
        {"999 names taken",
         [] (DragOutFixture& f)
         {
             // Fills the plain name and the numbers 2 to 999 with other content, so no name is
             // free and no file can be reused.
             for (int n = 1; n <= 999; ++n)
                 tktest::writeText (f.folder.getChildFile (n == 1 ? "Kick.wav" : "Kick " + juce::String (n) + ".wav"),
                                    "other");
         },
         "Too many dragged-out files with that name.", 999},
    };

    for (const auto& c : cases)
    {
        DragOutFixture f;
        c.arrange (f);
        juce::String error;
        EXPECT_EQ (copyForDragOut (f.labRoot, f.kick, "Kick", error), juce::File()) << c.what;
        EXPECT_EQ (error, c.error) << c.what;
        EXPECT_EQ (f.everythingInFolder().size(), c.filesAfter) << c.what;
    }
}

TEST (DragOutCopy, failedCopyOrMoveRemovesThePartFile)
{
    for (auto step :
         {FileWriteStep::createTemporary, FileWriteStep::write, FileWriteStep::flush, FileWriteStep::rename})
    {
        DragOutFixture f;
        // Returning true makes the chosen step fail, and the other steps run as usual.
        FaultGuard fault ([step] (FileWriteStep s) { return s == step; });
        juce::String error;
        EXPECT_EQ (copyForDragOut (f.labRoot, f.kick, "Kick", error), juce::File()) << (int) step;
        EXPECT_EQ (error, "The sound could not be copied for dragging out.");
        EXPECT_TRUE (f.folder.isDirectory());
        // Counts hidden files too, unlike everythingInFolder, so a leftover part file is found
        // whatever its name.
        EXPECT_EQ (f.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << (int) step;
        EXPECT_EQ (f.kick.loadFileAsString(), "RIFF kick bytes");
    }
}

TEST (DragOutCopy, aNameTakenMeanwhileIsReusedWhenIdenticalElseSkipped)
{
    for (bool identical : {false, true})
    {
        DragOutFixture f;
        const auto taken = f.folder.getChildFile ("Kick.wav");
        bool appeared = false;
        // Plays another program that takes the name between the check and the rename. Returning
        // false lets the rename go ahead, and appeared limits this to the first attempt, so a
        // retry as Kick 2.wav finds its name free.
        FaultGuard fault (
            [&] (FileWriteStep s)
            {
                if (s == FileWriteStep::rename && !appeared)
                {
                    appeared = true;
                    if (identical)
                        f.kick.copyFileTo (taken);
                    else
                        tktest::writeText (taken, "another program's file");
                }
                return false;
            });

        juce::String error;
        const auto copy = copyForDragOut (f.labRoot, f.kick, "Kick", error);
        EXPECT_EQ (copy, identical ? taken : f.folder.getChildFile ("Kick 2.wav")) << error;
        EXPECT_TRUE (copy.hasIdenticalContentTo (f.kick));
        if (!identical)
        {
            EXPECT_EQ (taken.loadFileAsString(), "another program's file");
        }
        EXPECT_EQ (f.folder.findChildFiles (juce::File::findFiles, false, "*.part").size(), 0);
    }
}
