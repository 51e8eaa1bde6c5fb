/*
 * Holds one sentence and its expiry time and draws it as a rounded pill; paint does not look at
 * the expiry, so the caller has to ask isShowing first, using the same clock as show.
 */
#include "app/Toast.h"

#include "visual/Fonts.h"

namespace tonekiln
{
namespace
{
constexpr double showsForMs = 4000.0;
const juce::Colour toastFill{0xF0151718};
const juce::Colour toastText{0xFFF1F0EC};
} // namespace

void Toast::show (const juce::String& sentence, double nowMs)
{
    text = sentence;
    untilMs = nowMs + showsForMs;
}

bool Toast::isShowing (double nowMs) const noexcept
{
    return text.isNotEmpty() && nowMs <= untilMs;
}

void Toast::paint (juce::Graphics& g, int width, int height) const
{
    const auto font = visual::monoFont (11.0f);
    // A 100 px sentence gives a 136 px pill; longer ones stop 20 px short of each window edge.
    const auto pillWidth = juce::jmin (font.getStringWidthFloat (text) + 36.0f, (float) width - 40.0f);
    const juce::Rectangle<float> pill ((float) width / 2.0f - pillWidth / 2.0f, (float) height - 87.0f, pillWidth,
                                       34.0f);
    g.setColour (toastFill);
    g.fillRoundedRectangle (pill, 17.0f);
    g.setColour (toastText);
    g.setFont (font);
    g.drawFittedText (text, pill.toNearestInt(), juce::Justification::centred, 1);
}
} // namespace tonekiln
