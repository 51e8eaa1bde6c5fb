#pragma once

// The HERITAGE reverb: a thin wrapper of JUCE's reverb (parallel combs into series all-passes).
// Real-time: process() and setParameters() never allocate, lock or make a system call.

#include "UndertowEngine.h"

namespace Undertow
{
class LegacyEngine final : public IEngine
{
public:
    LegacyEngine();

    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void reset() override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;

    /** Size is the room size and Tone the damping (more Tone, darker tail); the dry level is always 0. */
    void setParameters (const EngineParams& params) override;

private:
    juce::dsp::Reverb reverb;
};
} // namespace Undertow
