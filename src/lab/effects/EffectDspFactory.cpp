/*
 * Turns a kind key into a new kernel owned by the caller. The kernel has only its default state,
 * so prepare, setParameters and reset must still follow.
 */
#include "EffectDsp.h"

#include "ChannelEqDsp.h"
#include "ChorusDsp.h"
#include "DelayDsp.h"
#include "DistortionDsp.h"
#include "FilterDsp.h"
#include "RampartDsp.h"
#include "ReverbDsp.h"

namespace tonekiln::lab
{
std::unique_ptr<EffectDsp> createEffectDsp (const juce::String& kind)
{
    if (kind == "rampart")
        return std::make_unique<RampartDsp>();
    if (kind == "stereo-filter")
        return std::make_unique<FilterDsp>();
    if (kind == "distortion")
        return std::make_unique<DistortionDsp>();
    if (kind == "chorus")
        return std::make_unique<ChorusDsp>();
    if (kind == "delay")
        return std::make_unique<DelayDsp>();
    if (kind == "reverb")
        return std::make_unique<ReverbDsp>();
    if (kind == "channel-eq")
        return std::make_unique<ChannelEqDsp>();
    // Callers must expect null; EffectNode then passes audio through unchanged.
    return nullptr;
}
} // namespace tonekiln::lab
