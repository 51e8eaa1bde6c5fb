/*
 * Keeps one value and calls onChange for user changes; a drag must start with beginDrag, since
 * dragTo and endDrag do nothing without it, while showValue does not report.
 */
#include "lab/mixer/views/LabGestureControl.h"

namespace tonekiln::lab
{
void LabGestureControl::beginDrag (juce::Point<float> at) noexcept
{
    dragStartValue = value;
    dragStart = at;
    dragging = true;
    moved = false;
}

void LabGestureControl::dragTo (double v)
{
    if (!dragging || (v == value && !reportsEveryStep))
        return;
    moved = moved || v != value;
    value = v;
    repaint();
    report (false);
}

void LabGestureControl::endDrag()
{
    if (!dragging)
        return;
    dragging = false;
    repaint();
    // A drag from 0 to 3 and back to 0 sends no final report with reportsEveryStep set, but sends
    // one without it, because moved stays true.
    if (reportsEveryStep ? value != dragStartValue : moved)
        report (true);
}

void LabGestureControl::commitValue (double v)
{
    value = v;
    repaint();
    report (true);
}

void LabGestureControl::resetTo (double v)
{
    dragging = false;
    commitValue (v);
}

bool LabGestureControl::showValue (double v)
{
    if (v == value)
        return false;
    value = v;
    repaint();
    return true;
}

void LabGestureControl::report (bool final)
{
    if (onChange)
        onChange (value, final);
}
} // namespace tonekiln::lab
