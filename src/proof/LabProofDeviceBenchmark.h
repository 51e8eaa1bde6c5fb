#pragma once

// The LAB proof's output benchmarks on the real device: the callback timing sweep with 24 audible
// tracks, plain and with a RAMPART on every track and on MASTER, written into the LAB proof report.

#include <juce_core/juce_core.h>

namespace tonekiln
{
class ProofHost;
class ProofChecks;

/** The planned texts of the two benchmark checks; each is recorded with the sizes the device ran at. */
extern const char* const mixerBenchmarkCheck;
extern const char* const effectsBenchmarkCheck;

/** The buffer sizes a sweep ran at, each followed by the size asked for where the device chose another:
    "256 (requested 64), 256 and 256 (requested 1024)". */
juce::String sweepSizesText (const juce::Array<juce::var>& runs);
/** Where a run of the sweep fell short of more than 5 callbacks on a device buffer whose size its callbacks
    saw, one text per such run; empty when every run held. */
juce::String sweepShortfalls (const juce::Array<juce::var>& runs);

/** Fills the project to 24 tracks that each play the first track's first clip's media (one commit, left
    for the caller to undo), runs both sweeps, restores the device setup whatever they found, and records
    "mixerDeviceBenchmark", "effectsDeviceBenchmark" and their checks, which name the buffer sizes the
    device ran at. */
void runMixerDeviceBenchmarks (ProofHost& host, ProofChecks& checks);
} // namespace tonekiln
