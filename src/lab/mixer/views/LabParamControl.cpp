/*
 * Draws one effect parameter as a card and turns mouse gestures on it into values. The param
 * functions map between pixels, slider positions and values, so painting and hit testing work from
 * the same parameter description. On a continuous parameter a press starts a drag that mouseDrag
 * feeds and mouseUp ends, while a choice commits the index of the pressed segment at once. Typed
 * text and the double-click default take their own way to the same value, which the base class
 * holds.
 */
#include "lab/mixer/views/LabParamControl.h"

#include "lab/mixer/logic/ParamControlMapping.h"
#include "lab/mixer/logic/ParamEntry.h"
#include "lab/mixer/logic/ParamValueText.h"
#include "lab/mixer/logic/TextMarks.h"
#include "visual/Appearance.h"
#include "visual/FixedColours.h"
#include "visual/Fonts.h"

#include <cmath>

namespace tonekiln::lab
{
// The spec is kept by reference, so it must outlive the control.
LabParamControl::LabParamControl (const EffectParamSpec& spec) : parameter (spec)
{
    value = spec.defaultValue;
    setTitle (spec.label);
    setRepaintsOnMouseActivity (true);
}

void LabParamControl::setNote (bool shouldDim, const juce::String& newNote)
{
    // An unchanged note costs no repaint, so this can be called on every refresh.
    if (shouldDim == dimmed && newNote == note)
        return;
    dimmed = shouldDim;
    note = newNote;
    setTooltip (note);
    repaint();
}

float LabParamControl::toNormalised (float v) const noexcept
{
    return paramToNormalised (parameter, v);
}

float LabParamControl::fromNormalised (float normalised) const noexcept
{
    return paramFromNormalised (parameter, normalised);
}

juce::StringArray LabParamControl::choiceLabels() const
{
    return paramChoiceLabels (parameter);
}

void LabParamControl::mouseDown (const juce::MouseEvent& e)
{
    if (isContinuous())
    {
        // A right press opens the value box and returns before beginDrag, so moving the mouse
        // afterwards does not change the value.
        if (e.mods.isRightButtonDown())
        {
            openValueEntry();
            return;
        }
        beginDrag (e.position);
        return;
    }

    if (e.mods.isRightButtonDown())
        return;
    // A choice's value is its segment index, so a press on the third segment commits 2; a negative
    // index means that the press hit none.
    const auto index = paramSegmentAt (parameter, e.position.x, e.position.y, (float) getWidth(), (float) getHeight());
    if (index >= 0)
        commitValue (index);
}

void LabParamControl::mouseDrag (const juce::MouseEvent& e)
{
    // Each step is worked out from the value and point at the press, not from the previous step,
    // so rounding does not build up along the drag.
    if (isDragging())
        dragTo (paramValueForDrag (parameter, (float) dragStartValue, e.position.x - dragStart.x, (float) getWidth(),
                                   e.mods.isShiftDown()));
}

void LabParamControl::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void LabParamControl::mouseDoubleClick (const juce::MouseEvent& e)
{
    // The right button is left out because on a continuous parameter it opens the value box.
    if (isContinuous() && !e.mods.isRightButtonDown())
        resetTo (parameter.defaultValue);
}

juce::Rectangle<int> LabParamControl::valueBounds() const
{
    // Shared by the painted value and the entry box, so the box opens exactly over the text: a
    // card 120 wide gives x 10 to 110 and y 26 to 46.
    return {10, 26, getWidth() - 20, 20};
}

void LabParamControl::openValueEntry()
{
    entry.open (valueBounds(), visual::monoFont (13.0f, juce::Font::bold), paramEntryText (parameter, getValue()),
                [this] (const juce::String& typed)
                {
                    // Text that does not parse commits nothing, and the old value stays.
                    if (const auto parsed = parseParamEntry (parameter, typed))
                        commitValue (*parsed);
                });
}

void LabParamControl::closeEditorAsync()
{
    entry.closeAsync();
}

void LabParamControl::resized()
{
    entry.setBounds (valueBounds());
}

void LabParamControl::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto alpha = dimmed ? 0.45f : 1.0f;

    // The half-pixel inset centres the one-pixel outline on whole pixels, which keeps it sharp.
    const auto card = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (p.surface);
    g.fillRoundedRectangle (card, 6.0f);
    // Passing true counts child components too, so the card stays lit while the mouse is over one
    // of them; a dimmed card is not lit even though it still works.
    const auto lit = (isMouseOver (true) || dragging) && !dimmed;
    g.setColour (lit ? p.accent.withAlpha (0.6f) : p.panelLine);
    g.drawRoundedRectangle (card, 6.0f, 1.0f);

    auto label = juce::String (parameter.label).toUpperCase();
    if (note.isNotEmpty())
        label << dotSeparator() << note.toUpperCase();
    g.setColour (p.muted.withMultipliedAlpha (alpha));
    g.setFont (visual::monoFont (9.5f));
    g.drawText (label, juce::Rectangle<float> (10.0f, 2.0f, w - 20.0f, 24.0f), juce::Justification::centredLeft, true);

    if (!isContinuous())
    {
        const auto labels = choiceLabels();
        // The value is a float, so it is rounded to the nearest index before it is compared with
        // the segments.
        const auto chosen = (int) std::lround (getValue());
        for (int i = 0; i < labels.size(); ++i)
        {
            const auto segment = paramSegmentBounds (parameter, i, w, h);
            const auto selected = i == chosen;
            if (selected)
                g.setColour (p.accent.withMultipliedAlpha (alpha));
            else if (visual::isDarkAppearance())
                g.setColour (p.button.withMultipliedAlpha (alpha));
            else
                g.setColour (p.stone.withMultipliedAlpha (0.7f * alpha));
            g.fillRoundedRectangle (segment, 5.0f);

            g.setColour (selected ? visual::fixed::white() : p.ink.withMultipliedAlpha (0.75f * alpha));
            g.setFont (visual::uiFont (10.5f, juce::Font::bold));
            g.drawFittedText (labels[i], segment.reduced (3.0f, 0.0f).toNearestInt(), juce::Justification::centred, 1,
                              0.6f);
        }
        return;
    }

    // The text is left out while the box is open, since both use the same rectangle.
    if (!entry.isOpen())
    {
        g.setColour (p.ink.withMultipliedAlpha (alpha));
        g.setFont (visual::monoFont (13.5f, juce::Font::bold));
        g.drawText (formatParamValue (parameter, getValue()), valueBounds().toFloat(), juce::Justification::centredLeft,
                    false);
    }

    // The track keeps 14 pixels free at both ends: a card 200 wide has a track of 172, from x 14
    // to 186.
    const auto trackWidth = w - 28.0f;
    g.setColour (p.panelLine);
    g.fillRoundedRectangle ({14.0f, h - 12.5f, trackWidth, 3.0f}, 1.5f);
    const auto x = paramSliderX (parameter, getValue(), w);
    g.setColour (p.accent.withMultipliedAlpha (alpha));
    // The filled part runs from the track's start to the disc, 86 wide for x = 100; the maximum
    // keeps the width from going negative if x falls left of 14.
    g.fillRoundedRectangle ({14.0f, h - 12.5f, std::max (0.0f, x - 14.0f), 3.0f}, 1.5f);

    // The track covers h - 12.5 to h - 9.5, so h - 11 centres the disc on it.
    const juce::Point<float> disc (x, h - 11.0f);
    g.setColour (visual::fixed::white());
    g.fillEllipse (juce::Rectangle<float> (13.0f, 13.0f).withCentre (disc));
    g.setColour (p.accent.withMultipliedAlpha (alpha));
    // The stroke straddles its ellipse: 11.8 plus 1.3 is about 13, so the ring's outer edge meets
    // the disc's rim.
    g.drawEllipse (juce::Rectangle<float> (11.8f, 11.8f).withCentre (disc), 1.3f);
}
} // namespace tonekiln::lab
