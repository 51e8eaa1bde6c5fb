/*
 * Draws a playback position as a filled track with a knob and turns clicks, drags and arrow keys
 * into seek requests. paint and seekToX share a geometry with five pixels of margin at each end,
 * so a change in one needs the same change in the other.
 */
#include "visual/SeekBar.h"

#include "visual/Appearance.h"

#include <cmath>

namespace tonekiln
{
SeekBar::SeekBar()
{
    setWantsKeyboardFocus (true);
    setTitle ("Playback position");
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void SeekBar::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto w = (float) getWidth();
    const auto cy = (float) getHeight() / 2.0f;

    juce::Colour track;
    if (onDarkPanel)
        track = juce::Colour (0xFF55595A);
    else
        track = juce::Colour (visual::isDarkAppearance() ? 0xFF333639 : 0xFFD2CEC7);
    g.setColour (track);
    g.fillRoundedRectangle (5.0f, cy - 1.5f, juce::jmax (0.0f, w - 10.0f), 3.0f, 1.5f);

    // NaN or infinity is shown as the start.
    const auto shown = std::isfinite (position) ? juce::jlimit (0.0, 1.0, position) : 0.0;
    // With a width of 210 and a position of 0.25, the knob centre is at 200 * 0.25 + 5 = 55.
    const auto px = (w - 10.0f) * (float) shown + 5.0f;
    g.setColour (isEnabled() ? p.accent : p.muted);
    g.fillRoundedRectangle (5.0f, cy - 1.5f, juce::jmax (0.0f, px - 5.0f), 3.0f, 1.5f);

    g.setColour (onDarkPanel ? juce::Colour (0xFFF9F9F7) : p.ink);
    g.fillEllipse (px - 4.5f, cy - 4.5f, 9.0f, 9.0f);

    if (hasKeyboardFocus (true))
    {
        g.setColour (p.accent);
        g.drawRect (getLocalBounds().reduced (1), 1);
    }
}

void SeekBar::mouseDown (const juce::MouseEvent& e)
{
    seekToX (e.position.x);
}

void SeekBar::mouseDrag (const juce::MouseEvent& e)
{
    seekToX (e.position.x);
}

void SeekBar::seekToX (float x)
{
    if (!isEnabled() || !onSeek)
        return;

    // The inverse of paint: x = 55 in a width of 210 gives 0.25. The floor of 1 avoids dividing by
    // zero or less when the bar is 10 pixels wide or narrower.
    const auto divisor = juce::jmax (1.0, (double) getWidth() - 10.0);
    onSeek (juce::jlimit (0.0, 1.0, ((double) x - 5.0) / divisor));
}

bool SeekBar::keyPressed (const juce::KeyPress& key)
{
    return seekForKey (key, position, onSeek);
}

bool seekForKey (const juce::KeyPress& key, double position, const std::function<void (double)>& onSeek)
{
    double step = 0.0;
    if (key.isKeyCode (juce::KeyPress::leftKey))
        step = -0.02;
    else if (key.isKeyCode (juce::KeyPress::rightKey))
        step = 0.02;
    else
        return false;

    // A position of 0.99 moved right gives 1.01, which is cut to 1.
    if (onSeek)
        onSeek (juce::jlimit (0.0, 1.0, position + step));
    return true;
}
} // namespace tonekiln
