#pragma once

// A general numeric box: its owner's four functions say how a value is written, how a vertical drag
// changes it and how typed text is read, and where changes go. Dragged up and down (Shift for fine
// steps) or typed into after a double-click; changes are reported as (value, final), final false
// for each step of a drag and true at a release that left the value changed and for a typed value.

#include "lab/mixer/views/LabGestureControl.h"
#include "lab/mixer/views/LabInlineEntry.h"

#include <optional>

namespace tonekiln::lab
{
class LabValueField : public LabGestureControl
{
public:
    LabValueField();

    /** The text of a value, shown and first typed; the general number form when unset. */
    std::function<juce::String (double value)> textFunction;
    /** The value of a drag from its start value, pixelsUp above the press (fine with Shift). */
    std::function<double (double startValue, float pixelsUp, bool fine)> dragFunction;
    /** The value of typed text, or none to keep the old one. */
    std::function<std::optional<double> (const juce::String& text)> parseFunction;

    double getValue() const noexcept { return value; }

    /** Shows a value from the owner's model (no report); repaints when it changed. */
    void setValue (double newValue) { showValue (newValue); }

    /** The text shown for the current value. */
    juce::String valueText() const;

    /** Opens the typing box over the whole field, as a double-click does. */
    void openEditor();
    void closeEditorAsync();
    juce::TextEditor* inlineEditor() const noexcept { return entry.isOpen() ? entry.editor() : nullptr; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    LabInlineEntry entry{*this};
};
} // namespace tonekiln::lab
