#pragma once

// The one asynchronous file chooser that an action of the main window has open; opening another
// replaces it, and closing the slot closes the chooser without an answer.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonekiln
{
class FileChooserSlot
{
public:
    /** Opens a chooser with the framework's flags; onAnswer gets the chosen file, or the empty File when the
        user cancelled. */
    void launch (const juce::String& title, const juce::File& initial, const juce::String& patterns, int flags,
                 std::function<void (const juce::File&)> onAnswer);

    void close();

private:
    std::unique_ptr<juce::FileChooser> chooser;
};
} // namespace tonekiln
