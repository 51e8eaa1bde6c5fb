#pragma once

// The Channel Settings page: one mixer channel (a track or MASTER) with its insert chain, its
// channel EQ editor, a stereo meter, its fader and, for tracks, its pan knob. A chooser and two
// arrows step through every channel without closing the window. Every edit goes to the workspace
// through the host; the workspace calls refresh after each commit while the page shows.

#include "lab/mixer/views/LabEqEditor.h"
#include "lab/mixer/views/LabFader.h"
#include "lab/mixer/views/LabInsertList.h"
#include "lab/mixer/views/LabMixerHost.h"
#include "lab/mixer/views/LabPanKnob.h"
#include "visual/P0Button.h"

namespace tonekiln::lab
{
class LabChannelSettings : public juce::Component, private juce::Timer
{
public:
    explicit LabChannelSettings (LabMixerHost& host);
    ~LabChannelSettings() override;

    /** Esc on the page. */
    std::function<void()> onClose;
    /** After the arrows or the chooser showed another channel. */
    std::function<void()> onChannelChanged;

    /** The channel the next refresh shows, without telling anyone. */
    void setChannel (const juce::String& channelId) { shownId = channelId; }
    const juce::String& getChannelId() const noexcept { return shownId; }

    /** Re-reads everything shown from the project; a vanished track gives way to the first track or MASTER. */
    void refresh();
    /** Shows another channel; a track also becomes the LAB's selected track. */
    void showChannel (const juce::String& channelId);
    /** -1 or +1 through every track in project order, then MASTER, wrapping round. */
    void stepChannel (int step);

    /** The 30 Hz meter repaint while the window shows. */
    void startMeters() { startTimerHz (30); }

    LabInsertList& getInserts() noexcept { return inserts; }
    LabEqEditor& getEq() noexcept { return eq; }
    LabFader& getFader() noexcept { return fader; }
    LabPanKnob& getPan() noexcept { return pan; }
    juce::ComboBox& getChooser() noexcept { return chooser; }
    juce::Button& getAddEffect() noexcept { return addEffect; }
    juce::Button& getAddSmall() noexcept { return addSmall; }
    juce::Rectangle<float> meterBounds() const noexcept { return meter; }
    /** The height of the fader column's bottom area (dB readout, and pan for a track). */
    float faderColumnBottomHeight() const noexcept { return faderBottom; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;

private:
    void timerCallback() override;
    bool isMaster() const;
    juce::Colour channelColour() const;
    void paintMeter (juce::Graphics&) const;

    LabMixerHost& host;
    juce::String shownId{masterChannelId};
    juce::StringArray chooserItems;
    P0Button previous{juce::String::fromUTF8 ("\xe2\x86\x90"), false};
    P0Button next{juce::String::fromUTF8 ("\xe2\x86\x92"), false};
    P0Button addSmall{"+", false};
    P0Button addEffect{"+ ADD EFFECT", false};
    juce::ComboBox chooser;
    LabInsertList inserts;
    LabEqEditor eq;
    LabFader fader;
    LabPanKnob pan;
    juce::Rectangle<float> header, insertsColumn, middleColumn, faderColumn, insertsTitle, meter, dbReadout,
        panTextArea;
    float faderBottom = 0.0f;
};
} // namespace tonekiln::lab
