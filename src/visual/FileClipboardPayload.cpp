/*
 * Turns one file into the byte strings offered on the clipboard: the two file-manager targets
 * carry its URI, the two text targets its bare full path.
 */
#include "visual/FileClipboardPayload.h"

namespace tonekiln
{
juce::String fileUri (const juce::File& file)
{
    return juce::URL (file).toString (false);
}

std::vector<std::pair<std::string, std::string>> fileClipboardPayload (const juce::File& file)
{
    const auto uri = fileUri (file).toStdString();
    const auto path = file.getFullPathName().toStdString();

    return {{"text/uri-list", uri + "\r\n"},
            {"x-special/gnome-copied-files", "copy\n" + uri},
            {"UTF8_STRING", path},
            {"text/plain;charset=utf-8", path}};
}
} // namespace tonekiln
