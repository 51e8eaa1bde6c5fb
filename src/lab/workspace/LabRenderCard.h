#pragma once

// The render card of the LAB's render row: the latest finished render or export of the open project, with its
// waveform, length and peak, and the buttons that add it as a track, send it to KILN, keep it in the Library or
// reveal it. The card itself drags the render onto the timeline or out of the program.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tonekiln::lab
{
class LabRenderCard : public juce::Component, public juce::SettableTooltipClient
{
public:
    LabRenderCard();

    std::function<void()> onAddAsTrack, onSendToKiln, onToLibrary;
    std::function<void (juce::Point<int> screenPosition)> onRightClick;

    juce::File file; // the render; empty until the first render
    juce::String label;
    juce::int64 frames = 0;
    int sampleRate = 44100;
    float peakDb = -120.0f; // dBFS, never below -120
    bool overFullScale = false;
    std::vector<float> peaks;

    /** The line under the label: length, peak and the over-full-scale mark. */
    juce::String detailText() const;

    juce::TextButton& getAddButton() noexcept { return addButton; }
    juce::TextButton& getKilnButton() noexcept { return kilnButton; }
    juce::TextButton& getLibraryButton() noexcept { return libraryButton; }
    juce::TextButton& getRevealButton() noexcept { return revealButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    juce::TextButton addButton, kilnButton, libraryButton, revealButton;
};
} // namespace tonekiln::lab
