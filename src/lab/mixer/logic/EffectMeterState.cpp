/*
 * Keeps peak-hold style meters: each tick lets the shown value drift back by its rate times dt in
 * seconds, then takes the new reading if that is stronger.
 */
#include "lab/mixer/logic/EffectMeterState.h"

#include "lab/mixer/logic/MeterState.h"

#include <algorithm>
#include <cmath>

namespace tonekiln::lab
{
namespace
{
constexpr float fallDbPerSecond = 26.0f;
constexpr float recoveryDbPerSecond = 30.0f;
} // namespace

void EffectMeterState::updateFromRampart (const RampartMeterSnapshot* snapshot, double dt) noexcept
{
    const auto fall = fallDbPerSecond * (float) dt;
    const auto recovered = gainReductionDb + recoveryDbPerSecond * (float) dt;
    if (snapshot != nullptr)
    {
        inputDb = std::max (inputDb - fall, snapshot->inputPeakDb);
        outputDb = std::max (outputDb - fall, snapshot->outputPeakDb);
        // The reading's sign does not matter. From -6 dB after 0.05 s the meter recovers to -4.5;
        // a reading of 3 leaves it there, one of 9 pulls it to -9.
        gainReductionDb = std::min ({recovered, -std::abs (snapshot->gainReductionDb), 0.0f});
    }
    else
    {
        inputDb = std::max (inputDb - fall, MeterState::floorDb);
        outputDb = std::max (outputDb - fall, MeterState::floorDb);
        gainReductionDb = std::min (recovered, 0.0f);
    }
}

void EffectMeterState::updateFromPeaks (float inputPeak, float outputPeak, double dt) noexcept
{
    const auto fall = fallDbPerSecond * (float) dt;
    // The gain reduction is left alone, as peaks say nothing about it.
    inputDb = std::max (inputDb - fall, peakToDb (inputPeak));
    outputDb = std::max (outputDb - fall, peakToDb (outputPeak));
}

void EffectMeterState::reset() noexcept
{
    *this = {};
}
} // namespace tonekiln::lab
