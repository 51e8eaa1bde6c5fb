#pragma once

// The thin position bar of the audition preview: click, drag or the arrow keys ask the owner to seek.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonekiln
{
/** The seek bars' keys: Left and Right arrow ask for the position moved by 0.02 within 0..1 (when onSeek is set)
    and are used; every other key is not. */
bool seekForKey (const juce::KeyPress& key, double position, const std::function<void (double)>& onSeek);

class SeekBar : public juce::Component
{
public:
    SeekBar();

    /** Called with the asked-for position (0 to 1). The bar never moves itself: the owner sets
        position after seeking and repaints. */
    std::function<void (double)> onSeek;

    double position = 0.0;

    /** On the dark preview panel the bar uses fixed colours. */
    bool onDarkPanel = false;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    void seekToX (float x);
};
} // namespace tonekiln
