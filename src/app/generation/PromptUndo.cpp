/*
 * Keeps the prompt's current text beside a stack of earlier ones: undo pops the newest, and edited
 * ignores an unchanged text, which would add an empty step.
 */
#include "app/generation/PromptUndo.h"

namespace tonekiln
{
void PromptUndo::reset (const juce::String& text)
{
    current = text;
    before.clear();
}

void PromptUndo::edited (const juce::String& text)
{
    if (text == current)
        return;
    before.add (current);
    current = text;
}

juce::String PromptUndo::undo()
{
    if (before.isEmpty())
        return current;
    current = before[before.size() - 1];
    before.remove (before.size() - 1);
    return current;
}
} // namespace tonekiln
