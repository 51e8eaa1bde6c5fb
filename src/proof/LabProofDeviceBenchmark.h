#pragma once

// The LAB proof's output benchmarks on the real device: the callback timing sweep with 24 audible
// tracks, plain and with a RAMPART on every track and on MASTER, written into the LAB proof report.

namespace tonekiln
{
class ProofHost;
struct ProofChecks;

/** Fills the project to 24 tracks that each play the first track's first clip's media (one commit, left
    for the caller to undo), runs both sweeps, restores the device setup whatever they found, and records
    "mixerDeviceBenchmark", "effectsDeviceBenchmark" and their checks. */
void runMixerDeviceBenchmarks (ProofHost& host, ProofChecks& checks);
} // namespace tonekiln
