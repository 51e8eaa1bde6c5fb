/*
 * Pairs eight colours of the old palette with their counterparts in the new one, then swaps
 * matching colours throughout a component tree. The pairs are built once and handed down the
 * recursion by reference.
 */
#include "visual/RecolourTree.h"

#include <array>
#include <utility>

namespace tonekiln::visual
{
namespace
{
using ColourPair = std::pair<juce::Colour, juce::Colour>;

std::array<ColourPair, 8> recolourPairs (const Palette& o, const Palette& n)
{
    // Order matters: the first matching pair wins, so if two old entries share an RGB value, the
    // earlier one's counterpart is used.
    return {{{o.paper, n.paper},
             {o.ink, n.ink},
             {o.muted, n.muted},
             {o.hair, n.hair},
             {o.surface, n.surface},
             {o.popup, n.popup},
             {o.stone, n.stone},
             {o.error, n.error}}};
}

constexpr std::array<int, 12> recolouredIds{
    juce::TextEditor::textColourId,
    juce::TextEditor::backgroundColourId,
    juce::TextEditor::highlightedTextColourId,
    juce::Label::textColourId,
    juce::Label::textWhenEditingColourId,
    juce::Label::backgroundWhenEditingColourId,
    juce::ComboBox::textColourId,
    juce::ComboBox::backgroundColourId,
    juce::Slider::textBoxTextColourId,
    juce::Slider::textBoxBackgroundColourId,
    juce::Slider::textBoxOutlineColourId,
    juce::ListBox::textColourId,
};

void recolour (juce::Component& component, const std::array<ColourPair, 8>& pairs, const juce::Colour& newMuted)
{
    for (const auto id : recolouredIds)
    {
        // Without this check findColour would return an inherited colour and setColour would pin
        // it to the component.
        if (!component.isColourSpecified (id))
            continue;

        const auto stored = component.findColour (id);
        for (const auto& [from, to] : pairs)
        {
            if (from.withAlpha (1.0f) == stored.withAlpha (1.0f))
            {
                component.setColour (id, to.withAlpha (stored.getAlpha()));
                break;
            }
        }
    }

    if (auto* editor = dynamic_cast<juce::TextEditor*> (&component))
    {
        // Runs after the loop so that findColour returns the new colour. Text already in the
        // editor carries its own colour, which setColour does not touch; false avoids setting the
        // colour on the editor itself.
        editor->applyColourToAllText (editor->findColour (juce::TextEditor::textColourId), false);
        editor->setTextToShowWhenEmpty (editor->getTextToShowWhenEmpty(), newMuted);
    }

    for (auto* child : component.getChildren())
        recolour (*child, pairs, newMuted);
}
} // namespace

void recolourTree (juce::Component& component, const Palette& oldPalette, const Palette& newPalette)
{
    recolour (component, recolourPairs (oldPalette, newPalette), newPalette.muted);
}
} // namespace tonekiln::visual
