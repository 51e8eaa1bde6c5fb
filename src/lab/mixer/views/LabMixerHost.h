#pragma once

// The stored functions through which the channel views (inspector, Channel Settings, process shelf,
// insert list, EQ editor), the effect browser and the effect editors reach the LAB workspace. The workspace fills them
// once; each runs on the message thread. A channel id is a track id or "MASTER". A change reported as not final is
// a gesture's step, which the workspace hands to the running mix; the final one commits. The views hold no audio
// node: meters come back through takeEffectMeters.

#include "lab/engine/LiveMixStaging.h"
#include "lab/model/Project.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tonekiln::lab
{
struct LabMixerHost
{
    /** Left and right meter levels of one strip, in dB. */
    using MeterLevels = std::pair<float, float>;

    std::function<const Project&()> project;
    /** An insert's meters since the last take; none while no node runs it. */
    std::function<std::optional<EffectMeterReading> (const juce::String& instanceId)> takeEffectMeters;
    std::function<std::optional<MeterLevels> (const juce::String& channelId)> meterFor;
    std::function<void (const juce::String& channelId, const juce::String& kind)> addEffect;
    std::function<void (const juce::String& instanceId)> removeEffect;
    std::function<void (const juce::String& instanceId, int newIndex)> moveEffect;
    std::function<void (const juce::String& instanceId, bool bypass)> setEffectBypass;
    std::function<void (const juce::String& instanceId, const juce::String& key, double value, bool final)>
        effectParameterChanged;
    std::function<void (const juce::String& channelId, const ChannelEq& eq, bool final)> channelEqChanged;
    std::function<void (const juce::String& channelId, double db, bool final)> gainChanged;
    std::function<void (const juce::String& trackId, double pan, bool final)> panChanged;
    std::function<void (const juce::String& trackId, bool solo)> toggleMuteSolo;
    std::function<void (const juce::String& channelId, const juce::String& instanceId)> openChannelSettings;
    std::function<void (const juce::String& channelId)> openEffectBrowser;
    std::function<void (const juce::String& instanceId)> openEffect;
    std::function<void (const juce::String& trackId)> selectChannel;
    std::function<void (const juce::String& instanceId, juce::Point<int> screenPosition)> showInsertMenu;
};
} // namespace tonekiln::lab
