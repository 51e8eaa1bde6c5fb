#pragma once

// The NEW SOUNDS shelf: where the candidates of a LAB generation land, in up to four cards A to D with a
// swatch and waveform, the length, a play button and "+ ADD AS TRACK" (or REPLACE and + TRACK for the results
// of a clip AI job); its header shows the job's state and offers CANCEL while the job runs.

#include "lab/workspace/LabEngineStatus.h"
#include "lab/workspace/sources/SourceItem.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tonekiln::lab
{
class LabReviewShelf : public juce::Component, public juce::SettableTooltipClient
{
public:
    /** The shelf's card slots for its size: the card, its play square and its button row. */
    struct Geometry
    {
        float w = 0, h = 0, cardWidth = 0, cardHeight = 0;

        Geometry (float width, float height);
        juce::Rectangle<float> card (int slot) const;
        juce::Rectangle<float> playSquare (int slot) const;
        juce::Rectangle<float> wideButton (int slot) const; // "+ ADD AS TRACK", and the area no drag starts in
        juce::Rectangle<float> replaceButton (int slot) const;
        juce::Rectangle<float> trackButton (int slot) const;
        juce::Rectangle<float> dismissSquare() const { return {w - 28.0f, 0.0f, 28.0f, 26.0f}; }
        juce::Rectangle<float> cancelArea() const { return {w - 100.0f, 0.0f, 70.0f, 26.0f}; }

    private:
        float right (int slot) const;
        float middle() const { return cardHeight / 2.0f + 30.0f; }
    };

    LabReviewShelf();

    std::function<void (const SourceItem&)> onAdd, onPlay, onReplace;
    std::function<bool (const SourceItem&)> isPlaying;
    juce::String notStartedText;
    std::function<void()> onDismiss, onCancel;
    bool replaceMode = false;

    /** A changed list reloads the peaks in the calling thread: 32 per candidate whose file is on disk (zeros when
        it is not a readable WAV), none without a file. */
    void setCandidates (const juce::String& prompt, const LabEngineStatus& status, std::vector<SourceItem> items);

    const std::vector<SourceItem>& getCandidates() const noexcept { return candidates; }
    const std::vector<std::vector<float>>& getPeaks() const noexcept { return candidatePeaks; }
    int getSelected() const noexcept { return selected; }
    /** The header's status text as painted. */
    juce::String headerText() const;

    bool keyPressed (const juce::KeyPress&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool labJobBusy() const noexcept { return status.busy && status.busyWithLabJob; }
    bool labJobFailed() const noexcept { return status.busyWithLabJob && status.jobState == "failed"; }
    /** The job ended without its outcome: the engine was lost, or whether the request arrived is unknown. */
    bool labJobInterrupted() const noexcept
    {
        return status.busyWithLabJob && !status.busy &&
               (status.jobState == "lost" || status.jobState == "submission_unknown");
    }

    std::vector<SourceItem> candidates;
    std::vector<std::vector<float>> candidatePeaks;
    juce::String promptText;
    LabEngineStatus status;
    int selected = -1;
    bool dragStarted = false;
};
} // namespace tonekiln::lab
