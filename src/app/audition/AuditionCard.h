#pragma once

// The audition card of PLAY and KILN and the transport row of LIBRARY: what the one audition player
// holds (the selected sound, the generation source or a LAB file) and how its reports arrive; the
// transport, stop, seek bar and volume; KILN's choice between the source and the result; and the
// drawing of the card.

#include "app/WorkbenchGeometry.h"
#include "library/AudioView.h"
#include "session/SessionView.h"
#include "visual/CachedShadow.h"
#include "visual/SeekBar.h"

#include <map>

namespace tonekiln
{
class ScreenHost;
class AudioPreview;

class AuditionCard
{
public:
    explicit AuditionCard (ScreenHost& owner);

    /** Sets the widgets up and adds them to the screen, the volume slider hidden. */
    void addTo (juce::Component& screen);

    //==============================================================================
    // What the player holds
    void previewSource();
    double previewLength() const;
    void showInPreview (bool showSource);
    void applyAudioView (AudioView view);

    /** A sound the user picked: stopped and rewound, and played at once when the player holds it already. */
    void pick (const juce::String& artifactId);
    /** The selected sound of a snapshot, from its start. */
    void take (const LibrarySound& sound, bool play);
    /** A file of the LAB, played at once. */
    void auditionFile (const juce::File& file);
    /** Leaving LAB: a LAB file gives way to the selected sound, not played. */
    void leaveLab (const LibrarySound* selected);
    /** Leaving KILN while the source shows: the selected sound takes its place, or nothing. */
    void leaveSource (const LibrarySound* selected);
    /** The source is no longer what the card is to show. */
    void forgetSource();
    /** Remembers the source of the snapshot's job, for SOURCE once its results show. */
    void recordJobSource (const SessionView& session);
    void hideVolume();

    /** "position / length" beside the transport, as painted. */
    juce::String transportTimeText (bool withHundredths) const;

    /** What the card holds, kept and put back whole, without asking the player for anything. */
    struct Holding
    {
        AudioView previewView;
        juce::String previewKey;
        bool previewingSource = false, previewingJobSource = false;
        GenerationSource previewedSource;
    };
    Holding getHolding() const;
    void setHolding (const Holding& holding);

    //==============================================================================
    const AudioView& getPreviewView() const noexcept { return previewView; }
    const juce::String& getPreviewKey() const noexcept { return previewKey; }
    juce::Rectangle<float> getPreviewWaveArea() const noexcept { return previewWaveArea; }
    bool isPreviewingSource() const noexcept { return previewingSource; }
    /** The card shows the draft's own source, not a finished job's. */
    bool showsDraftSource() const noexcept { return previewingSource && !previewingJobSource; }
    bool holdsAudio() const noexcept { return previewView.durationSec > 0.0; }
    bool isSourceButtonShown() const noexcept { return sourceButton.isVisible(); }

    //==============================================================================
    /** Seeks to the point of the card's waveform that was clicked. */
    void seekAt (juce::Point<float> position);
    /** The transport, as a click on it, when it is enabled. */
    void transportByKey();
    /** The timer's step: the transport reads what a click on it would do. */
    void tick();
    void refresh();
    void place (const WorkbenchGeometry& geometry);
    void paintCard (juce::Graphics& g, const WorkbenchGeometry& geometry);
    void paintLibraryTransport (juce::Graphics& g) const;

private:
    void playOrPause();
    void seekTo (double fraction);
    void editSource();

    AudioPreview& player() const;

    ScreenHost& owner;

    AudioView previewView;
    juce::String previewKey;
    double pendingSeekSec = -1.0;
    bool resumeAfterSeek = false, previewingSource = false, previewingJobSource = false;
    GenerationSource previewedSource;
    std::map<juce::String, GenerationSource> sourcesByJob;
    juce::Rectangle<float> previewWaveArea;
    visual::CachedShadow cardShadow;

    juce::TextButton transportButton{"Play"}, stopButton, volumeButton;
    juce::TextButton editSourceButton{"EDIT SOURCE"}, sourceButton{"SOURCE"}, resultButton{"RESULT"};
    SeekBar seekBar;
    juce::Slider volumeSlider;
};
} // namespace tonekiln
