/*
 * Converts between frames and whole notes at a tempo and builds snapping, the position text and
 * the clip tempo calculations on that. The factor 240 is 60 seconds times four quarter notes.
 * wholeNotesAtFrame tests its result with framesForWholeNotes, so the two formulas must stay
 * inverse to each other.
 */
#include "lab/model/TempoGrid.h"

#include <cmath>

namespace tonekiln::lab
{
std::optional<TempoGrid> Project::tempoGrid() const
{
    // The negated comparison also turns away NaN. Without a time signature the grid is 4/4.
    if (!tempoBpm.has_value() || !(*tempoBpm > 0.0))
        return std::nullopt;
    if (hasTimeSignature)
        return TempoGrid{*tempoBpm, numerator, denominator};
    return TempoGrid{*tempoBpm, 4, 4};
}

double framesToWholeNotes (const TempoGrid& grid, int sampleRate, juce::int64 frame)
{
    return (double) frame * grid.bpm / ((double) sampleRate * 240.0);
}

double wholeNotesAtFrame (const TempoGrid& grid, int sampleRate, juce::int64 frame)
{
    const auto wholeNotes = framesToWholeNotes (grid, sampleRate, frame);
    // At 44100 Hz and 120 BPM, 1/1920 lasts 45.9375 frames and lands on frame 46. Going back from
    // 46 gives slightly more than 1/1920, so the grid value is taken when it leads to the same
    // frame.
    const auto onGrid = std::round (wholeNotes * gridStepsPerWholeNote) / gridStepsPerWholeNote;
    return framesForWholeNotes (grid, sampleRate, onGrid) == frame ? onGrid : wholeNotes;
}

juce::int64 framesForWholeNotes (const TempoGrid& grid, int sampleRate, double wholeNotes)
{
    // Far beyond any project frame; keeps the conversion to an integer defined.
    constexpr double limit = 4.0e18;
    const auto frames = std::floor (wholeNotes * 240.0 * (double) sampleRate / grid.bpm + 0.5);
    if (std::isnan (frames))
        return 0;
    return (juce::int64) juce::jlimit (-limit, limit, frames);
}

juce::int64 snapFrameToGrid (const TempoGrid& grid, int sampleRate, juce::int64 frame, double step)
{
    if (!(step > 0.0))
        return frame;

    const auto k = std::max (0.0, std::floor (framesToWholeNotes (grid, sampleRate, frame) / step));
    const auto lower = framesForWholeNotes (grid, sampleRate, k * step);
    const auto upper = framesForWholeNotes (grid, sampleRate, (k + 1.0) * step);
    return std::abs ((double) upper - (double) frame) < std::abs ((double) frame - (double) lower) ? upper : lower;
}

juce::String formatBarsBeatsTicks (const TempoGrid& grid, int sampleRate, juce::int64 frame)
{
    const auto position = framesToWholeNotes (grid, sampleRate, std::max ((juce::int64) 0, frame)) * grid.denominator;
    // The small additions keep a position just below a beat or tick through floating-point error
    // from showing as the one before. They can also lift ticks to 480, which is carried into the
    // next beat.
    auto beats = (juce::int64) std::floor (position + 0.000000001);
    auto ticks = (juce::int64) std::floor ((position - (double) beats) * 480.0 + 0.000001);
    if (ticks >= 480)
    {
        ++beats;
        ticks = 0;
    }

    // At least 1, since it is a divisor. Beat count 5 in 4/4 reads as bar 2, beat 2.
    const auto numerator = (juce::int64) std::max (1, grid.numerator);
    return juce::String (beats / numerator + 1) + "." + juce::String (beats % numerator + 1) + "." +
           juce::String (ticks).paddedLeft ('0', 3);
}

double sourceBpmForWholeNotes (const Project& project, const Clip& clip, double wholeNotes)
{
    auto* asset = project.findAsset (clip.assetSha256);
    const auto sourceFrames = clip.sourceOutFrame - clip.sourceInFrame;
    if (asset == nullptr || sourceFrames <= 0)
        return 0.0;
    // The inverse of sourceWholeNotes: 96000 frames at 48000 Hz spanning one whole note give 120
    // BPM.
    return (double) asset->sampleRate * wholeNotes * 240.0 / (double) sourceFrames;
}

double sourceWholeNotes (const Project& project, const Clip& clip, double sourceBpm)
{
    auto* asset = project.findAsset (clip.assetSha256);
    if (asset == nullptr || asset->sampleRate <= 0)
        return 0.0;

    const auto wholeNotes =
        (double) (clip.sourceOutFrame - clip.sourceInFrame) / (double) asset->sampleRate * sourceBpm / 240.0;
    const auto onGrid = std::round (wholeNotes * gridStepsPerWholeNote) / gridStepsPerWholeNote;
    return std::abs (wholeNotes - onGrid) <= 0.0000001 ? onGrid : wholeNotes;
}
} // namespace tonekiln::lab
