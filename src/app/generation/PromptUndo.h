#pragma once

// The undo list of the prompt: each text the prompt held before an edit, since its recipe was last
// shown. A value.

#include <juce_core/juce_core.h>

namespace tonekiln
{
class PromptUndo
{
public:
    /** A recipe put this text in the prompt: the list starts again. */
    void reset (const juce::String& text);

    /** The prompt reads text after an edit; a change keeps the text before it. */
    void edited (const juce::String& text);

    bool canUndo() const noexcept { return !before.isEmpty(); }

    /** Takes back the last change and returns the text to show; the current text when there is none. */
    juce::String undo();

private:
    juce::String current;
    juce::StringArray before;
};
} // namespace tonekiln
