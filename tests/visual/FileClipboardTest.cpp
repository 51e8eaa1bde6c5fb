#include "visual/FileClipboard.h"
#include "PrivateXServer.h"
#include "support/TestFiles.h"
#include "visual/FileClipboardPayload.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

using namespace tonekiln;

namespace
{
/** Runs the message loop (which serves the clipboard) until the condition holds or time runs out. */
bool pumpUntil (const std::function<bool()>& condition, int milliseconds = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

struct Pasted
{
    bool ok = false;
    juce::String text;
};

/** What another program pastes from the clipboard for the target, read while this one serves it. */
Pasted pasteWithXclip (const juce::String& target)
{
    juce::ChildProcess xclip;
    if (!xclip.start (juce::StringArray{"xclip", "-o", "-selection", "clipboard", "-t", target},
                      juce::ChildProcess::wantStdOut))
        return {};

    if (!pumpUntil ([&] { return !xclip.isRunning(); }))
    {
        xclip.kill();
        return {};
    }
    const auto text = xclip.readAllProcessOutput();
    return {xclip.getExitCode() == 0, text};
}

/** Another program taking the clipboard with a text; it keeps serving until it loses the clipboard. */
void copyTextWithXclip (const juce::String& text)
{
    juce::ChildProcess shell;
    ASSERT_TRUE (shell.start (
        juce::StringArray{"sh", "-c", "printf '%s' \"$0\" | xclip -i -selection clipboard >/dev/null 2>&1", text}, 0));
    ASSERT_TRUE (shell.waitForProcessToFinish (10000));
}

/** Each test owns the clipboard of an X server of its own. */
class FileClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE (server.isRunning()); }

    tktest::PrivateXServer server;
};

juce::File soundFile (const tktest::TempFolder& dir, const juce::String& name)
{
    const auto file = dir.child (name);
    tktest::writeText (file, "RIFF");
    return file;
}
} // namespace

TEST_F (FileClipboardTest, otherProgramsPasteTheFileInEveryForm)
{
    tktest::TempFolder dir;
    const auto file = soundFile (dir, juce::CharPointer_UTF8 ("Kick drum #1 \xc3\xbc \xe9\x9f\xb3.wav"));
    const auto uri = fileUri (file);
    ASSERT_TRUE (uri.contains ("Kick%20drum%20%231%20%C3%BC%20%E9%9F%B3.wav")) << uri;

    FileClipboard clipboard;
    ASSERT_TRUE (putFileOnClipboard (file));
    EXPECT_TRUE (clipboard.ownsClipboard());

    const auto targets = pasteWithXclip ("TARGETS");
    ASSERT_TRUE (targets.ok);
    const auto offered = juce::StringArray::fromLines (targets.text.trim());
    for (auto name : {"TARGETS", "TIMESTAMP", "text/uri-list", "x-special/gnome-copied-files", "UTF8_STRING",
                      "text/plain;charset=utf-8"})
        EXPECT_TRUE (offered.contains (name)) << name << " in " << targets.text;

    const auto uriList = pasteWithXclip ("text/uri-list");
    EXPECT_TRUE (uriList.ok);
    EXPECT_EQ (uriList.text, uri + "\r\n");
    EXPECT_EQ (juce::URL (uriList.text.trim()).getLocalFile(), file);

    const auto copied = pasteWithXclip ("x-special/gnome-copied-files");
    EXPECT_EQ (copied.text, "copy\n" + uri);

    EXPECT_EQ (pasteWithXclip ("UTF8_STRING").text, file.getFullPathName());
    EXPECT_EQ (pasteWithXclip ("text/plain;charset=utf-8").text, file.getFullPathName());
    EXPECT_FALSE (pasteWithXclip ("image/png").ok);
}

TEST_F (FileClipboardTest, aSecondPutReplacesTheFirst)
{
    tktest::TempFolder dir;
    const auto first = soundFile (dir, "first.wav");
    const auto second = soundFile (dir, "second take.wav");

    EXPECT_FALSE (putFileOnClipboard (first)) << "no clipboard owner exists yet";

    {
        FileClipboard clipboard;
        ASSERT_TRUE (clipboard.put (first));
        ASSERT_TRUE (clipboard.put (second));
        EXPECT_EQ (pasteWithXclip ("text/uri-list").text, fileUri (second) + "\r\n");

        EXPECT_FALSE (clipboard.put (dir.child ("missing.wav")));
        EXPECT_FALSE (clipboard.put (juce::File()));
    }

    // Gone with its owner: nothing is left to paste, and nothing serves a vanished object.
    EXPECT_FALSE (pasteWithXclip ("text/uri-list").ok);
    EXPECT_FALSE (putFileOnClipboard (first));
}

TEST_F (FileClipboardTest, losingTheClipboardLeavesTheOwnerQuiet)
{
    tktest::TempFolder dir;
    const auto file = soundFile (dir, "kick.wav");

    FileClipboard clipboard;
    ASSERT_TRUE (clipboard.put (file));

    copyTextWithXclip ("pasted elsewhere");
    EXPECT_TRUE (pumpUntil ([&] { return !clipboard.ownsClipboard(); }));

    // Served by the other program alone, however long this one's loop runs.
    for (int read = 0; read < 2; ++read)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        EXPECT_EQ (pasteWithXclip ("UTF8_STRING").text, "pasted elsewhere");
        EXPECT_EQ (pasteWithXclip ("text/uri-list").text, "pasted elsewhere");
        EXPECT_FALSE (pasteWithXclip ("TARGETS").text.contains ("x-special/gnome-copied-files"));
        EXPECT_FALSE (clipboard.ownsClipboard());
    }

    // Taking it back also ends the other program's xclip.
    EXPECT_TRUE (clipboard.put (file));
    EXPECT_EQ (pasteWithXclip ("text/uri-list").text, fileUri (file) + "\r\n");
}
