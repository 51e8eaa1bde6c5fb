/*
 * Lays out the whole editor in one top-down pass from its width and height: the header first, then
 * the plot below it, then the cards below the plot and the fields inside each card. Each step
 * reads rectangles placed before it, so the order matters. The plot alone absorbs spare height,
 * since header and cards have fixed sizes.
 */
#include "lab/mixer/logic/EqEditorLayout.h"

namespace tonekiln::lab
{
EqEditorLayout layoutEqEditor (float width, float height)
{
    EqEditorLayout l;
    const auto inner = std::max (0.0f, width - 28.0f);
    l.header = {14.0f, 10.0f, inner, std::min (std::max (0.0f, height - 20.0f), 40.0f)};
    l.reset = {l.header.getRight() - 84.0f, l.header.getCentreY() - 15.0f, 84.0f, 30.0f};
    l.toggle = {l.reset.getX() - 8.0f - 96.0f, l.reset.getY(), 96.0f, 30.0f};

    constexpr float cardHeight = 92.0f;
    const auto plotTop = l.header.getBottom() + 10.0f;
    l.plot = {14.0f, plotTop, inner, std::max (0.0f, height - 10.0f - cardHeight - 10.0f - plotTop)};

    // Takes off two 14 px margins and three 10 px gaps: a width of 858 gives cards of 200 px, the
    // last ending at 844.
    const auto cardWidth = (width - 58.0f) / 4.0f;
    const auto fieldWidth = std::max (0.0f, (std::max (0.0f, cardWidth - 16.0f) - 12.0f) / 3.0f);
    for (size_t i = 0; i < l.cards.size(); ++i)
    {
        const auto& card = l.cards[i] = {l.plot.getX() + (float) i * (cardWidth + 10.0f), l.plot.getBottom() + 10.0f,
                                         cardWidth, cardHeight};
        for (size_t f = 0; f < 3; ++f)
            l.fields[i][f] = {card.getX() + 8.0f + (float) f * (fieldWidth + 6.0f), card.getY() + 32.0f, fieldWidth,
                              28.0f};
    }
    return l;
}

juce::Rectangle<float> EqEditorLayout::fieldCaption (juce::Rectangle<float> field) noexcept
{
    return {field.getX(), field.getBottom() + 2.0f, field.getWidth(), 12.0f};
}
} // namespace tonekiln::lab
