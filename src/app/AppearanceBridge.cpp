/*
 * Looks through the owner's pointer on each call, so an absent workspace gives null or an empty
 * list.
 */
#include "app/AppearanceBridge.h"

#include "lab/workspace/LabWorkspace.h"

namespace tonekiln
{
juce::Component* AppearanceBridge::labWorkspace()
{
    return lab.get();
}

juce::Array<juce::DocumentWindow*> AppearanceBridge::labWindows()
{
    return lab != nullptr ? lab->floatingWindows() : juce::Array<juce::DocumentWindow*>();
}
} // namespace tonekiln
