#pragma once

// The typed-value box of a LAB control: a text editor opened over part of its owner with the text
// selected and the keyboard focus, closed by a posted deletion so that it is never deleted inside
// its own key or focus callback. It is a member of its owner, which its posted deletion checks for.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace tonekiln::lab
{
class LabInlineEntry
{
public:
    explicit LabInlineEntry (juce::Component& owner);
    ~LabInlineEntry();

    /** Replaces any open box by a new one. Return hands onReturn the text (then the box closes);
        Escape and the loss of the focus close it without applying. */
    void open (juce::Rectangle<int> bounds, const juce::Font& font, const juce::String& text,
               std::function<void (const juce::String&)> onReturn);

    /** Hides the box now and deletes it by a posted message, when its owner still exists then and
        no newer box has replaced it; the owner repaints. */
    void closeAsync();

    bool isOpen() const noexcept { return box != nullptr && box->isVisible(); }
    juce::TextEditor* editor() const noexcept { return box.get(); }
    void setBounds (juce::Rectangle<int> bounds);

private:
    juce::Component& owner;
    std::unique_ptr<juce::TextEditor> box;
};
} // namespace tonekiln::lab
