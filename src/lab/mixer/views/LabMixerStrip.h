#pragma once

// One channel strip of the LAB mixer: a track strip (its circle as the stem drag handle, name, FX
// badge, solo and mute, pan knob and pan text, stereo meter with peak holds and clip light, dB
// scale, fader, typed gain field and "..." track menu) or the MASTER strip (meter, scale, fader and
// gain field under the MASTER header and its note). It changes nothing itself: every action leaves
// through a callback, and the owner sets the channel's values back with setChannel.

#include "lab/mixer/logic/MeterState.h"
#include "lab/mixer/logic/MixerStripLayout.h"
#include "lab/mixer/views/LabFader.h"
#include "lab/mixer/views/LabPanKnob.h"
#include "lab/mixer/views/LabStripMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tonekiln::lab
{
class LabMixerStrip : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** A MASTER strip has no pan, solo, mute or menu; the kind is fixed here. */
    explicit LabMixerStrip (bool isMaster);

    std::function<void (double dB, bool final)> onGainChanged;
    std::function<void (double pan, bool final)> onPanChanged;
    std::function<void (bool solo)> onMuteSolo;
    std::function<void()> onSelect;
    std::function<void (juce::Rectangle<int> screenArea)> onMenu;
    std::function<void()> onTypePan;
    std::function<void()> onOpenChannel;
    std::function<void()> onStemDrag;

    /** The channel's values after an edit. A fader or knob being dragged and a gain being typed
        keep what the user is doing. */
    void setChannel (const juce::String& channelId, const juce::String& name, juce::Colour colour, double gainDb,
                     double pan, bool mute, bool solo, bool selected);

    /** The channel's colour alone (an appearance switch changes the palette's colours); repaints on a change. */
    void setColour (juce::Colour newColour);

    /** The FX badge's values; repaints when they change. */
    void setFxBadge (int insertCount, bool eqOn);

    /** One meter tick with the linear peaks taken from the store; true when the shown meter changed. */
    bool updateMeter (float peakLeft, float peakRight, double now, double dt) noexcept;

    /** Repaints the meter bars only, and the clip light when it changed. */
    void repaintMeter();

    bool isMasterStrip() const noexcept { return isMaster; }
    const juce::String& getChannelId() const noexcept { return channelId; }
    juce::Colour getColour() const noexcept { return colour; }
    const MeterState& getMeter() const noexcept { return meter; }
    const MixerStripLayout& getLayout() const noexcept { return layout; }
    juce::Rectangle<float> trackCircleBounds() const noexcept { return layout.trackCircle(); }
    juce::Label& getGainField() noexcept { return gainField; }
    LabFader& getFader() noexcept { return fader; }
    /** The shown meter, for a reset in place. */
    MeterState& getMeter() noexcept { return meter; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

private:
    void applyTypedGain();
    void setBadgeHover (bool hover);
    void paintMasterHeader (juce::Graphics&) const;
    void paintTrackHeader (juce::Graphics&) const;
    void paintPanText (juce::Graphics&) const;
    void paintMeter (juce::Graphics&) const;
    void paintScale (juce::Graphics&) const;

    MeterState meter;
    bool stemDragStarted = false;
    const bool isMaster;
    bool selected = false;
    juce::String channelId;
    juce::String name;
    juce::Colour colour;
    double gainDb = 0.0;
    LabFader fader;
    LabPanKnob pan;
    juce::TextButton solo{"S"}, mute{"M"}, more{"..."};
    juce::Label gainField;
    MixerStripLayout layout;
    LabStripMeter meterBars{meter, layout, isMaster};
    bool clipLightShown = false; // as last repainted
    int insertCount = 0;
    bool eqOn = false;
    bool badgeHover = false;
};
} // namespace tonekiln::lab
