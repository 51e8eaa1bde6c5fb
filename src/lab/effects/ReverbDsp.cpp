#include "ReverbDsp.h"

#include "KernelValues.h"
#include "UndertowFarShoreEngine.h"
#include "UndertowKeystoneEngine.h"
#include "UndertowLatticeEngine.h"
#include "UndertowLegacyEngine.h"

#include <cmath>

namespace tonekiln::lab
{
ReverbDsp::ReverbDsp()
{
    engines[heritage] = std::make_unique<Undertow::LegacyEngine>();
    engines[farShore] = std::make_unique<Undertow::FarShoreEngine>();
    engines[lattice] = std::make_unique<Undertow::LatticeEngine>();
    engines[keystone] = std::make_unique<Undertow::KeystoneEngine>();
}

void ReverbDsp::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32) maxBlockSamples, 2};

    for (auto& engine : engines)
        engine->prepare (spec);

    const auto length = std::max (4, 8 + (int) (0.26 * sampleRate));
    preDelayLeft.assign ((size_t) length, 0.0f);
    preDelayRight.assign ((size_t) length, 0.0f);
    reset();
}

void ReverbDsp::reset()
{
    for (auto& engine : engines)
        engine->reset();

    writeIndex = 0;
    preDelayFilled = 0;
}

void ReverbDsp::setParameters (const float* values, int count)
{
    if (values == nullptr || count < minParameterCount)
        return;

    const auto selected = juce::jlimit (0, 3, choiceIndex (values[0]));

    if (selected != algorithm)
    {
        algorithm = selected;
        engines[(size_t) algorithm]->reset();
    }

    preDelay = (double) values[2] * sampleRate / 1000.0;
    width = values[6];
    mix = values[7];

    Undertow::EngineParams params;
    params.dryLevel = 0.0f;
    params.wetLevel = 1.0f;
    params.width = algorithm == heritage ? width : 1.0f;
    params.bypass = false;
    params.freeze = false;
    params.size = values[1];
    params.tone = values[3];
    params.lowDecay = values[4];
    params.character = values[5];
    engines[(size_t) algorithm]->setParameters (params);
}

void ReverbDsp::process (float* left, float* right, int numSamples)
{
    // An unprepared kernel has no pre-delay lines; its input passes through.
    if (preDelayLeft.empty())
        return;

    for (int start = 0; start < numSamples; start += maxBlockSamples)
        processBlock (left + start, right + start, std::min (maxBlockSamples, numSamples - start));
}

float ReverbDsp::readPreDelay (const std::vector<float>& line) const noexcept
{
    const auto length = (int) line.size();
    const auto delay = juce::jlimit (1.0, (double) (length - 2), preDelay + 1.0);
    auto position = (double) writeIndex - delay;

    if (position < 0.0)
        position += length;

    const auto i0 = (int) position;
    const auto fraction = (float) (position - i0);
    const auto i1 = i0 + 1 == length ? 0 : i0 + 1;
    const auto a = i0 < preDelayFilled ? line[(size_t) i0] : 0.0f;
    const auto b = i1 < preDelayFilled ? line[(size_t) i1] : 0.0f;
    return a + (b - a) * fraction;
}

void ReverbDsp::processBlock (float* left, float* right, int n) noexcept
{
    const auto length = (int) preDelayLeft.size();

    for (int i = 0; i < n; ++i)
    {
        preDelayLeft[(size_t) writeIndex] = left[i];
        preDelayRight[(size_t) writeIndex] = right[i];

        if (++writeIndex == length)
            writeIndex = 0;

        if (preDelayFilled < length)
            ++preDelayFilled;

        if (preDelay >= 1.0)
        {
            scratchLeft[(size_t) i] = readPreDelay (preDelayLeft);
            scratchRight[(size_t) i] = readPreDelay (preDelayRight);
        }
        else
        {
            scratchLeft[(size_t) i] = left[i];
            scratchRight[(size_t) i] = right[i];
        }
    }

    float* channels[] = {scratchLeft.data(), scratchRight.data()};
    juce::dsp::AudioBlock<float> block (channels, 2, (size_t) n);
    engines[(size_t) algorithm]->process (juce::dsp::ProcessContextReplacing<float> (block));

    const auto applyWidth = algorithm != heritage;

    for (int i = 0; i < n; ++i)
    {
        // The engines' states can idle just above the smallest normal float; scaled here (outside
        // their flush-to-zero scope) such values would come out subnormal.
        auto wetL = scratchLeft[(size_t) i];
        auto wetR = scratchRight[(size_t) i];
        flushTiny (wetL);
        flushTiny (wetR);

        if (applyWidth)
        {
            const auto mid = (wetL + wetR) * 0.5f;
            const auto side = (wetL - wetR) * 0.5f * width;
            wetL = mid + side;
            wetR = mid - side;
        }

        left[i] = (1.0f - mix) * left[i] + mix * wetL;
        right[i] = (1.0f - mix) * right[i] + mix * wetR;
    }
}
} // namespace tonekiln::lab
