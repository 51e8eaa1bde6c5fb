#pragma once

// The passing message near the bottom of the main window: a sentence that shows for four seconds.
// A value: the time comes from the caller.

#include <juce_graphics/juce_graphics.h>

namespace tonekiln
{
class Toast
{
public:
    /** Shows the sentence from nowMs (a millisecond counter) on, replacing the one showing. */
    void show (const juce::String& sentence, double nowMs);

    bool isShowing (double nowMs) const noexcept;
    const juce::String& getText() const noexcept { return text; }

    /** Draws the pill centred near the bottom of an area of that size. */
    void paint (juce::Graphics& g, int width, int height) const;

private:
    juce::String text;
    double untilMs = 0.0;
};
} // namespace tonekiln
