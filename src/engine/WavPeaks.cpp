/*
 * Splits the file into nearly equal stretches and keeps the largest magnitude of each over the
 * left and right levels.
 */
#include "engine/WavPeaks.h"

#include "base/WavFileReader.h"

namespace tonekiln
{
std::vector<float> wavPeaks (const juce::File& wav, int bins)
{
    std::vector<float> peaks ((size_t) std::max (0, bins), 0.0f);

    const auto reader = openWavFile (wav);
    if (reader == nullptr || reader->lengthInSamples <= 0)
        return peaks;

    const juce::int64 frames = reader->lengthInSamples;
    for (int i = 0; i < bins; ++i)
    {
        // Multiplying before dividing spreads the remainder: 10 frames in 4 bins start at 0, 2, 5
        // and 7, with no gap or overlap.
        const juce::int64 start = frames * i / bins;
        const juce::int64 count = frames * (i + 1) / bins - start;
        // With fewer frames than bins some stretches are empty and keep their zero.
        if (count <= 0)
            continue;

        float lowLeft = 0, highLeft = 0, lowRight = 0, highRight = 0;
        reader->readMaxLevels (start, count, lowLeft, highLeft, lowRight, highRight);
        const float peak = std::max ({highLeft, -lowLeft, highRight, -lowRight});
        peaks[(size_t) i] = std::min (1.0f, std::max (0.0f, peak));
    }
    return peaks;
}
} // namespace tonekiln
