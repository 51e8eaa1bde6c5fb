/*
 * Switches a text editor between wrapped editing and a flat one-line preview as keyboard focus
 * comes and goes. The text itself is untouched; the preview is painted over it.
 */
#include "generate/PromptEditor.h"

#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln
{
PromptEditor::PromptEditor()
{
    setMultiLine (false, true);
}

void PromptEditor::focusGained (FocusChangeType cause)
{
    juce::TextEditor::focusGained (cause);
    setMultiLine (true, true);
    if (onFocusChange)
        onFocusChange (true);
}

void PromptEditor::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    setMultiLine (false, true);
    // Brings the text back to its beginning after editing further down.
    setCaretPosition (0);
    if (onFocusChange)
        onFocusChange (false);
}

void PromptEditor::paintOverChildren (juce::Graphics& g)
{
    juce::TextEditor::paintOverChildren (g);
    // Without focus, the editor's own text is covered by a filled box, inset up to 2 px so the
    // edge stays visible, and line breaks are drawn as spaces to fit one line.
    if (hasKeyboardFocus (true))
        return;

    const auto& p = visual::currentPalette();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (p.surface);
    g.fillRoundedRectangle (
        bounds.reduced (juce::jmin (2.0f, bounds.getWidth() / 2), juce::jmin (2.0f, bounds.getHeight() / 2)), 9.0f);

    const auto text = getText().replaceCharacters ("\r\n", "  ");
    g.setColour (text.isEmpty() ? p.muted : p.ink);
    g.setFont (visual::monoFont (12.0f));
    const auto area = juce::Rectangle<int> (18, 6, juce::jmax (0, getWidth() - 36), juce::jmax (0, getHeight() - 12));
    g.drawText (text.isEmpty() ? juce::String (placeholder) : text, area, juce::Justification::centredLeft, true);
}
} // namespace tonekiln
