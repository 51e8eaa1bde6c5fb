/*
 * Edits a number by vertical drag or typed text, while the owner's functions supply the meaning. A
 * drag passes its start value and distance through dragFunction, and typed text passes through
 * parseFunction before it is committed. With either function unset, that way of editing changes
 * nothing.
 */
#include "lab/mixer/views/LabValueField.h"

#include "lab/mixer/logic/GeneralNumber.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln::lab
{
LabValueField::LabValueField()
{
    setRepaintsOnMouseActivity (true);
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

juce::String LabValueField::valueText() const
{
    return textFunction ? textFunction (value) : generalNumberText (value);
}

void LabValueField::mouseDown (const juce::MouseEvent& e)
{
    beginDrag (e.position);
}

void LabValueField::mouseDrag (const juce::MouseEvent& e)
{
    // Screen y grows downwards, so the subtraction makes upward movement positive: pressed at 50
    // and now at 30 gives 20.
    if (isDragging() && dragFunction)
        dragTo (dragFunction (dragStartValue, dragStart.y - e.position.y, e.mods.isShiftDown()));
}

void LabValueField::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void LabValueField::mouseDoubleClick (const juce::MouseEvent&)
{
    openEditor();
}

void LabValueField::openEditor()
{
    // Drops any drag still running, without going through endDrag, before typing starts.
    dragging = false;
    entry.open (getLocalBounds().reduced (2), visual::monoFont (12.0f, juce::Font::bold), valueText(),
                [this] (const juce::String& typed)
                {
                    if (!parseFunction)
                        return;
                    // Text that yields no value leaves the old one in place.
                    if (const auto parsed = parseFunction (typed))
                        commitValue (*parsed);
                });
}

void LabValueField::closeEditorAsync()
{
    entry.closeAsync();
}

void LabValueField::resized()
{
    // Must use the same inset as openEditor, or an open box would shift on a resize.
    entry.setBounds (getLocalBounds().reduced (2));
}

void LabValueField::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (p.inset);
    g.fillRoundedRectangle (box, 5.0f);
    g.setColour (isMouseOver (true) || dragging ? p.accent.withAlpha (0.7f) : p.panelLine);
    g.drawRoundedRectangle (box, 5.0f, 1.0f);

    // The frame is still drawn around an open box, but the value text would lie under it.
    if (entry.isOpen())
        return;
    g.setColour (p.ink);
    g.setFont (visual::monoFont (12.0f, juce::Font::bold));
    g.drawText (valueText(), getLocalBounds().toFloat().reduced (8.0f, 0.0f), juce::Justification::centredLeft, true);
}
} // namespace tonekiln::lab
