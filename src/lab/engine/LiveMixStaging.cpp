/*
 * Moves gesture values from the project into the running mix and reads meters back. stage picks a
 * route by target: gains are written to the values shared with the snapshot last given to follow,
 * while EQ and effect parameters go to a node looked up in the registry. A route whose destination
 * is missing reports false.
 */
#include "LiveMixStaging.h"

#include "MixSnapshotBuilder.h"
#include "lab/model/ChannelEqBands.h"

namespace tonekiln::lab
{
std::optional<std::vector<float>> liveEffectParameters (const Project& project, const juce::String& instanceId)
{
    const auto* instance = project.locateEffect (instanceId);
    if (instance == nullptr)
        return std::nullopt;
    // The resolver works on a list, so the one insert is wrapped as a copy and its result taken
    // from the front.
    return std::move (resolveTempoSyncedDelays ({*instance}, project).front().parameters);
}

bool LiveMixStaging::stage (const Project& project, LiveTarget target, const juce::String& id)
{
    switch (target)
    {
        case LiveTarget::channelMix:
        {
            // Null until a snapshot that carries live values has been followed.
            if (values == nullptr)
                return false;
            if (id == masterChannelId)
            {
                values->stageMaster (masterGainOf (project));
                return true;
            }
            // A track added since the last publish may have an index beyond the published slots,
            // which gives false.
            const auto index = project.trackIndex (id);
            return index >= 0 && index < values->trackCount() &&
                   values->stageTrack (index, trackGainsOf (project, index));
        }
        case LiveTarget::channelEq:
        {
            const auto* eq = project.channelEqOf (id);
            // EQ nodes share the registry with inserts and are told apart by the prefix before the
            // channel id.
            const auto node = eq != nullptr ? nodes.find ("eq:" + id) : nullptr;
            if (node == nullptr)
                return false;
            const auto parameters = channelEqParameters (eqBandSettings (*eq));
            node->setParameters (parameters.data(), (int) parameters.size());
            return true;
        }
        case LiveTarget::effect:
        {
            const auto parameters = liveEffectParameters (project, id);
            const auto node = parameters ? nodes.find (id) : nullptr;
            if (node == nullptr)
                return false;
            node->setParameters (*parameters);
            return true;
        }
    }
    return false;
}

std::optional<EffectMeterReading> LiveMixStaging::takeMeters (const juce::String& instanceId) const
{
    const auto node = nodes.find (instanceId);
    if (node == nullptr)
        return std::nullopt;
    EffectMeterReading reading;
    // For this kind the peaks stay 0, and rampart stays empty unless a record was drained.
    if (node->getKind() == "rampart")
    {
        RampartMeterSnapshot record;
        if (node->getDsp() != nullptr && node->getDsp()->drainMeters (&record))
            reading.rampart = record;
    }
    else
    {
        reading.inputPeak = node->takeInputPeak();
        reading.outputPeak = node->takeOutputPeak();
    }
    return reading;
}
} // namespace tonekiln::lab
