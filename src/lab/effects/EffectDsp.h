#pragma once

// The abstract effect kernel: the signal state of one effect instance, processing stereo audio in
// place, alone or side by side with others of its class. Expected order: prepare, setParameters,
// reset, then process calls with setParameters or reset allowed between any two of them.
// Real-time: process() and processSideBySide() never allocate, lock or make a system call.

#include <memory>

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
struct RampartMeterSnapshot;

class EffectDsp
{
public:
    virtual ~EffectDsp() = default;

    /** Stores the rate, sizes every buffer for it and clears all signal state. */
    virtual void prepare (double sampleRate) = 0;

    /** Clears the signal state and keeps the parameters. */
    virtual void reset() = 0;

    /** Reads one parameter vector in catalogue order; fewer values than the kernel needs change nothing. */
    virtual void setParameters (const float* values, int count) = 0;

    /** Processes both channels in place; at most 256 samples per call. */
    virtual void process (float* left, float* right, int numSamples) = 0;

    /** Fills the record with meter values published since the last call; false when there are none. */
    virtual bool drainMeters (RampartMeterSnapshot* snapshot) { return false; }

    /** Processes count distinct kernels of this kernel's class (this one among them), kernel k over
        lefts[k] and rights[k], with the outputs that a process() call on each in turn gives. This
        runs those calls; a kernel whose recursions can advance side by side overrides it, so that
        their latencies overlap. */
    virtual void processSideBySide (EffectDsp* const* kernels, float* const* lefts, float* const* rights, int count,
                                    int numSamples);

    static constexpr int maxBlockSamples = 256;
};

/** Makes the kernel for a kind key ("rampart", "stereo-filter", "distortion", "chorus", "delay",
    "reverb", "channel-eq"), compared exactly; none for any other text. */
std::unique_ptr<EffectDsp> createEffectDsp (const juce::String& kind);
} // namespace tonekiln::lab
