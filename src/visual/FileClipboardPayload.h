#pragma once

// What the clipboard offers for one file, per X11 target: the forms file managers and music programs
// paste files from, and the plain path for text fields.

#include <juce_core/juce_core.h>

#include <string>
#include <utility>
#include <vector>

namespace tonekiln
{
/** The file as a percent-encoded "file://" URI (spaces, '#', '%' and non-ASCII bytes escaped). */
juce::String fileUri (const juce::File& file);

/** (X11 target name, bytes) for each target offered for the file, in the order they are listed:
    "text/uri-list" (the URI and CR LF), "x-special/gnome-copied-files" ("copy", LF, the URI),
    "UTF8_STRING" and "text/plain;charset=utf-8" (the path as UTF-8). */
std::vector<std::pair<std::string, std::string>> fileClipboardPayload (const juce::File& file);
} // namespace tonekiln
