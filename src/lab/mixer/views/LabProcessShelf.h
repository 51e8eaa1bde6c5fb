#pragma once

// The PROCESS shelf of the LAB's lower panel: the selected track's insert chain as cards from left
// to right, then its CHANNEL EQ card, with buttons to add an effect and to open the track's Channel
// Settings. Every action goes to the workspace through the host; the workspace calls setTrack after
// each commit, which rebuilds the cards from the project.

#include "lab/mixer/views/LabMixerHost.h"
#include "visual/P0Button.h"

#include <vector>

namespace tonekiln::lab
{
class LabProcessShelf : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit LabProcessShelf (LabMixerHost& host);

    /** The track shown, empty for none: sets the buttons' enabling, lays out and repaints. */
    void setTrack (const juce::String& trackId);
    const juce::String& getTrackId() const noexcept { return trackId; }

    /** The insert card under the point, -2 for the CHANNEL EQ card, -1 for none. */
    int itemAt (juce::Point<float> point) const;
    int getCardCount() const noexcept { return (int) cards.size(); }
    /** A left press on an insert card (off its cross): opens that insert's editor. */
    void openCard (int index);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    struct Card
    {
        juce::String instanceId;
        juce::Rectangle<float> bounds;
    };

    bool trackExists() const;
    void paintInsertCard (juce::Graphics&, const Card&, const EffectInstance&, int number, bool hovered) const;
    void paintEqCard (juce::Graphics&, bool hovered) const;

    LabMixerHost* host;
    juce::String trackId;
    std::vector<Card> cards;
    juce::Rectangle<float> eqCard;
    int hover = -1;
    bool crossHot = false; // the mouse is inside the hovered card's remove cross
    P0Button addEffect{"+ ADD EFFECT", false};
    P0Button channelSettings{"CHANNEL SETTINGS", false};
};
} // namespace tonekiln::lab
