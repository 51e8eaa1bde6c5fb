/*
 * Holds the chooser as a member because launchAsync returns at once and the dialog lives only as
 * long as its chooser; the callback owns onAnswer.
 */
#include "app/FileChooserSlot.h"

namespace tonekiln
{
void FileChooserSlot::launch (const juce::String& title, const juce::File& initial, const juce::String& patterns,
                              int flags, std::function<void (const juce::File&)> onAnswer)
{
    chooser = std::make_unique<juce::FileChooser> (title, initial, patterns, true);
    chooser->launchAsync (flags,
                          [answer = std::move (onAnswer)] (const juce::FileChooser& c) { answer (c.getResult()); });
}

void FileChooserSlot::close()
{
    chooser.reset();
}
} // namespace tonekiln
