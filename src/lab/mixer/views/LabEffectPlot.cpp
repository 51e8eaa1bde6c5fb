/*
 * Turns the stored settings of one effect into a drawing and, for the stereo filter, turns mouse
 * positions back into settings. The setters compare incoming state with what is held and ask for a
 * repaint on a change; paint then picks a method by kind, which gets its geometry from a picture
 * function and draws it from the grid upwards. Drags are reported through onChange and do not
 * alter the held values, which change through setKind and setState. Reverb decay curves are
 * rendered on a worker thread and handed back to the message thread, where the cache and the
 * rendering flag are updated.
 */
#include "lab/mixer/views/LabEffectPlot.h"

#include "lab/mixer/logic/ChorusPlot.h"
#include "lab/mixer/logic/DelayEchoPlot.h"
#include "lab/mixer/logic/DistortionCurvePlot.h"
#include "lab/mixer/logic/EffectPlotTitle.h"
#include "lab/mixer/logic/FilterResponsePlot.h"
#include "lab/mixer/logic/RampartTransferPlot.h"
#include "visual/Appearance.h"
#include "visual/FixedColours.h"
#include "visual/Fonts.h"

namespace tonekiln::lab
{
namespace
{
namespace fixed = visual::fixed;
using Rect = juce::Rectangle<float>;

// Input levels at or below this count as not shown when setInputLevel decides whether a repaint is
// needed.
constexpr float lowestLiveDb = -60.0f;

juce::Colour lineColour (const PlotGridLine& line)
{
    return line.isZero ? fixed::plotZero() : fixed::plotGrid();
}

/** Horizontal lines across the area, labelled on the vertical axis at the bounds' left. */
void drawLevelLines (juce::Graphics& g, const EffectPlotArea& area, Rect bounds, const std::vector<PlotGridLine>& lines)
{
    // Lines are centred on their position: one at y = 100 fills 99.5 to 100.5, and its 14 px label
    // box runs from 93 to 107. The label sits left of the drawing area, so the full bounds are
    // needed as well as the area.
    const auto r = area.area();
    for (const auto& line : lines)
    {
        g.setColour (lineColour (line));
        g.fillRect (Rect (r.getX(), line.at - 0.5f, r.getWidth(), 1.0f));
        if (line.label.isNotEmpty())
        {
            g.setColour (fixed::plotLabel());
            g.drawText (line.label, Rect (bounds.getX() + 2.0f, line.at - 7.0f, 34.0f, 14.0f),
                        juce::Justification::centredRight, false);
        }
    }
}

/** Vertical lines over the area's height, labelled below it in boxes of that width. */
void drawAxisLines (juce::Graphics& g, const EffectPlotArea& area, const std::vector<PlotGridLine>& lines,
                    float labelWidth)
{
    // The label box is centred under the line: with a width of 40, a line at x = 200 gets a box
    // from 180 to 220. An empty label leaves just the line.
    const auto r = area.area();
    for (const auto& line : lines)
    {
        g.setColour (lineColour (line));
        g.fillRect (Rect (line.at - 0.5f, r.getY(), 1.0f, r.getHeight()));
        if (line.label.isNotEmpty())
        {
            g.setColour (fixed::plotLabel());
            g.drawText (line.label, Rect (line.at - labelWidth / 2.0f, r.getBottom() + 4.0f, labelWidth, 14.0f),
                        juce::Justification::centred, false);
        }
    }
}

juce::Path pathThrough (const std::vector<juce::Point<float>>& points)
{
    // An empty list gives an empty path, so a curve that has not been computed yet strokes
    // nothing.
    juce::Path path;
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (i == 0)
            path.startNewSubPath (points[i]);
        else
            path.lineTo (points[i]);
    }
    return path;
}

void strokeCurve (juce::Graphics& g, const std::vector<juce::Point<float>>& points, juce::Colour colour,
                  float thickness = 2.2f)
{
    g.setColour (colour);
    g.strokePath (pathThrough (points),
                  juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawMarker (juce::Graphics& g, const EffectPlotArea& area, float x, juce::Colour colour)
{
    const auto r = area.area();
    g.setColour (colour);
    g.fillRect (Rect (x - 0.5f, r.getY(), 1.0f, r.getHeight()));
}
} // namespace

LabEffectPlot::LabEffectPlot()
{
    // The background has rounded corners, so the parent has to paint what shows behind them.
    setOpaque (false);
}

LabEffectPlot::~LabEffectPlot()
{
    // The flag is cleared before the pool is torn down, so a result already posted to the message
    // thread, or posted while the pool shuts down, returns without touching the plot.
    alive->store (false);
    decayThread.reset(); // waits for a render under way
}

bool LabEffectPlot::showsCurrentDecay() const
{
    // The key is built from the values and the sample rate alone, so a change of tempo or bypass
    // leaves a rendered decay current.
    return decay.holds (ReverbDecayCache::keyOf (values.values(), sampleRate));
}

void LabEffectPlot::renderDecayNow()
{
    // A curve that is already current is kept, so repeated calls cost no further render.
    if (kind != "reverb" || showsCurrentDecay())
        return;
    decay.curveFor (values.values(), sampleRate);
    repaint();
}

void LabEffectPlot::renderDecayWhenDue()
{
    // One render runs at a time. Settings that arrive meanwhile are not queued: if A is rendering
    // while B and then C are set, B is skipped and C is rendered when A's result has been stored.
    if (kind != "reverb" || decayRendering || showsCurrentDecay())
        return;
    // The pool is created on the first reverb render, so plots of other kinds start no thread.
    if (decayThread == nullptr)
        decayThread = std::make_unique<juce::ThreadPool> (1);

    decayRendering = true;
    // The values and the rate are captured as copies, so the worker does not read members that the
    // message thread may be changing.
    decayThread->addJob (
        [safe = juce::Component::SafePointer<LabEffectPlot> (this), flag = alive, settings = values.values(),
         rate = sampleRate]
        {
            auto curve = ReverbDecayCache::render (settings, rate);
            auto key = ReverbDecayCache::keyOf (settings, rate);
            // The cache, the flag and the repaint belong to the message thread, so the finished
            // curve is moved there instead of being stored by the worker.
            juce::MessageManager::callAsync (
                [safe, flag, key = std::move (key), curve = std::move (curve)]() mutable
                {
                    if (!flag->load() || safe == nullptr)
                        return;
                    safe->decay.store (std::move (key), std::move (curve));
                    // This has to be cleared before renderDecayWhenDue is called below, which
                    // would otherwise return at once and leave newer settings unrendered.
                    safe->decayRendering = false;
                    safe->repaint();
                    safe->renderDecayWhenDue();
                });
        });
}

void LabEffectPlot::setKind (const juce::String& newKind)
{
    if (newKind == kind)
        return;
    kind = newKind;
    // The raw values are kept but read under the new kind until setState delivers that kind's own.
    // Call setKind first, because setState interprets its list with the kind held here.
    values = EffectPlotValues (kind, values.values());
    renderDecayWhenDue();
    repaint();
}

void LabEffectPlot::setState (std::vector<float> newValues, bool isBypassed, int rate, double tempo)
{
    // The comparison is exact, so a refresh that brings identical state costs neither a repaint
    // nor a look at the decay.
    if (newValues == values.values() && isBypassed == bypassed && rate == sampleRate && tempo == tempoBpm)
        return;
    values = EffectPlotValues (kind, std::move (newValues));
    bypassed = isBypassed;
    sampleRate = rate;
    tempoBpm = tempo;
    renderDecayWhenDue();
    repaint();
}

void LabEffectPlot::setInputLevel (float dB)
{
    if (dB == inputLevelDb)
        return;
    // Taken before the level is overwritten, so the fall below the limit still repaints once: -50
    // to -70 dB repaints, -70 to -80 dB does not.
    const auto shownBefore = inputLevelDb > lowestLiveDb;
    inputLevelDb = dB;
    if (kind == "rampart" && !bypassed && (shownBefore || dB > lowestLiveDb))
        repaint();
}

float LabEffectPlot::paramValue (const juce::String& key) const
{
    return values.value (key);
}

juce::String LabEffectPlot::valueText (const juce::String& key) const
{
    return values.valueText (key);
}

double LabEffectPlot::delayTimeMs() const
{
    // The qualified name is needed: inside the class, the plain name finds this member, which
    // takes no arguments.
    return tonekiln::lab::delayTimeMs (values, tempoBpm);
}

float LabEffectPlot::transferDb (float inputDb) const
{
    return rampartTransferDb (values, inputDb);
}

juce::Rectangle<float> LabEffectPlot::plotArea() const
{
    // Built from the same bounds as in paint and applyFilterDrag, so positions taken from here
    // agree with the drawing and with drags.
    return EffectPlotArea (getLocalBounds().toFloat()).area();
}

bool LabEffectPlot::takesFilterDrags() const
{
    return kind == "stereo-filter" && onChange && !bypassed;
}

void LabEffectPlot::applyFilterDrag (juce::Point<float> position, bool final)
{
    if (!onChange)
        return;
    // One point sets two parameters, so one gesture step makes two reports. Just the second can
    // carry the final mark, which lets a release end the gesture once, after both values are in.
    // Nothing is reported when the position yields no drag.
    if (const auto drag = filterDragAt (EffectPlotArea (getLocalBounds().toFloat()), position))
    {
        onChange ("cutoffHz", drag->cutoffHz, false);
        onChange ("resonance", drag->resonance, final);
    }
}

void LabEffectPlot::mouseMove (const juce::MouseEvent&)
{
    setMouseCursor (takesFilterDrags() ? juce::MouseCursor::CrosshairCursor : juce::MouseCursor::NormalCursor);
}

void LabEffectPlot::mouseDown (const juce::MouseEvent& e)
{
    if (!takesFilterDrags())
        return;
    // The later mouse handlers test this flag instead of takesFilterDrags, so a gesture begun
    // while editable carries on to its release even if bypass is switched on midway.
    dragging = true;
    applyFilterDrag (e.position, false);
}

void LabEffectPlot::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
        applyFilterDrag (e.position, false);
}

void LabEffectPlot::mouseUp (const juce::MouseEvent& e)
{
    if (!dragging)
        return;
    // The release position is reported once more as final, closing the gesture that the earlier
    // reports left open.
    applyFilterDrag (e.position, true);
    dragging = false;
}

void LabEffectPlot::mouseDoubleClick (const juce::MouseEvent&)
{
    if (kind != "stereo-filter" || !onChange)
        return;
    // Same order as in a drag: the cutoff is not final and the resonance closes the change.
    onChange ("cutoffHz", values.defaultOf ("cutoffHz"), false);
    onChange ("resonance", values.defaultOf ("resonance"), true);
}

void LabEffectPlot::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (fixed::plotBackground());
    g.fillRoundedRectangle (bounds, 10.0f);

    const EffectPlotArea area (bounds);
    // An unknown kind or an area too small to draw in leaves the bare background.
    if (values.spec() == nullptr || !area.isDrawable())
        return;

    const auto curve = bypassed ? fixed::plotBypassed() : visual::currentPalette().accent;
    // The font stays set for the labels drawn by the paint methods below, which change the colour
    // but not the font.
    g.setFont (visual::monoFont (10.0f));
    g.setColour (fixed::plotLabel());
    g.drawText (effectPlotTitle (values, tempoBpm),
                Rect (bounds.getX() + 16.0f, bounds.getY() + 2.0f, bounds.getWidth() - 32.0f, 28.0f),
                juce::Justification::centredLeft, true);
    if (bypassed)
        g.drawText ("BYPASSED", Rect (bounds.getX() + 16.0f, bounds.getY() + 4.0f, bounds.getWidth() - 32.0f, 22.0f),
                    juce::Justification::centredRight, false);

    if (kind == "stereo-filter")
        paintResponse (g, area, curve);
    else if (kind == "rampart")
        paintTransfer (g, area, curve);
    else if (kind == "chorus")
        paintModulation (g, area, curve);
    else if (kind == "reverb")
        paintDecay (g, area, curve);
    else if (kind == "delay")
        paintEchoes (g, area, curve);
    else
        paintShaper (g, area, curve);
}

void LabEffectPlot::paintResponse (juce::Graphics& g, const EffectPlotArea& area, juce::Colour curve)
{
    const auto picture = filterResponsePicture (area, values, sampleRate);
    drawAxisLines (g, area, picture.frequencyLines, 40.0f);
    drawLevelLines (g, area, getLocalBounds().toFloat(), picture.levelLines);
    drawMarker (g, area, picture.cutoffX, curve.withAlpha (0.35f));
    strokeCurve (g, picture.curve, curve);

    // Matches takesFilterDrags, as this method runs for the stereo filter alone: the handle
    // appears just when it can be dragged. It is drawn last so the curve does not cross it.
    if (onChange && !bypassed)
    {
        g.setColour (curve);
        g.fillEllipse (Rect (14.0f, 14.0f).withCentre (picture.handle));
        g.setColour (fixed::plotBackground());
        g.drawEllipse (Rect (8.0f, 8.0f).withCentre (picture.handle), 1.4f);
    }
}

void LabEffectPlot::paintTransfer (juce::Graphics& g, const EffectPlotArea& area, juce::Colour curve)
{
    const auto picture = rampartTransferPicture (area, values, inputLevelDb, bypassed);
    const auto r = area.area();
    drawAxisLines (g, area, picture.inputLines, 40.0f);
    drawLevelLines (g, area, getLocalBounds().toFloat(), picture.outputLines);
    g.setColour (fixed::plotLabel());
    g.drawText ("IN dB", Rect (r.getX(), r.getBottom() + 4.0f, 60.0f, 14.0f), juce::Justification::centredLeft, false);
    g.drawText ("OUT dB", Rect (r.getX() + 6.0f, r.getY(), 60.0f, 14.0f), juce::Justification::centredLeft, false);

    g.setColour (fixed::plotZero());
    g.drawLine (picture.unity, 1.0f);
    drawMarker (g, area, picture.markerX, curve.withAlpha (0.35f));
    strokeCurve (g, picture.curve, curve);

    // The live point is optional; when the picture has none, the static curve stands alone.
    if (picture.live.has_value())
    {
        g.setColour (fixed::white());
        g.fillEllipse (Rect (9.0f, 9.0f).withCentre (*picture.live));
    }
}

void LabEffectPlot::paintModulation (juce::Graphics& g, const EffectPlotArea& area, juce::Colour curve)
{
    const auto picture = chorusPicture (area, values);
    const auto r = area.area();
    drawLevelLines (g, area, getLocalBounds().toFloat(), picture.timeLines);
    g.setColour (fixed::plotLabel());
    g.drawText ("ms", Rect (r.getX() + 6.0f, r.getY(), 40.0f, 14.0f), juce::Justification::centredLeft, false);
    g.drawText ("2 LFO CYCLES  /  L  R", Rect (r.getX(), r.getBottom() + 4.0f, 200.0f, 14.0f),
                juce::Justification::centredLeft, false);
    // The right channel goes first, thinner and fainter, so the left stays readable where they
    // cross.
    strokeCurve (g, picture.right, curve.withAlpha (0.45f), 1.6f);
    strokeCurve (g, picture.left, curve);
}

void LabEffectPlot::paintDecay (juce::Graphics& g, const EffectPlotArea& area, juce::Colour curve)
{
    // The cached curve may belong to earlier settings while a new render runs, and is empty before
    // the first one; then the grid is drawn without a curve.
    const auto picture = reverbDecayPicture (area, decay.curve());
    const auto r = area.area();
    drawLevelLines (g, area, getLocalBounds().toFloat(), picture.levelLines);
    drawAxisLines (g, area, picture.timeLines, 44.0f);

    if (!picture.curve.empty())
    {
        auto fill = pathThrough (picture.curve);
        // The fill closes along the bottom edge, from under the last point back to under the
        // first. The check above matters because back and front need at least one point.
        fill.lineTo (picture.curve.back().x, r.getBottom());
        fill.lineTo (picture.curve.front().x, r.getBottom());
        fill.closeSubPath();
        g.setColour (curve.withAlpha (0.18f));
        g.fillPath (fill);
    }
    if (picture.markerX.has_value())
    {
        drawMarker (g, area, *picture.markerX, curve.withAlpha (0.4f));
        g.setColour (fixed::plotLabel());
        g.drawText (picture.markerText, picture.markerTextBox, juce::Justification::centredLeft, false);
    }
    strokeCurve (g, picture.curve, curve);
}

void LabEffectPlot::paintEchoes (juce::Graphics& g, const EffectPlotArea& area, juce::Colour curve)
{
    const auto picture = delayEchoPicture (area, values, tempoBpm);
    const auto r = area.area();
    drawLevelLines (g, area, getLocalBounds().toFloat(), picture.levelLines);
    drawAxisLines (g, area, picture.timeLines, 44.0f);

    // The dry bar keeps the neutral colour even when the effect is on, which sets it apart from
    // the echoes.
    g.setColour (fixed::plotBypassed());
    g.fillRect (picture.dryBar);
    for (const auto& echo : picture.echoes)
    {
        g.setColour (echo.lighter ? curve.withAlpha (0.5f) : curve);
        g.fillRect (echo.bar);
    }
    if (picture.pingPong)
    {
        g.setColour (fixed::plotLabel());
        g.drawText ("L  /  R lighter", Rect (r.getRight() - 120.0f, r.getY(), 120.0f, 14.0f),
                    juce::Justification::centredRight, false);
    }
}

void LabEffectPlot::paintShaper (juce::Graphics& g, const EffectPlotArea& area, juce::Colour curve)
{
    const auto picture = distortionCurvePicture (area, values);
    drawAxisLines (g, area, picture.verticalLines, 40.0f);
    drawLevelLines (g, area, getLocalBounds().toFloat(), picture.horizontalLines);
    strokeCurve (g, picture.curve, curve);
}
} // namespace tonekiln::lab
