#pragma once

// The MIX face of the LAB editor: one strip per track in project order, scrolled sideways when
// they do not fit, the MASTER strip pinned at the right, a header with the project, the track
// count and the WIDE / NARROW switch, and a scroll bar with two arrows. It changes nothing in the
// project: every action leaves through a callback, and the owner calls rebuild after the edit.
// The strips' meter states are the one source of the displayed channel levels.

#include "lab/engine/MeterStore.h"
#include "lab/mixer/logic/MeterClock.h"
#include "lab/mixer/logic/MixerViewLayout.h"
#include "lab/mixer/views/LabMixerHost.h"
#include "lab/mixer/views/LabMixerStrip.h"
#include "lab/model/Project.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace tonekiln::lab
{
class LabMixerView : public juce::Component
{
public:
    LabMixerView();
    ~LabMixerView() override;

    std::function<void (const juce::String& trackId, double dB, bool final)> onGainChanged;
    std::function<void (const juce::String& trackId, double pan, bool final)> onPanChanged;
    std::function<void (const juce::String& trackId, bool solo)> onMuteSolo; // solo false: mute
    std::function<void (const juce::String& trackId)> onSelectTrack;
    std::function<void (const juce::String& trackId, juce::Rectangle<int> screenArea)> onTrackMenu;
    std::function<void (const juce::String& trackId)> onTypePan;
    std::function<void (double dB, bool final)> onMasterGainChanged;
    std::function<void (bool narrow)> onDensityChanged;
    std::function<void (const juce::String& channelId)> onOpenChannel; // a track id or "MASTER"
    std::function<void (const juce::String& trackId)> onStemDrag;

    /** Brings the strips in line with the project. Strips are replaced only when the track ids or
        their order changed; otherwise they keep their meters and whatever is being dragged or typed. */
    void rebuild (const Project& project, const juce::String& selectedTrackId);
    /** What rebuild shows, for one channel (a track id or "MASTER") only: the values a gesture changes. */
    void showChannel (const Project& project, const juce::String& channelId, const juce::String& selectedTrackId);

    void setNarrow (bool narrow);
    bool isNarrow() const noexcept { return narrow; }

    /** How many track strips fit the strip area. */
    int visibleStripCount() const noexcept { return layout.visibleStripCount(); }
    int getStripCount() const noexcept { return strips.size(); }

    /** The track strip at that index, or null. */
    LabMixerStrip* getStrip (int index) const noexcept { return strips[index]; }
    LabMixerStrip& getMasterStrip() noexcept { return masterStrip; }
    const LabMixerStrip& getMasterStrip() const noexcept { return masterStrip; }

    /** The strips' scroll position in pixels. */
    int getViewX() const noexcept { return viewport.getViewPositionX(); }
    /** The viewport the track strips scroll in. */
    juce::Viewport& getStripViewport() noexcept { return viewport; }

    /** When the track's strip is not wholly in view, scrolls its left edge to 8 px from the left. */
    void bringStripIntoView (const juce::String& trackId);

    /** Scrolls so that x on the scroll track maps to the view position. */
    void scrollFromBar (float x);

    /** The meter tick: takes every track's and MASTER's peaks from the store into the strips' meter
        states and, with repaintStrips, repaints the meters that changed and can be seen. */
    void updateMeters (MeterStore& store, bool repaintStrips);

    /** The same at a given time in seconds, as the tick reads it from the high-resolution clock. */
    void updateMeters (MeterStore& store, bool repaintStrips, double nowSeconds);

    /** True while any strip's meter (MASTER included) shows a level or a held peak above -119 dB. */
    bool anyMeterActive() const noexcept;

    /** The shown left and right levels in dB of a channel's strip ("MASTER" for the master);
        none when the mixer has no strip for the track. */
    std::optional<LabMixerHost::MeterLevels> meterFor (const juce::String& channelId) const;

    const MixerViewLayout& getLayout() const noexcept { return layout; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    /** An appearance switch: the strips take the new palette's colours for their tokens. */
    void lookAndFeelChanged() override;

private:
    /** The strips' viewport: the view scrolls it, so it hands wheel moves on to the view. */
    class StripViewport : public juce::Viewport
    {
    public:
        std::function<void()> onMoved;
        void visibleAreaChanged (const juce::Rectangle<int>&) override;
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    };

    void makeStrips (const juce::StringArray& ids);
    void setViewX (int x);
    bool isStripInView (const LabMixerStrip& strip) const;

    juce::Component stripContainer;
    StripViewport viewport;
    juce::OwnedArray<LabMixerStrip> strips;
    juce::StringArray trackIds;
    juce::StringArray colourTokens; // each strip's track colour token, as last rebuilt
    LabMixerStrip masterStrip{true};
    juce::String title;
    MixerViewLayout layout;
    MeterClock meterClock;
    bool narrow = true;
    bool metersNeedReset = false;
    bool draggingScrollBar = false;
};
} // namespace tonekiln::lab
