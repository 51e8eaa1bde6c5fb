#pragma once

// The pitch/time processor's sample-rate converter: a Kaiser-windowed sinc (32 zero crossings,
// beta 10, 4096 table steps per crossing) with its cutoff at 0.96 of the lower Nyquist frequency.
// Output positions come from exact integer products, so a given length and rate pair always gives
// the same samples.

#include <juce_core/juce_core.h>

#include <vector>

namespace tonekiln::lab
{
class KaiserSincResampler
{
public:
    static constexpr int zeroCrossings = 32;
    static constexpr int stepsPerCrossing = 4096;
    static constexpr double beta = 10.0;

    /** Builds the kernel table (about 1 MB). */
    KaiserSincResampler();

    /** Resamples m input frames at inputRate to exactly outputFrames frames at outputRate; input
        outside the source counts as silence. */
    std::vector<float> process (const float* input, juce::int64 inputFrames, int inputRate, int outputRate,
                                juce::int64 outputFrames) const;

    /** The same for several channels of equal length at once (each gives what process() gives it). */
    std::vector<std::vector<float>> processChannels (const std::vector<const float*>& inputs, juce::int64 inputFrames,
                                                     int inputRate, int outputRate, juce::int64 outputFrames) const;

    /** The windowed kernel at u zero crossings, linearly interpolated from the table. */
    double kernelAt (double u) const noexcept;

    /** The modified Bessel function I0 by its power series. */
    static double besselI0 (double y) noexcept;

private:
    std::vector<double> table;

    /** The table at a fractional position, linearly interpolated; 0 beyond its end. */
    double tableWeight (double position) const noexcept
    {
        const auto index = (juce::int64) position;
        if (index + 1 >= (juce::int64) table.size())
            return 0.0;
        const double fraction = position - (double) index;
        return table[(size_t) index] + (table[(size_t) index + 1] - table[(size_t) index]) * fraction;
    }
};
} // namespace tonekiln::lab
