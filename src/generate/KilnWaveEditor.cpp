/*
 * Turns mouse drags and arrow keys into a start and end time, and draws them over the source's
 * peaks. setSource brings in the source and region and chooses the visible span; mouseDown then
 * decides which edge is held, dragTo moves it, and nudge does the same for keys. Both report
 * through onRegionChange after the new times are stored. timeToX and xToTime share viewLengthSec
 * as their scale, so drawing, hit tests and dragging agree as long as that span changes before a
 * position is converted.
 */
#include "generate/KilnWaveEditor.h"

#include "session/OptionRanges.h"
#include "visual/Appearance.h"
#include "visual/Fonts.h"
#include "visual/NamedIcons.h"

#include <algorithm>
#include <cmath>

namespace tonekiln
{
namespace
{
/** hi when the value is above hi, else lo when it is below lo. */
double clampTo (double value, double lo, double hi)
{
    // Unlike juce::jlimit, this does not assert that the bounds are in order, which matters for
    // very short sources where lo can pass hi. The upper bound is tested first: with lo 6 and hi
    // 4, a value of 5 gives 4 and a value of 3 gives 6.
    return value > hi ? hi : value < lo ? lo : value;
}

/** A time the strip can show: 0 to 120 seconds, 0 for anything that is not a number. */
double showableTime (double seconds)
{
    // NaN would pass through clampTo unchanged, because both its comparisons are false, so it has
    // to be caught here. Infinity also becomes 0, not the upper limit.
    return std::isfinite (seconds) ? clampTo (seconds, 0.0, longestRegionSec) : 0.0;
}
} // namespace

KilnWaveEditor::KilnWaveEditor()
{
    // Without this the arrow keys would not reach keyPressed.
    setWantsKeyboardFocus (true);
    setTooltip ("Drag across the waveform to select audio. Drag the orange handles to refine it.");
    setTitle ("Source region editor");
}

void KilnWaveEditor::setSource (const juce::String& operation, double duration, double start, double end,
                                std::vector<float> newPeaks)
{
    // Whatever the owner holds, the strip only ever works on times it can draw.
    sourceDurationSec = showableTime (duration);
    startSec = showableTime (start);
    endSec = showableTime (end);
    continueMode = operation == "continue";
    // Inpaint squeezes the region into the source and keeps it at least 0.01 s long. With a 4 s
    // source, start 5 and end 3 become 3.99 and 4.00. Sources under 0.01 s are left out because
    // the upper limit for the start would be negative. Continue keeps its end, which lies beyond
    // the source.
    if (!continueMode && sourceDurationSec >= 0.01)
    {
        startSec = clampTo (startSec, 0.0, sourceDurationSec - 0.01);
        endSec = clampTo (endSec, startSec + 0.01, sourceDurationSec);
    }

    peaks = std::move (newPeaks);
    // Peaks are scaled so that the largest reaches 0.92 of full height: 0.25 and 0.5 become 0.46
    // and 0.92. Silence gives 0 here and is left alone, which avoids a division by zero.
    const auto largest = peaks.empty() ? 0.0f : juce::jmax (0.0f, *std::max_element (peaks.begin(), peaks.end()));
    if (largest > 0.0f)
        for (auto& peak : peaks)
            peak = peak / largest * 0.92f;

    // The span is held during a drag, since an owner may answer onRegionChange by calling
    // setSource, and a new scale would shift the time under the pointer. Continue leaves room
    // after the end: a 10 s source ending at 15 s gets max (15 + 1, 12) = 16 s.
    if (!dragging)
        viewLengthSec =
            continueMode ? juce::jmin (120.0, juce::jmax (endSec + juce::jmax (0.2 * (endSec - sourceDurationSec), 0.5),
                                                          sourceDurationSec + 2.0))
                         : sourceDurationSec;
    setTitle (continueMode ? "Continuation editor; drag End to extend" : "Inpaint editor; drag to select a region");
    repaint();
}

juce::Rectangle<float> KilnWaveEditor::waveArea() const
{
    // The 43 px are 24 above the strip for the caption and 19 below for the time labels. The size
    // stops at zero when the component is smaller than that.
    return {7.0f, 24.0f, (float) juce::jmax (0, getWidth() - 14), (float) juce::jmax (0, getHeight() - 43)};
}

// The result is not limited to the strip; paint does that itself. With a 10 s view and a 500 px
// strip, 5 s lands at 257.
float KilnWaveEditor::timeToX (double t) const
{
    const auto area = waveArea();
    return (float) (t / juce::jmax (viewLengthSec, 0.01) * area.getWidth() + area.getX());
}

// A pointer outside the strip gives 0 or the full view length, so a drag may leave the component
// without producing wild times.
double KilnWaveEditor::xToTime (float x) const
{
    const auto area = waveArea();
    return juce::jlimit (0.0, 1.0, (double) (x - area.getX()) / juce::jmax (area.getWidth(), 1.0f)) * viewLengthSec;
}

// Returns 2 for the end, 1 for the start and 0 for neither, within 12 px. The end is tested first
// and wins when a short region brings both handles within reach.
int KilnWaveEditor::handleAt (float x) const
{
    if (std::abs (x - timeToX (endSec)) <= 12.0f)
        return 2;
    if (continueMode)
        return 0;
    return std::abs (x - timeToX (startSec)) <= 12.0f ? 1 : 0;
}

void KilnWaveEditor::mouseDown (const juce::MouseEvent& e)
{
    if (sourceDurationSec <= 0.0)
        return;
    const auto x = (float) e.position.x;
    // Continue has nothing to add once the source fills 120 s, and presses more than 8 px left of
    // the source's end are ignored because that audio stays fixed.
    if (continueMode && (sourceDurationSec >= 120.0 || x < timeToX (sourceDurationSec) - 8.0f))
        return;
    dragging = true;
    dragHandle = continueMode ? 2 : handleAt (x);
    // A new selection (handle 0) leaves the arrow keys on the end.
    keyHandle = dragHandle == 1 ? 1 : 2;
    // The anchor must be stored before dragTo, which spans the region from it. A plain click
    // therefore already reports a region: at 2 s in a longer source it selects 2.00 to 2.01.
    dragAnchorSec = xToTime (x);
    dragTo (x);
}

void KilnWaveEditor::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        dragTo ((float) e.position.x);
}

void KilnWaveEditor::mouseUp (const juce::MouseEvent&)
{
    // From here setSource may fit the view again; until it is called, the span reached in the drag
    // stays.
    dragging = false;
    repaint();
}

void KilnWaveEditor::mouseMove (const juce::MouseEvent& e)
{
    const auto x = (float) e.position.x;
    if (continueMode && x < timeToX (sourceDurationSec) - 8.0f)
        setMouseCursor (juce::MouseCursor::NormalCursor);
    else if (continueMode || handleAt (x) != 0)
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    else
        setMouseCursor (juce::MouseCursor::CrosshairCursor);
}

void KilnWaveEditor::dragTo (float x)
{
    // Near the right edge each call widens the view by 5 percent, at least 0.25 s, up to 120 s: 20
    // s becomes 21 s. This comes before xToTime so that the end is read on the new scale.
    if (continueMode && x > (float) getWidth() - 12.0f && viewLengthSec < 120.0)
        viewLengthSec = juce::jmin (viewLengthSec + juce::jmax (viewLengthSec * 0.05, 0.25), 120.0);
    const auto t = xToTime (x);

    if (continueMode)
    {
        if (sourceDurationSec >= 120.0)
            return;
        startSec = sourceDurationSec;
        // The inner jmin keeps the lower bound within 120 s when the source ends less than 0.01 s
        // before it.
        endSec = clampTo (t, juce::jmin (sourceDurationSec + 0.01, 120.0), 120.0);
    }
    else if (dragHandle == 1)
        startSec = clampTo (t, 0.0, juce::jmax (endSec - 0.01, 0.0));
    else if (dragHandle == 2)
        endSec = clampTo (t, startSec + 0.01, sourceDurationSec);
    else
    {
        if (sourceDurationSec < 0.01)
            return;
        // Taking the smaller and larger time lets the user drag either way: anchor 3 and pointer
        // 1.5 give 1.5 to 3. The end is limited against the start just stored, so the order
        // matters.
        startSec = clampTo (juce::jmin (dragAnchorSec, t), 0.0, sourceDurationSec - 0.01);
        endSec = clampTo (juce::jmax (dragAnchorSec, t), startSec + 0.01, sourceDurationSec);
    }

    if (onRegionChange)
        onRegionChange (startSec, endSec);
    repaint();
}

bool KilnWaveEditor::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    // Other keys are passed on by returning false. The two arrows count as handled even when nudge
    // moves nothing.
    if (code != juce::KeyPress::leftKey && code != juce::KeyPress::rightKey)
        return false;
    const auto step = key.getModifiers().isShiftDown() ? 0.01 : 0.1;
    nudge (code == juce::KeyPress::rightKey ? step : -step);
    return true;
}

void KilnWaveEditor::nudge (double deltaSec)
{
    // Keys are ignored during a drag, so the two inputs do not move the region at once.
    if (sourceDurationSec <= 0.0 || dragging)
        return;
    // On the hundredths the fields show, so that repeated steps do not gather rounding errors.
    auto moved = [deltaSec] (double t) { return std::round ((t + deltaSec) * 100.0) / 100.0; };
    if (continueMode)
    {
        if (sourceDurationSec >= 120.0)
            return;
        startSec = sourceDurationSec;
        endSec = clampTo (moved (endSec), juce::jmin (sourceDurationSec + 0.01, 120.0), 120.0);
    }
    else if (keyHandle == 1)
        startSec = clampTo (moved (startSec), 0.0, juce::jmax (endSec - 0.01, 0.0));
    else
        endSec = clampTo (moved (endSec), startSec + 0.01, sourceDurationSec);

    if (onRegionChange)
        onRegionChange (startSec, endSec);
    repaint();
}

void KilnWaveEditor::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    const auto area = waveArea();
    const auto ax = area.getX(), ay = area.getY(), aw = area.getWidth(), ah = area.getHeight();
    // Positions are drawn within the strip, so that no value can send the drawing far outside it.
    const auto xOf = [&] (double t) { return juce::jlimit (ax, ax + aw, timeToX (t)); };

    g.setColour (juce::Colour (0xFFA4AAA8));
    g.setFont (visual::monoFont (10.0f));
    g.drawText (continueMode ? "DRAG END TO EXTEND / SOURCE STAYS FIXED" : "DRAG TO SELECT / DRAG HANDLES TO REFINE",
                juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (getHeight(), 18)), juce::Justification::centredLeft,
                true);

    g.setColour (juce::Colour (0xFF747B7B).withAlpha (0.25f));
    g.drawHorizontalLine ((int) (ay + ah * 0.5f), ax, ax + aw);

    visual::drawPeakBars (g, &peaks, {ax, ay, juce::jmax (xOf (sourceDurationSec) - ax, 0.0f), ah},
                          juce::Colour (0xFFB6BDB8), 0);

    // In continue the highlight begins at the source's end, whatever start the owner passed.
    const auto xs = continueMode ? xOf (sourceDurationSec) : xOf (startSec);
    const auto xe = xOf (endSec);
    if (xs < xe)
    {
        g.setColour (p.accent.withAlpha (0.21f));
        g.fillRect (xs, ay, xe - xs, ah);
        if (continueMode)
        {
            g.setColour (p.accent.withAlpha (0.25f));
            for (auto x = xs + 8.0f; x < xe; x += 10.0f)
                g.drawVerticalLine ((int) x, ay + 4.0f, ay + ah - 4.0f);
        }
    }

    drawHandle (g, xs, continueMode ? "SOURCE END" : "START", !continueMode);
    drawHandle (g, xe, "END / " + juce::String (endSec, 2) + "s", true);

    if (continueMode && xe - xs > 100.0f)
    {
        g.setColour (juce::Colour (0xFFFFCBB6));
        g.setFont (visual::monoFont (10.0f, juce::Font::bold));
        g.drawText ("NEW AUDIO / +" + juce::String (endSec - sourceDurationSec, 2) + " s",
                    juce::Rectangle<float> (xs + 10.0f, ay + ah * 0.5f - 10.0f, xe - xs - 20.0f, 20.0f),
                    juce::Justification::centred, true);
    }

    // Longer views get wider tick spacing to keep labels apart: a 10 s view uses 2 s steps and
    // shows 0 to 10.
    const auto step = viewLengthSec <= 2.0 ? 0.5 : viewLengthSec <= 5.0 ? 1.0 : viewLengthSec <= 12.0 ? 2.0 : 5.0;
    g.setColour (juce::Colour (0xFFA4AAA8));
    g.setFont (visual::monoFont (9.0f));
    // Multiplying the index avoids adding up rounding errors, and the small tolerance keeps a last
    // tick that falls right on the view's end.
    for (int i = 0; i * step <= viewLengthSec + 0.0001; ++i)
    {
        const auto value = i * step;
        const auto label = (step == 0.5 ? juce::String (value, 1) : juce::String ((int) value)) + "s";
        const auto left = juce::jlimit (0.0f, (float) juce::jmax (0, getWidth() - 48), xOf (value) - 20.0f);
        g.drawText (label, juce::Rectangle<float> (left, ay + ah + 3.0f, 48.0f, 15.0f), juce::Justification::centred,
                    false);
    }
}

void KilnWaveEditor::drawHandle (juce::Graphics& g, float x, const juce::String& label, bool accented) const
{
    const auto& p = visual::currentPalette();
    const auto area = waveArea();
    const auto ay = area.getY(), ah = area.getHeight();
    const auto colour = accented ? p.accent : p.muted;

    g.setColour (colour);
    g.drawVerticalLine ((int) x, ay - 4.0f, ay + ah);
    const auto middle = ay + ah * 0.5f;
    g.fillRoundedRectangle (x - 5.0f, middle - 10.0f, 10.0f, 20.0f, 3.0f);
    g.setColour (p.ink);
    g.drawVerticalLine ((int) (x - 1.0f), middle - 4.0f, middle + 4.0f);

    // Near the edges the label box slides inward to stay readable while the line and grip remain
    // at x.
    const auto left = juce::jlimit (0.0f, juce::jmax (0.0f, (float) getWidth() - 82.0f), x - 40.0f);
    const juce::Rectangle<float> box (left, ay + 1.0f, 82.0f, 14.0f);
    g.setColour (juce::Colour (0xFF181B1C).withAlpha (0.9f));
    g.fillRoundedRectangle (box, 3.0f);
    g.setColour (accented ? p.accent : p.muted);
    g.setFont (visual::monoFont (9.0f, juce::Font::bold));
    g.drawText (label, box, juce::Justification::centred, true);
}
} // namespace tonekiln
