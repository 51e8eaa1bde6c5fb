#pragma once

// The thin position bar of the audition preview: click, drag or the arrow keys ask the owner to seek.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tonekiln
{
/** The seek bars' keys: Left and Right arrow move the position by 0.02 within 0..1; none for any other key. */
std::optional<double> seekPositionForKey (const juce::KeyPress& key, double position);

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
