#pragma once

// The waveform strip on which the user picks the region of a source sound: a selection inside the
// source for inpaint, or the added length after its end for continue. Left and Right nudge the
// handle last taken (the end until the start handle is dragged) by 0.1 s, with Shift by 0.01 s.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tonekiln
{
class KilnWaveEditor : public juce::Component, public juce::SettableTooltipClient
{
public:
    KilnWaveEditor();

    std::function<void (double startSec, double endSec)> onRegionChange;

    void setSource (const juce::String& operation, double sourceDurationSec, double startSec, double endSec,
                    std::vector<float> peaks);

    double getStartSec() const noexcept { return startSec; }
    double getEndSec() const noexcept { return endSec; }
    double getViewLengthSec() const noexcept { return viewLengthSec; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

private:
    juce::Rectangle<float> waveArea() const;
    float timeToX (double t) const;
    double xToTime (float x) const;
    int handleAt (float x) const;
    void dragTo (float x);
    void nudge (double deltaSec);
    void drawHandle (juce::Graphics&, float x, const juce::String& label, bool accented) const;

    double sourceDurationSec = 0.0, startSec = 0.0, endSec = 0.0;
    bool continueMode = false;
    double viewLengthSec = 1.0;
    double dragAnchorSec = 0.0;
    int dragHandle = 0;
    bool dragging = false;
    int keyHandle = 2; // the handle the arrow keys move: 1 the start, 2 the end
    std::vector<float> peaks;
};
} // namespace tonekiln
