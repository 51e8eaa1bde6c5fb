#pragma once

// The effect browser: a panel with a heading naming the channel, a search field and one row per
// matching effect kind of the catalogue. A click on a row, or Return on the selected one, picks
// that kind; the owner adds it at the end of the channel's chain and opens its effect window.

#include "lab/mixer/views/LabCloseButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace tonekiln::lab
{
class LabFxBrowser : public juce::Component, public juce::KeyListener
{
public:
    LabFxBrowser();
    ~LabFxBrowser() override;

    /** Called with the picked kind key. */
    std::function<void (const juce::String& kind)> onPick;
    /** Called by the close button and by Escape in the search field. */
    std::function<void()> onClose;

    /** Opening for a channel, after the owner has placed the browser: the heading ("ADD EFFECT · "
        and the channel's display name), an empty search listing every kind with the first one
        selected, the browser visible in front and the search field holding the keyboard focus. */
    void open (const juce::String& heading);

    /** Lists the kinds that match the search text and selects the first. */
    void rebuild();

    const juce::String& getHeading() const noexcept { return heading; }
    const juce::StringArray& getKinds() const noexcept { return kinds; }
    int getSelected() const noexcept { return selected; }
    juce::TextEditor& searchField() noexcept { return search; }

    /** The height that shows every catalogue kind with 20 px below the last row. */
    static int wantedHeight();

    /** Where an owner with these bounds places the browser: at most 640 wide and 40 narrower than
        the owner, at most the wanted height and 24 lower than the owner, centred. */
    static juce::Rectangle<int> boundsIn (juce::Rectangle<int> owner);

    bool keyPressed (const juce::KeyPress&, juce::Component* originator) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Rectangle<float> rowBounds (int index) const;
    void pickSelected();

    juce::TextEditor search;
    LabCloseButton close{false};
    juce::String heading;
    juce::StringArray kinds;
    int selected = -1;
    std::optional<juce::Point<float>> mouse;
};
} // namespace tonekiln::lab
