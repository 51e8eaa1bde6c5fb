/*
 * Wraps a JUCE reverb as an engine: audio and resets pass straight through, and setParameters maps
 * the settings onto its parameters, clamped to 0 to 1.
 */
#include "UndertowLegacyEngine.h"

namespace Undertow
{
LegacyEngine::LegacyEngine()
{
    reverb.setEnabled (true);
}

void LegacyEngine::prepare (const juce::dsp::ProcessSpec& spec)
{
    reverb.prepare (spec);
}

void LegacyEngine::reset()
{
    reverb.reset();
}

void LegacyEngine::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    // A decaying tail sinks into denormals, which can slow the processor badly.
    const juce::ScopedNoDenormals noDenormals;
    reverb.process (context);
}

void LegacyEngine::setParameters (const EngineParams& params)
{
    juce::Reverb::Parameters settings;
    settings.roomSize = juce::jlimit (0.0f, 1.0f, params.size);
    settings.damping = juce::jlimit (0.0f, 1.0f, params.tone);
    settings.wetLevel = juce::jlimit (0.0f, 1.0f, params.wetLevel);
    // The output is wet only, so any dry signal has to be mixed in elsewhere.
    settings.dryLevel = 0.0f;
    settings.width = juce::jlimit (0.0f, 1.0f, params.width);
    settings.freezeMode = params.freeze ? 1.0f : 0.0f;
    reverb.setParameters (settings);
}
} // namespace Undertow
