#pragma once

// The RAMPART settings record: one field per parameter of the dynamics processor, with the
// catalogue defaults. Holds either the values as given or the clamped and coupled values in force.

#include <cstdint>

namespace tonekiln::lab
{
struct RampartSettings
{
    enum Mode : int32_t
    {
        clean = 0,
        punch = 1,
        glue = 2,
        upDown = 3,
        limit = 4
    };

    enum Detector : int32_t
    {
        peakDetector = 0,
        rmsDetector = 1,
        hybridDetector = 2
    };

    enum Clip : int32_t
    {
        clipOff = 0,
        clipSoft = 1,
        clipHard = 2
    };

    enum BandMode : int32_t
    {
        fullBand = 0,
        twoBand = 1,
        threeBand = 2
    };

    enum Quality : int32_t
    {
        eco = 0,
        high = 1,
        oversampled = 2
    };

    int32_t mode = clean;
    int32_t detector = hybridDetector;
    int32_t clip = clipSoft;
    bool autoMakeup = true;
    float driveDb = 0.0f;
    float thresholdDb = -18.0f;
    float ratio = 4.0f;
    float amount = 0.5f;
    float attackMs = 10.0f;
    float releaseMs = 120.0f;
    float kneeDb = 6.0f;
    float makeupDb = 0.0f;
    float outputDb = 0.0f;
    float ceilingDb = -1.0f;
    float mix = 1.0f;
    float detectorHpfHz = 80.0f;
    int32_t bandMode = fullBand;
    float lowCrossoverHz = 120.0f;
    float highCrossoverHz = 2500.0f;
    float lowTrimDb = 0.0f;
    float midTrimDb = 0.0f;
    float highTrimDb = 0.0f;
    float upDownBalance = 0.0f;
    int32_t quality = high;
};
} // namespace tonekiln::lab
