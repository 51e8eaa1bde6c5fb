/*
 * Shows a temporary text box on top of its owner and hands the typed text to a callback on Return.
 * Escape or a loss of focus closes the box and drops the text. Closing has two steps: the box is
 * hidden at once and destroyed later from the message queue, because the request comes from the
 * box's own callbacks.
 */
#include "lab/mixer/LabInlineEntry.h"

#include "visual/Appearance.h"

namespace tonekiln::lab
{
namespace
{
// Done before a box is destroyed, because losing the focus on the way out could otherwise call
// back into this entry.
void detachCallbacks (juce::TextEditor& box)
{
    box.onReturnKey = nullptr;
    box.onEscapeKey = nullptr;
    box.onFocusLost = nullptr;
}
} // namespace

LabInlineEntry::LabInlineEntry (juce::Component& ownerComponent) : owner (ownerComponent) {}

LabInlineEntry::~LabInlineEntry()
{
    if (box != nullptr)
        detachCallbacks (*box);
}

void LabInlineEntry::open (juce::Rectangle<int> bounds, const juce::Font& font, const juce::String& text,
                           std::function<void (const juce::String&)> onReturn)
{
    if (box != nullptr)
    {
        detachCallbacks (*box);
        box.reset();
    }

    box = std::make_unique<juce::TextEditor>();
    auto* opened = box.get();
    opened->setTitle ("Value");
    opened->setFont (font);
    // Text keeps the colour it was inserted with: the palette's ink, before the prefilled value goes in.
    opened->setColour (juce::TextEditor::textColourId, visual::currentPalette().ink);
    opened->setText (text, false);
    opened->setBounds (bounds);
    opened->onReturnKey = [this, opened, onReturn]
    {
        // The text is copied before closing starts, so the callback does not depend on the box.
        const auto typed = opened->getText();
        closeAsync();
        if (onReturn)
            onReturn (typed);
    };
    opened->onEscapeKey = [this] { closeAsync(); };
    opened->onFocusLost = [this] { closeAsync(); };
    owner.addAndMakeVisible (*opened);
    // With everything selected, the first key typed replaces the prefilled value.
    opened->selectAll();
    // Comes after the box is added and visible, since a component that is not showing cannot take
    // the focus.
    opened->grabKeyboardFocus();
}

void LabInlineEntry::closeAsync()
{
    if (box == nullptr)
        return;
    auto* closing = box.get();
    // Hiding a focused box can fire onFocusLost and enter closeAsync again, which queues a second
    // call.
    closing->setVisible (false);
    owner.repaint();
    juce::MessageManager::callAsync (
        [this, safeOwner = juce::Component::SafePointer<juce::Component> (&owner), closing]
        {
            // The owner is checked first, since box is reached through this and the entry has to
            // live as long as its owner. When an earlier call has already destroyed the box, box
            // is null, differs from closing, and nothing more happens.
            if (safeOwner == nullptr || box.get() != closing)
                return;
            detachCallbacks (*box);
            box.reset();
            safeOwner->repaint();
        });
}

void LabInlineEntry::setBounds (juce::Rectangle<int> bounds)
{
    if (box != nullptr)
        box->setBounds (bounds);
}
} // namespace tonekiln::lab
