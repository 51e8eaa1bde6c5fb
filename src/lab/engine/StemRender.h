#pragma once

// Rendering a planned stem into the stem cache: a two-channel 32-bit float WAV from frame 0 with the
// effects' tail, written through a temporary and never over an existing file, and its provenance
// record marked with the stem's track, key and policy. Runs on the LAB job thread.

#include "lab/engine/BounceResult.h"
#include "lab/engine/BounceWriter.h"
#include "lab/engine/StemPlan.h"

#include <atomic>

namespace tonekiln::lab
{
/** A cached plan reports success with its file and nothing rendered. cancel may be null. */
BounceResult renderStem (const StemPlan& plan, const std::atomic<bool>* cancel);
/** As above, stopping when the control says so (a cancel flag, a pool job asked to exit). */
BounceResult renderStem (const StemPlan& plan, const BounceControl& control);
} // namespace tonekiln::lab
