#pragma once

// One block's RAMPART meter values: levels, gain reductions, the settings in force and the two
// analysed spectra, handed from the rendering thread to the effect editor.

#include <array>
#include <cstdint>

namespace tonekiln::lab
{
struct RampartMeterSnapshot
{
    static constexpr int numSpectrumBands = 96;

    int32_t mode = 0;
    int32_t detector = 2;
    bool ceilingActive = false;
    bool multiband = false;
    float inputPeakDb = -120.0f;
    float outputPeakDb = -120.0f;
    float detectorDb = -120.0f;
    float gainReductionDb = 0.0f;
    float ceilingReductionDb = 0.0f;
    float thresholdDb = -18.0f;
    float ceilingDb = -1.0f;
    float mix = 1.0f;
    float amount = 0.5f;
    std::array<float, 3> bandGainDb{};
    std::array<float, 3> bandLevel{};
    std::array<float, numSpectrumBands> inputSpectrumDb{};
    std::array<float, numSpectrumBands> outputSpectrumDb{};
    int32_t blockCount = 0;
};
} // namespace tonekiln::lab
