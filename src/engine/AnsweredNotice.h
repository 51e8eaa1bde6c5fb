#pragma once

// The notice one kind of request left when it failed, so that its next success takes back exactly
// that sentence and leaves any other notice (a restore's, another request's) standing.

#include <juce_core/juce_core.h>

namespace tonekiln
{
class AnsweredNotice
{
public:
    /** Sets the notice and remembers it as this request's. */
    void say (juce::String& notice, const juce::String& text)
    {
        notice = text;
        left = text;
    }

    /** After a success: clears the notice when it is still the one the failure left. */
    void answer (juce::String& notice)
    {
        if (left.isNotEmpty() && notice == left)
            notice.clear();
        left.clear();
    }

private:
    juce::String left;
};
} // namespace tonekiln
