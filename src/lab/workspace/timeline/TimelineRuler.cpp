/*
 * Turns a timeline view into ruler ticks, in seconds or in musical steps, and a project's tempo
 * into a line of text. Both tick builders choose a label step and a finer tick step from the zoom,
 * start at or before the left frame, and count whole steps until one lies past the right edge. A
 * tick's x comes from its rounded frame, not from its ideal time, so it agrees with anything else
 * placed through sampleToX. Nothing is kept between calls.
 */
#include "lab/workspace/timeline/TimelineRuler.h"

#include "lab/workspace/TimeFormats.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
// Absorbs rounding when steps, held as fractions of a whole note, are compared.
constexpr double wholeNoteSlack = 1.0e-12;

bool visible (const TimelineView& view, float x)
{
    // One pixel of tolerance keeps a tick that rounding put just left of the edge.
    return x >= view.clipAreaLeft() - 1.0f;
}
} // namespace

double timeRulerLabelStep (const TimelineView& view)
{
    static constexpr double steps[] = {0.001, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1,
                                       2,     5,     10,   15,    30,   60,  120,  300};
    // The steps must stay in ascending order, as the first that is wide enough wins. At 100 px/s
    // and scale 1, 1 s is too narrow with 100 px and 2 s fits with 200 px, so ticks fall every 0.5
    // s.
    for (const auto step : steps)
        if (step * view.pixelsPerSecond >= 170.0 * view.scaleX)
            return step;
    return 300.0;
}

std::vector<RulerTick> timeRulerTicks (const TimelineView& view)
{
    const auto rate = (double) view.sampleRate();
    const auto labelStep = timeRulerLabelStep (view);
    const auto tickStep = labelStep / 4.0;
    const auto leftSeconds = (double) view.viewStartFrame / rate;
    const auto rightSeconds =
        (double) (view.clipAreaRight() - view.clipAreaLeft()) / view.pixelsPerSecond + leftSeconds;

    std::vector<RulerTick> ticks;
    // Counting steps instead of adding them keeps the major ticks on their seconds however far right.
    for (auto n = (juce::int64) std::floor (leftSeconds / tickStep);; ++n)
    {
        const auto t = (double) n * tickStep;
        if (t > rightSeconds)
            break;

        RulerTick tick;
        tick.frame = (juce::int64) std::llround (rate * t);
        tick.x = view.sampleToX (tick.frame);
        // Ticks lie a quarter label step apart, so the remainder is either rounding noise or at
        // least that quarter. std::remainder gives the distance to the nearest multiple, which
        // stays small on both sides of it.
        tick.major = std::abs (std::remainder (t, labelStep)) < labelStep * 1.0e-6;
        if (tick.major)
            tick.label = formatTime (tick.frame, view.sampleRate());
        if (visible (view, tick.x))
            ticks.push_back (tick);
    }
    return ticks;
}

std::vector<RulerTick> barsRulerTicks (const TimelineView& view, const TempoGrid& tempo)
{
    const auto rate = view.sampleRate();
    const auto beat = 1.0 / tempo.denominator;
    const auto bar = (double) tempo.numerator / tempo.denominator;

    // Kept in ascending order for firstAtLeast: fractions shorter than a beat, the beat, then
    // whole bars. In 6/8 that is 1/32, 1/16, the beat of 1/8, then 3/4 and its multiples.
    std::vector<double> candidates;
    for (const auto step : {1.0 / 32, 1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2})
        if (step < beat - wholeNoteSlack)
            candidates.push_back (step);
    candidates.push_back (beat);
    for (const auto bars : {1, 2, 4, 8, 16, 32, 64, 128, 256})
        candidates.push_back (bar * bars);

    auto firstAtLeast = [&] (double pixels)
    {
        // A whole note lasts 240 / bpm seconds. At 120 BPM, 4/4, 100 px/s and scale 1 it spans 200
        // px: ticks take 1/16 (12.5 px), and labels take the bar, because a beat has only 50 px.
        for (const auto step : candidates)
            if (step * 240.0 / tempo.bpm * view.pixelsPerSecond >= pixels)
                return step;
        return candidates.back();
    };
    const auto labelStep = firstAtLeast (80.0 * view.scaleX);
    const auto tickStep = firstAtLeast (10.0 * view.scaleX);
    const auto labelEvery = std::max ((juce::int64) 1, (juce::int64) std::llround (labelStep / tickStep));
    const auto ticksPerBar = (juce::int64) std::llround (bar / tickStep);

    std::vector<RulerTick> ticks;
    // Starting no lower than 0 keeps m from going negative, so no tick lies before the project's
    // start.
    const auto first = std::max (0.0, std::floor (framesToWholeNotes (tempo, rate, view.viewStartFrame) / tickStep));
    for (auto m = (juce::int64) first;; ++m)
    {
        RulerTick tick;
        tick.frame = framesForWholeNotes (tempo, rate, (double) m * tickStep);
        tick.x = view.sampleToX (tick.frame);
        if (tick.x > view.clipAreaRight() + 1.0f)
            break;

        tick.major = m % labelEvery == 0;
        // At four bars per tick ticksPerBar rounds to 0; the tests in front keep the modulus from
        // dividing by it.
        tick.barLine = tickStep <= bar && ticksPerBar > 0 && m % ticksPerBar == 0;
        if (tick.major)
        {
            const auto text = formatBarsBeatsTicks (tempo, rate, tick.frame);
            if (labelStep >= bar - wholeNoteSlack)
                tick.label = text.upToFirstOccurrenceOf (".", false, false);
            else if (labelStep >= beat - wholeNoteSlack)
                tick.label = text.upToLastOccurrenceOf (".", false, false);
            else
                tick.label = text;
        }
        if (visible (view, tick.x))
            ticks.push_back (tick);
    }
    return ticks;
}

juce::String rulerTempoText (const Project* project)
{
    const auto tempo = project != nullptr ? project->tempoGrid() : std::nullopt;
    if (!tempo.has_value())
        return "TEMPO NOT SET";

    // 120 reads "120 BPM", 92.5 reads "92.50 BPM".
    const auto whole = tempo->bpm == std::floor (tempo->bpm);
    const auto bpm = whole ? juce::String ((juce::int64) tempo->bpm) : juce::String (tempo->bpm, 2);
    return bpm + " BPM  " + juce::String (tempo->numerator) + "/" + juce::String (tempo->denominator);
}
} // namespace tonekiln::lab
