#pragma once

// One reply of the engine: its status (0 when there was none) and its body text.

#include <juce_core/juce_core.h>

namespace tonekiln
{
struct HttpResponse
{
    int status = 0;
    juce::String body;

    bool succeeded() const noexcept { return status >= 200 && status <= 299; }
};
} // namespace tonekiln
