#pragma once

// The interface shared by the reverb algorithm engines and the parameter record they receive.
// Real-time: process() and setParameters() never allocate, lock or make a system call.

#include <juce_dsp/juce_dsp.h>

namespace Undertow
{
struct EngineParams
{
    float dryLevel = 0.0f;
    float wetLevel = 1.0f;
    float width = 1.0f;
    bool bypass = false;
    bool freeze = false;
    float size = 0.5f;
    float tone = 0.5f;
    float lowDecay = 0.5f;
    float character = 0.0f;
};

class IEngine
{
public:
    virtual ~IEngine() = default;

    /** Allocates and clears everything for the given processing rate. */
    virtual void prepare (const juce::dsp::ProcessSpec& spec) = 0;

    /** Clears the tail and keeps the parameters. */
    virtual void reset() = 0;

    /** Replaces the block with the wet signal alone. */
    virtual void process (const juce::dsp::ProcessContextReplacing<float>& context) = 0;

    /** Takes new parameters; smoothed parameters get new targets. */
    virtual void setParameters (const EngineParams& params) = 0;
};
} // namespace Undertow
