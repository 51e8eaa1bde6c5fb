#pragma once

// The channel inspector: a narrow column beside the LAB timeline showing the selected track's
// channel (name, colour and width, solo, mute and EQ switches, the level on the fader law) and three
// folding sections, EQUALIZER, INSERTS and CHANNEL CONTROLS, in a vertical viewport. Every change goes
// to the workspace through the host; the workspace calls setTrack and resized after each change.

#include "lab/mixer/views/LabCloseButton.h"
#include "lab/mixer/views/LabInsertList.h"
#include "lab/mixer/views/LabMixerHost.h"
#include "lab/mixer/views/LabPanKnob.h"

namespace tonekiln::lab
{
class LabInspector : public juce::Component
{
public:
    /** The scrolling content inside the viewport. */
    class Content : public juce::Component
    {
    public:
        explicit Content (LabMixerHost& host);

        /** The track shown; empty, or an id the project lacks, shows the empty text. */
        void setTrack (const juce::String& trackId);
        const juce::String& getTrackId() const noexcept { return trackId; }

        /** Lays the children out for the width and returns the height they need. */
        int layoutForWidth (int width);

        bool isEqOpen() const noexcept { return eqOpen; }
        bool isInsertsOpen() const noexcept { return insertsOpen; }
        bool isControlsOpen() const noexcept { return controlsOpen; }
        juce::Rectangle<float> eqPlotBounds() const noexcept { return eqPlot; }
        /** EQUALIZER (0), INSERTS (1) and CHANNEL CONTROLS (2). */
        juce::Rectangle<float> sectionHeader (int section) const noexcept { return sectionHeaders[(size_t) section]; }
        juce::Rectangle<float> headerBounds() const noexcept { return header; }

        juce::Slider& getLevel() noexcept { return level; }
        LabInsertList& getInserts() noexcept { return inserts; }
        LabPanKnob& getPan() noexcept { return pan; }
        juce::TextButton& getMute() noexcept { return mute; }
        juce::TextButton& getSolo() noexcept { return solo; }
        juce::TextButton& getEqSwitch() noexcept { return eqSwitch; }
        juce::TextButton& getAddEffect() noexcept { return addEffect; }
        juce::TextButton& getOpenSettings() noexcept { return openSettings; }
        juce::TextButton& getChannelSettings() noexcept { return channelSettings; }

        void paint (juce::Graphics&) override;
        void resized() override;
        void mouseDown (const juce::MouseEvent&) override;

    private:
        const Track* track() const;
        void reportLevel (bool final);
        void showSection (std::initializer_list<juce::Component*> children, bool open);
        void paintSectionHeader (juce::Graphics&, int section, const juce::String& title, bool open,
                                 const juce::String& status, juce::Colour statusColour) const;

        LabMixerHost* host;
        juce::String trackId;
        int layoutWidth = 300;
        bool updating = false;
        bool eqOpen = true, insertsOpen = true, controlsOpen = false;
        juce::TextButton channelSettings{"e"};
        juce::TextButton mute{"M"};
        juce::TextButton solo{"S"};
        juce::TextButton eqSwitch{"EQ"};
        juce::TextButton openSettings{juce::String::fromUTF8 ("OPEN CHANNEL SETTINGS \xe2\x86\x97")};
        juce::TextButton addEffect{"+ ADD EFFECT"};
        juce::Slider level;
        LabInsertList inserts;
        LabPanKnob pan;
        juce::Rectangle<float> header, levelRow, eqPlot, panRow;
        std::array<juce::Rectangle<float>, 3> sectionHeaders;
    };

    explicit LabInspector (LabMixerHost& host);
    ~LabInspector() override;

    /** The close button. */
    std::function<void()> onClose;

    Content& getContent() noexcept { return content; }
    juce::Viewport& getViewport() noexcept { return viewport; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Content content;
    juce::Viewport viewport;
    LabCloseButton closeButton{true};
};
} // namespace tonekiln::lab
