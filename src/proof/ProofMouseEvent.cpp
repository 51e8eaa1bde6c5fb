/*
 * Assembles a mouse event directly, without moving the real pointer. The component is both the
 * event's target and its originator, so the two positions are in its local coordinates.
 */
#include "proof/ProofMouseEvent.h"

namespace tonekiln
{
juce::MouseEvent makeProofMouseEvent (juce::Component& component, juce::Point<float> position,
                                      juce::Point<float> downPosition, bool dragged, int modifiers, int clicks)
{
    // One time serves as event and press time, so even a drag has a press length of zero.
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (modifiers), 1.0f, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, downPosition, now,
                             clicks, dragged);
}
} // namespace tonekiln
