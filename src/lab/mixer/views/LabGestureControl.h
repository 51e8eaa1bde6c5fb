#pragma once

// What the mixer's value controls (LabFader, LabPanKnob, LabParamControl, LabValueField) share: the
// value they show; the press, drag and release that change it, each step reported as not final and
// the release as final; a value that is final at once (a key, a reset, a typed value); and a
// repaint when keyboard focus comes or goes.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonekiln::lab
{
class LabGestureControl : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** Every change: (value, final). */
    std::function<void (double value, bool final)> onChange;

    bool isDragging() const noexcept { return dragging; }

    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }

protected:
    /** A press that starts a drag at a point of the control. */
    void beginDrag (juce::Point<float> at) noexcept;
    /** A drag step to v; nothing when no drag runs. */
    void dragTo (double v);
    /** The release of the drag, if one runs. */
    void endDrag();
    /** A value that is final at once. */
    void commitValue (double v);
    /** A double-click's reset: ends any drag, then commits v. */
    void resetTo (double v);
    /** Shows a value from the owner's model without reporting it; true, after a repaint, when it changed. */
    bool showValue (double v);

    double value = 0.0;
    double dragStartValue = 0.0;
    juce::Point<float> dragStart;
    bool dragging = false;
    /** Set: every step is reported, and the release when the value differs from the press. Unset: only a step
        that changes the value is reported, and the release when any step did. */
    bool reportsEveryStep = false;

private:
    void report (bool final);

    bool moved = false;
};
} // namespace tonekiln::lab
