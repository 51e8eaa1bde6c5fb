#pragma once

// The drag tile: a small always-on-top window that floats one prepared WAV (a render, a clip, a stem) so that
// the user can switch to another program and drag the sound from the tile into it. A stem still rendering
// shows RENDERING... and cannot be dragged until its file arrives.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln::lab
{
class LabDragTile : public juce::DocumentWindow
{
public:
    /** The tile's content: the swatch, the name and the external drag of the file. */
    class Body : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        Body();

        juce::File file; // empty while the sound is still being rendered
        juce::String label;
        juce::String waitingKey; // the stem cache key the tile waits for; empty otherwise
        juce::Colour colour;
        bool rendering = false;
        bool dragging = false;

        void paint (juce::Graphics&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        /** The drag out ends at the release, whether the other program answers the drop or not. */
        void mouseUp (const juce::MouseEvent&) override;
    };

    LabDragTile();
    ~LabDragTile() override;

    /** An empty file marks the tile as rendering. */
    void setSound (const juce::File& file, const juce::String& label, juce::Colour colour);
    const juce::File& getFile() const noexcept { return body.file; }
    Body& getBody() noexcept { return body; }

    void closeButtonPressed() override;
    void visibilityChanged() override;

private:
    Body body;
};
} // namespace tonekiln::lab
