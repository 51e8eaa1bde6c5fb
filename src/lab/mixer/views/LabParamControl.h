#pragma once

// One parameter of an insert effect in the effect editor: a card with the parameter's label and
// either its value over a horizontal slider (continuous parameters: dragged sideways, Shift for
// fine steps, double-clicked back to the default, typed into after a right-click) or a row of
// segments (choices and toggles: clicked). Changes are reported as (value, final): final false for
// each step of a drag, true at a release that left the value changed and for every click, default
// or typed value.

#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/mixer/views/LabGestureControl.h"
#include "lab/mixer/views/LabInlineEntry.h"

namespace tonekiln::lab
{
class LabParamControl : public LabGestureControl
{
public:
    explicit LabParamControl (const EffectParamSpec& parameter);

    const EffectParamSpec& getParameter() const noexcept { return parameter; }
    float getValue() const noexcept { return (float) value; }

    /** Shows a stored value; the editor calls it only while no drag runs. Repaints and returns true
        when the shown value changed. */
    bool setValue (float newValue) { return showValue (newValue); }

    /** A dimmed control is drawn faded and still works; the note follows the label and is the tooltip. */
    void setNote (bool dimmed, const juce::String& note);
    bool isDimmed() const noexcept { return dimmed; }
    const juce::String& getNote() const noexcept { return note; }

    /** The slider position 0..1 of a value (logarithmic for log parameters), and its inverse. */
    float toNormalised (float v) const noexcept;
    float fromNormalised (float normalised) const noexcept;

    /** "OFF" and "ON" for a toggle, else the parameter's choice labels. */
    juce::StringArray choiceLabels() const;

    /** Opens the value box over the value text (continuous parameters). */
    void openValueEntry();
    void closeEditorAsync();
    juce::TextEditor* valueEditor() const noexcept { return entry.isOpen() ? entry.editor() : nullptr; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool isContinuous() const noexcept { return parameter.kind == ParamKind::Continuous; }
    juce::Rectangle<int> valueBounds() const;

    const EffectParamSpec& parameter;
    bool dimmed = false;
    juce::String note;
    LabInlineEntry entry{*this};
};
} // namespace tonekiln::lab
