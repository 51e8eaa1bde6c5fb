/*
 * Turns drags, keys and double-clicks into gains in dB through the fader law functions and draws
 * the track and cap from the inherited value. A press stores the starting gain and point through
 * beginDrag, and each drag step is worked out from that start; keys and double-clicks commit at
 * once. Storing, repainting and reporting are left to the base class.
 */
#include "lab/mixer/views/LabFader.h"

#include "lab/mixer/logic/FaderLaw.h"
#include "lab/mixer/views/LabMixerColours.h"
#include "visual/Appearance.h"

#include <optional>

namespace tonekiln::lab
{
namespace
{
// An empty result makes keyPressed return false, so a key the fader has no use for goes on to the
// parent component.
std::optional<FaderKey> faderKeyFor (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::upKey)
        return FaderKey::up;
    if (code == juce::KeyPress::downKey)
        return FaderKey::down;
    if (code == juce::KeyPress::pageUpKey)
        return FaderKey::pageUp;
    if (code == juce::KeyPress::pageDownKey)
        return FaderKey::pageDown;
    if (code == juce::KeyPress::homeKey)
        return FaderKey::home;
    return std::nullopt;
}
} // namespace

LabFader::LabFader()
{
    setTitle ("Gain fader");
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    setRepaintsOnMouseActivity (true);
    // With this set, dragTo reports a step even when the gain stayed the same, and endDrag sends a
    // final value only when the gain differs from the one at the press.
    reportsEveryStep = true;
}

juce::Rectangle<float> LabFader::trackBounds() const noexcept
{
    return {(float) getWidth() / 2.0f - 2.0f, 10.0f, 4.0f, std::max (0.0f, (float) getHeight() - 20.0f)};
}

juce::Rectangle<float> LabFader::capBounds() const noexcept
{
    const auto track = trackBounds();
    const auto width = std::min (34.0f, (float) getWidth() - 2.0f);
    // The 11 px is half the cap's height, so the cap's centre marks the gain: in a fader 220 px
    // high the track runs from 10 to 210, and position 0.5 puts the top at 99.
    const auto top = track.getBottom() - (float) faderPositionForDb (value) * track.getHeight() - 11.0f;
    return {track.getCentreX() - width / 2.0f, top, width, 22.0f};
}

void LabFader::paint (juce::Graphics& g)
{
    const auto accent = visual::currentPalette().accent;
    g.setColour (mixerColours::line());
    g.fillRoundedRectangle (trackBounds(), 2.0f);

    const auto cap = capBounds();
    g.setColour (mixerColours::capShadow().withMultipliedAlpha (0.5f));
    g.fillRoundedRectangle (cap.translated (0.0f, 2.0f), 3.0f);
    const auto hot = isMouseOver() || dragging || hasKeyboardFocus (false);
    g.setColour (hot ? mixerColours::capHot() : mixerColours::cap());
    g.fillRoundedRectangle (cap, 3.0f);
    g.setColour (accent);
    g.fillRect (cap.getX() + 3.0f, cap.getY() + 10.0f, std::max (0.0f, cap.getWidth() - 6.0f), 2.0f);

    if (hasKeyboardFocus (false))
    {
        g.setColour (accent.withMultipliedAlpha (0.6f));
        g.drawRoundedRectangle (cap.expanded (2.0f), 4.0f, 1.0f);
    }
}

bool LabFader::keyPressed (const juce::KeyPress& key)
{
    const auto faderKey = faderKeyFor (key);
    if (!faderKey)
        return false;
    commitValue (faderDbAfterKey (value, *faderKey, key.getModifiers().isShiftDown()));
    return true;
}

void LabFader::mouseDown (const juce::MouseEvent& e)
{
    beginDrag (e.position);
}

void LabFader::mouseDrag (const juce::MouseEvent& e)
{
    // Uses the whole distance from the press, positive upwards, not the distance since the last
    // step. Movement after a double-click has ended the drag does nothing.
    if (isDragging())
        dragTo (faderDbForDrag (dragStartValue, dragStart.y - e.position.y, trackBounds().getHeight(),
                                e.mods.isShiftDown()));
}

void LabFader::mouseUp (const juce::MouseEvent&)
{
    // A double-click ends the press itself and has already reported its value.
    endDrag();
}

void LabFader::mouseDoubleClick (const juce::MouseEvent&)
{
    resetTo (faderDefaultDb);
}
} // namespace tonekiln::lab
