#pragma once

// The clipboard's file list: one file offered to other programs for pasting (file managers take it as
// a file to copy, text fields as its path) for as long as this object lives. X11 keeps no clipboard
// of its own, so the content goes when the program ends.

#include <juce_core/juce_core.h>

#include <memory>

namespace tonekiln
{
class X11SelectionOwner;

/** The one clipboard owner of the program, made and destroyed on the message thread while the message
    loop runs (the Workbench holds it). Its X connection is opened on the first put and served by the
    message loop. */
class FileClipboard
{
public:
    FileClipboard();
    ~FileClipboard();

    FileClipboard (const FileClipboard&) = delete;
    FileClipboard& operator= (const FileClipboard&) = delete;

    /** Replaces the clipboard's content with this one existing file; false when it does not exist or
        the display refused. */
    bool put (const juce::File& file);

    /** True while the clipboard still holds what was last put (until another program takes it). */
    bool ownsClipboard() const;

    /** The instance that putFileOnClipboard uses, or nullptr when none exists. */
    static FileClipboard* current() noexcept;

private:
    std::unique_ptr<X11SelectionOwner> owner;
    int watchedFd = -1;
};

/** Puts the file on the clipboard through the current FileClipboard; false when there is none or it
    failed. */
bool putFileOnClipboard (const juce::File& file);
} // namespace tonekiln
