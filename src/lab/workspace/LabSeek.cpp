/*
 * Turns mouse positions and keys into fractions for onSeek and paints the position that the owner
 * writes back. Input never moves the knob itself, so the owner must set position and repaint.
 */
#include "lab/workspace/LabSeek.h"

#include "visual/Appearance.h"
#include "visual/LabScreenColours.h"
#include "visual/SeekBar.h"

namespace tonekiln::lab
{
namespace
{
constexpr float inset = 11.0f; // the knob's radius plus a pixel: the knob never leaves the bar
} // namespace

LabSeek::LabSeek()
{
    setTitle ("LAB playback position");
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void LabSeek::seekToX (float x)
{
    if (!isEnabled() || !onSeek)
        return;
    // At least 1, so a bar no wider than its two insets cannot divide by zero. At 222 px the span
    // is 200: x = 111 gives 0.5, and x = 5 is limited to 0.
    const auto span = juce::jmax (1.0f, (float) getWidth() - 2.0f * inset);
    onSeek (juce::jlimit (0.0, 1.0, (double) ((x - inset) / span)));
}

void LabSeek::mouseDown (const juce::MouseEvent& e)
{
    seekToX (e.position.x);
}

void LabSeek::mouseDrag (const juce::MouseEvent& e)
{
    seekToX (e.position.x);
}

bool LabSeek::keyPressed (const juce::KeyPress& key)
{
    // A false result lets JUCE offer the key to the parent components.
    return seekForKey (key, position, onSeek);
}

void LabSeek::focusGained (FocusChangeType)
{
    // The focus ring is painted only while focused, so both focus changes need a repaint.
    repaint();
}

void LabSeek::focusLost (FocusChangeType)
{
    repaint();
}

void LabSeek::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth() - 2.0f * inset;
    const auto cy = (float) getHeight() / 2.0f;
    const auto played = width * (float) position;

    g.setColour (visual::labscreen::seekTrack());
    g.fillRoundedRectangle (inset, cy - 1.5f, juce::jmax (0.0f, width), 3.0f, 1.5f);
    g.setColour (visual::labscreen::seekPlayed());
    g.fillRoundedRectangle (inset, cy - 1.5f, juce::jmax (0.0f, played), 3.0f, 1.5f);
    g.fillEllipse (juce::Rectangle<float> (20.0f, 20.0f).withCentre ({inset + played, cy}));

    if (hasKeyboardFocus (false))
    {
        g.setColour (visual::currentPalette().accent);
        g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 4.0f, 1.0f);
    }
}
} // namespace tonekiln::lab
