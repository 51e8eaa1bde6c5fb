#pragma once

// The stored functions through which the LAB workspace calls its host. Each is called on the
// message thread, and only when set.

#include "engine/LabGenerationRequest.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace tonekiln::lab
{
struct LabWorkspaceHost
{
    std::function<void (const juce::String& artifactId)> retrieveSound;
    std::function<void (const LabGenerationRequest& request)> startGeneration;
    std::function<void()> cancelGeneration;
    std::function<void (const juce::File& file)> auditionFile;
    std::function<void()> stopAudition;
    std::function<bool()> isAuditioning;
    std::function<const std::vector<float>*(const juce::String& artifactId)> peaksFor; // null until known
    std::function<void (const juce::File& wav)> sendToKiln;
    std::function<void (const juce::File& file, const juce::String& name, const juce::var& lineage,
                        const juce::String& requestId)>
        bounceToLibrary;
};
} // namespace tonekiln::lab
