/*
 * A pan knob worked by mouse drag, arrow keys and double-click. Values come in through setValue,
 * which only updates the picture; values the user makes go out through report to onChange, with
 * final telling a finished change from one in progress. The drag state is the start value and
 * start position kept by mouseDown, from which mouseDrag works out each new value.
 */
#include "lab/mixer/LabPanKnob.h"

#include "lab/mixer/LabMixerColours.h"
#include "lab/mixer/PanLaw.h"
#include "visual/Appearance.h"

#include <cmath>

namespace tonekiln::lab
{
LabPanKnob::LabPanKnob()
{
    setTitle ("Pan");
    setWantsKeyboardFocus (true);
    setRepaintsOnMouseActivity (true);
}

void LabPanKnob::setValue (double pan)
{
    // Shown within its travel whatever the project holds.
    const auto shown = std::isnan (pan) ? 0.0 : juce::jlimit (-1.0, 1.0, pan);
    // An unchanged value costs no repaint, so this can be called on every refresh.
    if (value == shown)
        return;
    value = shown;
    repaint();
}

void LabPanKnob::paint (juce::Graphics& g)
{
    // The circle fits the shorter side less 4 pixels: a 44 x 60 knob gets a diameter of 40, a
    // radius of 17 below, and a pointer from 4.25 to 17 pixels off the centre.
    const auto d = std::max (0.0f, std::min ((float) getWidth() - 4.0f, (float) getHeight() - 4.0f));
    const auto circle = juce::Rectangle<float> (d, d).withCentre (getLocalBounds().toFloat().getCentre());
    g.setColour (mixerColours::knobFill());
    g.fillEllipse (circle);

    const auto hot = isMouseOver() || dragging || hasKeyboardFocus (false);
    g.setColour (hot ? mixerColours::thumb() : mixerColours::knobOutline());
    g.drawEllipse (circle.reduced (0.5f), 1.4f);

    const auto angle = (float) panPointerAngle (value);
    const auto radius = d / 2.0f - 3.0f;
    // Angle 0 points straight up, as y grows downwards; a positive angle leans right.
    const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
    const auto centre = circle.getCentre();
    g.setColour (visual::currentPalette().accent);
    g.drawLine ({centre + direction * (radius / 4.0f), centre + direction * radius}, 2.0f);
}

void LabPanKnob::report (double pan, bool final)
{
    if (onChange)
        onChange (pan, final);
}

bool LabPanKnob::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Other keys are refused, so they can go on to the parent component.
    if (code != juce::KeyPress::leftKey && code != juce::KeyPress::rightKey)
        return false;
    value = panAfterKey (value, code == juce::KeyPress::rightKey);
    repaint();
    // Each key press is a complete change, so it is reported as final at once.
    report (value, true);
    return true;
}

void LabPanKnob::mouseDown (const juce::MouseEvent& e)
{
    // A right click never sets dragging, so the drag and release that follow it are ignored.
    if (e.mods.isRightButtonDown())
    {
        if (onRightClick)
            onRightClick();
        return;
    }
    dragStartValue = value;
    dragging = true;
    dragStartPosition = e.position;
}

void LabPanKnob::mouseDrag (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // Measured from the press and not from the last event, so rounding does not add up over a long
    // drag.
    const auto travel = e.position - dragStartPosition;
    value = panForDrag (dragStartValue, travel.x, travel.y, e.mods.isShiftDown());
    repaint();
    report (value, false);
}

void LabPanKnob::mouseUp (const juce::MouseEvent&)
{
    if (!dragging)
        return;
    dragging = false;
    repaint();
    // A plain click leaves the value as it was and reports nothing.
    if (value != dragStartValue)
        report (value, true);
}

void LabPanKnob::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;
    value = panDefault;
    dragging = false;
    repaint();
    report (value, true);
}

void LabPanKnob::focusGained (FocusChangeType)
{
    // The outline colour depends on the keyboard focus, so gaining or losing it needs a repaint.
    repaint();
}

void LabPanKnob::focusLost (FocusChangeType)
{
    repaint();
}
} // namespace tonekiln::lab
