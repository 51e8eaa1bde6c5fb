/*
 * Covers the round trip of the small JSON file that remembers the last project: labStateText forms
 * the text, writeLabStateFile stores it in the LAB root and lastProjectFolder reads it back.
 * Reading answers with an empty juce::File whenever the stored path can't be reopened, so damage
 * and absence look the same to the caller. Each test works in its own temporary folder. Write
 * failures are forced through a hook that lives outside the test and therefore has to be cleared
 * again.
 */
#include "lab/workspace/LabStateFile.h"
#include "base/AtomicFile.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
// The load result is ignored, so a file that can't be read gives empty text. Callers compare
// contents before and after a write to show that the file was left alone.
juce::String fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toString();
}

/** A project folder under the temporary folder, with a "project.json" unless told otherwise. */
juce::File makeProjectFolder (const tktest::TempFolder& temp, const juce::String& name, bool withProjectFile = true)
{
    const auto folder = temp.child (name);
    folder.createDirectory();
    if (withProjectFile)
        tktest::writeText (folder.getChildFile ("project.json"), "{}");
    return folder;
}

// Clears the write fault when its scope ends, however it is left, so that later writes in the same
// process do not fail too.
struct FaultReset
{
    ~FaultReset() { tonekiln::setFileWriteFault (nullptr); }
};
} // namespace

TEST (LabStateFile, ExactBytes)
{
    EXPECT_EQ (labStateText (juce::File ("/home/me/Documents/KORVEL/LAB/Demo.tkiln")),
               "{\r\n  \"schema\": \"tonekiln.lab_state.v1\",\r\n"
               "  \"lastProject\": \"/home/me/Documents/KORVEL/LAB/Demo.tkiln\"\r\n}");

    // Backslashes doubled, quotes escaped, control characters as escapes, other characters as UTF-8.
    const auto odd = juce::File (juce::String (juce::CharPointer_UTF8 ("/tmp/a\\b \"c\" \x01 d\xc3\xa9mo.tkiln")));
    const auto text = labStateText (odd);
    EXPECT_TRUE (text.contains (juce::String (
        juce::CharPointer_UTF8 ("\"lastProject\": \"/tmp/a\\\\b \\\"c\\\" \\u0001 d\xc3\xa9mo.tkiln\"\r\n}"))))
        << text;

    tktest::TempFolder temp;
    const auto folder = makeProjectFolder (temp, "Demo.tkiln");
    ASSERT_TRUE (writeLabStateFile (temp.path(), folder));
    // Compared as raw bytes, because reading into a string could hide a byte order mark or a
    // changed line ending.
    juce::MemoryBlock bytes;
    ASSERT_TRUE (temp.child ("lab-state.json").loadFileAsData (bytes));
    const auto expected =
        "{\r\n  \"schema\": \"tonekiln.lab_state.v1\",\r\n  \"lastProject\": \"" + folder.getFullPathName() + "\"\r\n}";
    EXPECT_EQ (bytes,
               juce::MemoryBlock (expected.toRawUTF8(), expected.getNumBytesAsUTF8())); // no BOM, no final line end
    EXPECT_EQ (lastProjectFolder (temp.path()), folder);

    // A project folder with a backslash in its name reads back as written.
    const auto slashed = makeProjectFolder (temp, "back\\slash.tkiln");
    ASSERT_TRUE (writeLabStateFile (temp.path(), slashed));
    EXPECT_TRUE (fileBytes (temp.child ("lab-state.json")).contains ("back\\\\slash.tkiln"));
    EXPECT_EQ (lastProjectFolder (temp.path()), slashed);
    // Both successful writes must have cleaned up their temporary files in the LAB root.
    EXPECT_EQ (temp.path().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}

TEST (LabStateFile, ReopenRules)
{
    tktest::TempFolder temp;
    const auto good = makeProjectFolder (temp, "Good.tkiln");
    const auto empty = makeProjectFolder (temp, "Empty.tkiln", false);
    // Puts the path between quotes without escaping it, so it suits only folders whose path has no
    // backslash or quote.
    const auto quoted = [] (const juce::File& f) { return "\"" + f.getFullPathName() + "\""; };

    struct Case
    {
        juce::String text;
        bool reopens;
        const char* what;
    };
    const std::vector<Case> cases = {
        {"{\"schema\": \"tonekiln.lab_state.v1\", \"lastProject\": " + quoted (good) + "}", true, "the written form"},
        {"{\"schema\": \"something.else.v9\", \"lastProject\": " + quoted (good) + "}", true,
         "another schema still reopens"},
        {"{\"lastProject\": " + quoted (good) + "}", true, "no schema"},
        {"{\"lastProject\": 12}", false, "a number"},
        {"{\"lastProject\": \"Good.tkiln\"}", false, "a relative path"},
        {"{\"lastProject\": \"~/Good.tkiln\"}", false, "a home-relative path"},
        {"{\"lastProject\": \"\"}", false, "empty"},
        {"{\"lastProject\": " + quoted (empty) + "}", false, "a folder without project.json"},
        {"{\"lastProject\": " + quoted (good.getChildFile ("project.json")) + "}", false, "a file, not a folder"},
        {"{\"lastProject\": " + quoted (temp.child ("Gone.tkiln")) + "}", false, "a missing folder"},
        {"{\"schema\": \"tonekiln.lab_state.v1\"}", false, "no lastProject"},
        {"[" + quoted (good) + "]", false, "not an object"},
        {"{\"lastProject\": " + quoted (good), false, "cut short"},
        {"", false, "an empty file"},
    };
    for (const auto& c : cases)
    {
        // Each case overwrites the same file, so the reader sees just this text. The good folder
        // exists throughout, which means a refusal comes from the text or the path it names.
        tktest::writeText (temp.child ("lab-state.json"), c.text);
        EXPECT_EQ (lastProjectFolder (temp.path()), c.reopens ? good : juce::File()) << c.what;
    }

    // Invalid UTF-8 is damage, not a path.
    const char invalid[] = "{\"lastProject\": \"/tmp/\xff\xfe\"}";
    // Written as bytes because the text helper takes a string, which could not carry these invalid
    // bytes unchanged. The size is reduced by one to leave out the array's closing zero.
    tktest::writeBytes (temp.child ("lab-state.json"), invalid, sizeof (invalid) - 1);
    EXPECT_EQ (lastProjectFolder (temp.path()), juce::File());

    temp.child ("lab-state.json").deleteFile();
    // With no state file, or no LAB root at all, the answer is the same empty file as for damage.
    EXPECT_EQ (lastProjectFolder (temp.path()), juce::File());
    EXPECT_EQ (lastProjectFolder (juce::File()), juce::File());
}

TEST (LabStateFile, SizeCap)
{
    tktest::TempFolder temp;
    const auto good = makeProjectFolder (temp, "Good.tkiln");
    const auto body = "{\"lastProject\": \"" + good.getFullPathName() + "\"}";

    // Padded with blanks to exactly 1 MiB it is read; one byte more and it counts as damaged.
    const auto atCap = body + juce::String::repeatedString (" ", (int) maximumLabStateBytes - body.length());
    // The padding is counted in characters but the cap in bytes, which agree only while the path
    // is plain ASCII; the size check below confirms it. A body of 60 characters, for instance,
    // gets 1,048,516 blanks to reach 1,048,576.
    tktest::writeText (temp.child ("lab-state.json"), atCap);
    EXPECT_EQ (temp.child ("lab-state.json").getSize(), maximumLabStateBytes);
    EXPECT_EQ (lastProjectFolder (temp.path()), good);

    // Trailing blanks are harmless in JSON, as the read at the cap has just shown, so the extra
    // byte can be refused only for its size.
    tktest::writeText (temp.child ("lab-state.json"), atCap + " ");
    EXPECT_EQ (lastProjectFolder (temp.path()), juce::File());
}

TEST (LabStateFile, FailedWritesKeepTheOldFile)
{
    tktest::TempFolder temp;
    const auto first = makeProjectFolder (temp, "First.tkiln");
    const auto second = makeProjectFolder (temp, "Second.tkiln");
    ASSERT_TRUE (writeLabStateFile (temp.path(), first));
    const auto before = fileBytes (temp.child ("lab-state.json"));

    {
        // Created before the fault is set and held in its own block, so the hook is gone before
        // the checks and writes that follow. Those must fail for their own reasons.
        FaultReset reset;
        tonekiln::setFileWriteFault ([] (tonekiln::FileWriteStep step)
                                     { return step == tonekiln::FileWriteStep::write; });
        EXPECT_FALSE (writeLabStateFile (temp.path(), second));
    }
    // The first project's text must survive byte for byte, with no partly written temporary file
    // beside it.
    EXPECT_EQ (fileBytes (temp.child ("lab-state.json")), before);
    EXPECT_EQ (temp.path().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);

    // A project without a folder leaves the file as it was; a missing LAB root is never created.
    EXPECT_FALSE (writeLabStateFile (temp.path(), juce::File()));
    EXPECT_EQ (fileBytes (temp.child ("lab-state.json")), before);
    const auto missingRoot = temp.child ("no-root");
    EXPECT_FALSE (writeLabStateFile (missingRoot, first));
    EXPECT_FALSE (missingRoot.exists());
    // An empty root is refused even though the project folder itself is valid.
    EXPECT_FALSE (writeLabStateFile (juce::File(), first));
}
