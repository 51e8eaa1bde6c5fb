/*
 * Checks the text forms in which a file is offered to other programs: first the escaping of its
 * URI, then the full list of clipboard types with their contents.
 */
#include "visual/FileClipboardPayload.h"

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (FileClipboardPayload, urisAreEscapedAndReadBackAsTheSameFile)
{
    const juce::File files[] = {
        juce::File ("/home/u/Kick.wav"),
        juce::File ("/home/u/My Sounds/Kick #1 50%.wav"),
        juce::File (juce::CharPointer_UTF8 ("/home/u/d\xc3\xa9j\xc3\xa0 \xe9\x9f\xb3 \xf0\x9f\xa5\x81.wav")),
        juce::File ("/tmp/a?b&c=d;e+f.wav"),
    };
    // Escaping works on UTF-8 bytes, so é (c3 a9) becomes %C3%A9, while the slashes stay as they
    // are.
    const char* const expected[] = {
        "file:///home/u/Kick.wav",
        "file:///home/u/My%20Sounds/Kick%20%231%2050%25.wav",
        "file:///home/u/d%C3%A9j%C3%A0%20%E9%9F%B3%20%F0%9F%A5%81.wav",
        "file:///tmp/a%3Fb%26c%3Dd%3Be%2Bf.wav",
    };

    for (size_t i = 0; i < std::size (files); ++i)
    {
        const auto uri = fileUri (files[i]);
        EXPECT_EQ (uri, expected[i]);
        EXPECT_EQ (juce::URL (uri).getLocalFile(), files[i]) << uri;
    }
}

TEST (FileClipboardPayload, offersTheFileListForms)
{
    const juce::File file ("/home/u/My Sounds/Kick #1.wav");
    const auto payload = fileClipboardPayload (file);
    const std::string uri = "file:///home/u/My%20Sounds/Kick%20%231.wav";
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"text/uri-list", uri + "\r\n"},
        {"x-special/gnome-copied-files", "copy\n" + uri},
        {"UTF8_STRING", "/home/u/My Sounds/Kick #1.wav"},
        {"text/plain;charset=utf-8", "/home/u/My Sounds/Kick #1.wav"},
    };
    // Compares whole vectors, so the order counts too. The URI list ends in CR LF, the
    // copied-files form has no line end, and the text forms carry the path unescaped.
    EXPECT_EQ (payload, expected);
}
