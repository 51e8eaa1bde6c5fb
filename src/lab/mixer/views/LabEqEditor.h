#pragma once

// The channel EQ editor of the Channel Settings page: a response plot with one draggable handle per
// band (the wheel sets a band's Q, a double-click flattens it), four band cards with frequency, gain
// and Q value fields, an on/off toggle and a reset. It edits a working copy of the channel's EQ and
// sends every change, whole, to the workspace through the host: during a gesture as not final, at
// its end as final.

#include "lab/mixer/logic/EqPlotMapping.h"
#include "lab/mixer/views/LabMixerHost.h"
#include "lab/mixer/views/LabValueField.h"
#include "visual/P0Button.h"

#include <array>

namespace tonekiln::lab
{
class LabEqEditor : public juce::Component, public juce::SettableTooltipClient, private juce::Timer
{
public:
    explicit LabEqEditor (LabMixerHost& host);

    /** "MASTER" or a track id; set before each refresh. */
    juce::String channelId;

    /** Re-reads the channel's EQ (kept while a handle drag runs) and the project's sample rate. */
    void refresh();

    const ChannelEq& getEq() const noexcept { return eq; }
    int getSelectedBand() const noexcept { return selectedBand; }
    juce::Rectangle<float> plotBounds() const noexcept { return plot; }
    /** The response geometry of the plot as laid out. */
    EqPlotMapping mapping() const;

    /** A band's frequency (0), gain (1) or Q (2) field. */
    LabValueField& field (int band, int which) { return fields[(size_t) band][(size_t) which]; }
    juce::Button& toggleButton() noexcept { return toggle; }
    juce::Button& resetButton() noexcept { return reset; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    void timerCallback() override;
    void wireField (int band, int which);
    void pushChange (bool final);
    void showValues();

    LabMixerHost& host;
    ChannelEq eq;
    int sampleRate = 44100;
    int selectedBand = 1;
    bool dragging = false;
    bool moved = false;
    P0Button toggle{"EQ OFF", false};
    P0Button reset{"RESET", false};
    std::array<std::array<LabValueField, 3>, 4> fields;
    juce::Rectangle<float> header, plot;
    std::array<juce::Rectangle<float>, 4> cards;
};
} // namespace tonekiln::lab
