/*
 * Places the shelf's buttons from its right edge and the insert cards from its left, with the EQ
 * card after the last insert. Hit testing reads the same rectangles, so a press on an insert card
 * gives its index in that row.
 */
#include "lab/mixer/logic/ProcessShelfLayout.h"

#include "lab/mixer/logic/ChannelDisplayName.h"
#include "lab/mixer/logic/TextMarks.h"

namespace tonekiln::lab
{
ProcessShelfLayout layoutProcessShelf (float width, float height, bool hasTrack, int insertCount)
{
    ProcessShelfLayout layout;
    const auto buttonHeight = height < 100.0f ? 28.0f : 34.0f;
    layout.channelSettings = {width - 190.0f, 2.0f, 190.0f, buttonHeight};
    layout.addEffect = {width - 348.0f, 2.0f, 150.0f, buttonHeight};
    // Without a track the cards stay empty, so itemAt finds nothing and returns -1.
    if (!hasTrack)
        return layout;

    const auto top = buttonHeight + 6.0f;
    // At height 100, top is 40 and the cards are 58 px high; a lower shelf still gets at least 40.
    const auto cardHeight = juce::jlimit (40.0f, 60.0f, height - top - 2.0f);
    for (int i = 0; i < insertCount; ++i)
        layout.cards.push_back ({164.0f * (float) i, top, 156.0f, cardHeight});
    // Cards are 156 px wide with 8 px between them, so two inserts put the EQ card at 328.
    layout.eqCard = {164.0f * (float) std::max (0, insertCount), top, 120.0f, cardHeight};
    return layout;
}

int ProcessShelfLayout::itemAt (juce::Point<float> point) const noexcept
{
    for (size_t i = 0; i < cards.size(); ++i)
        if (cards[i].contains (point))
            return (int) i;
    return eqCard.contains (point) ? -2 : -1;
}

juce::Rectangle<float> ProcessShelfLayout::removeHitBox (juce::Rectangle<float> card) noexcept
{
    return {card.getRight() - 27.0f, card.getY() - 1.0f, 28.0f, 28.0f};
}

juce::String processShelfHeader (const Project& project, const juce::String& trackId)
{
    const auto* chain = project.insertsOf (trackId);
    const auto count = chain != nullptr ? (int) chain->size() : 0;
    const auto inserts =
        count == 0 ? juce::String ("NO INSERTS") : juce::String (count) + (count == 1 ? " INSERT" : " INSERTS");
    return channelDisplayName (project, trackId, true) + dotSeparator() + inserts + dotSeparator() +
           "SIGNAL FLOWS LEFT TO RIGHT";
}
} // namespace tonekiln::lab
