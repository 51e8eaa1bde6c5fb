#pragma once

// The round button that shows one sound: a swatch disc with the sound's waveform, its name or
// candidate letter, and for Library tiles its length. Dragged, it carries its sound as
// "tk-artifact:" and the artifact id to the enclosing drag container.

#include "engine/LibrarySound.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tonekiln
{
class SoundTile : public juce::Button
{
public:
    SoundTile();

    /** Shows a sound (or none); peaks stay owned by the thumbnail cache. */
    void setSound (const LibrarySound* sound, const std::vector<float>* peaks, bool selected, int candidateIndex,
                   bool pending);

    const LibrarySound& getSound() const noexcept { return sound; }
    bool isSelected() const noexcept { return selected; }
    bool isPending() const noexcept { return pending; }
    bool isDragging() const noexcept { return dragging; }

    /** Size of the disc for a tile of that height: result tiles (candidate 0 or more) and Library tiles differ. */
    static int discSize (int height, bool resultTile);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::Rectangle<int> discSquare() const;

    LibrarySound sound;
    const std::vector<float>* peaks = nullptr;
    bool selected = false;
    bool pending = false;
    int candidateIndex = -1;
    bool dragging = false;
};

/** The details line of a Library sound: "04.00 s", with " · STEREO" for two channels. */
juce::String soundDetailsText (const LibrarySound& sound);
} // namespace tonekiln
