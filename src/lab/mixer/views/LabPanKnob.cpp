/*
 * Draws a round pan control and turns mouse and keyboard input into pan values. Presses, moves and
 * releases go through the base class's beginDrag, dragTo and endDrag, while the arrow keys use
 * commitValue and a double-click uses resetTo.
 */
#include "lab/mixer/views/LabPanKnob.h"

#include "lab/mixer/logic/PanLaw.h"
#include "lab/mixer/views/LabMixerColours.h"
#include "visual/Appearance.h"

#include <cmath>

namespace tonekiln::lab
{
LabPanKnob::LabPanKnob()
{
    setTitle ("Pan");
    setWantsKeyboardFocus (true);
    setRepaintsOnMouseActivity (true);
    reportsEveryStep = true;
}

void LabPanKnob::setValue (double pan)
{
    // Shown within its travel whatever the project holds.
    showValue (std::isnan (pan) ? 0.0 : juce::jlimit (-1.0, 1.0, pan));
}

void LabPanKnob::paint (juce::Graphics& g)
{
    // The circle takes the shorter side less 4 px: a 40 by 30 px knob gives d = 26, a radius of 10
    // and a pointer running from 2.5 to 10 px off the centre.
    const auto d = std::max (0.0f, std::min ((float) getWidth() - 4.0f, (float) getHeight() - 4.0f));
    const auto circle = juce::Rectangle<float> (d, d).withCentre (getLocalBounds().toFloat().getCentre());
    g.setColour (mixerColours::knobFill());
    g.fillEllipse (circle);

    const auto hot = isMouseOver() || dragging || hasKeyboardFocus (false);
    g.setColour (hot ? mixerColours::thumb() : mixerColours::knobOutline());
    g.drawEllipse (circle.reduced (0.5f), 1.4f);

    const auto angle = (float) panPointerAngle (value);
    const auto radius = d / 2.0f - 3.0f;
    // Angle 0 points straight up and positive angles turn clockwise, since screen y grows
    // downwards: a quarter turn gives (1, 0), to the right.
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
    const auto centre = circle.getCentre();
    g.setColour (visual::currentPalette().accent);
    g.drawLine ({centre + direction * (radius / 4.0f), centre + direction * radius}, 2.0f);
}

bool LabPanKnob::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Other keys return false, so they stay available to the parent components.
    if (code != juce::KeyPress::leftKey && code != juce::KeyPress::rightKey)
        return false;
    commitValue (panAfterKey (value, code == juce::KeyPress::rightKey));
    return true;
}

void LabPanKnob::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick();
        // Returning before beginDrag means the moves that follow find no drag and leave the pan
        // alone.
        return;
    }
    beginDrag (e.position);
}

void LabPanKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (!isDragging())
        return;
    // Travel is measured from the press, not the last event, so steps do not add up rounding
    // errors.
    const auto travel = e.position - dragStart;
    dragTo (panForDrag (dragStartValue, travel.x, travel.y, e.mods.isShiftDown()));
}

void LabPanKnob::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

void LabPanKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (!e.mods.isRightButtonDown())
        resetTo (panDefault);
}
} // namespace tonekiln::lab
