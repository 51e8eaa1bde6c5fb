/*
 * Draws a card with three lines of text at the top and a row of three buttons at the bottom, and
 * passes clicks on to callbacks that its user sets. The engine line is worked out from two public
 * flags at paint time, so changing a flag needs a repaint to be seen.
 */
#include "app/quickstart/P0QuickStart.h"

#include "visual/Appearance.h"
#include "visual/Fonts.h"

namespace tonekiln
{
P0QuickStart::P0QuickStart()
{
    setTitle ("Make your first sound");
    for (auto* button : {&primaryButton, &browseButton, &reconnectButton})
        addAndMakeVisible (button);
    primaryButton.onClick = [this]
    {
        // Calling an empty std::function throws, so an unset callback is skipped.
        if (onPrimary)
            onPrimary();
    };
    browseButton.onClick = [this]
    {
        if (onBrowse)
            onBrowse();
    };
    reconnectButton.onClick = [this]
    {
        if (onReconnect)
            onReconnect();
    };
}

juce::String P0QuickStart::engineLine() const
{
    // Ready is tested first and wins whatever the connected flag says.
    if (engineReady)
        return "1   Sound engine ready";
    if (engineConnected)
        return "1   Sound engine loading";
    return "1   Sound engine not connected - check setup and reconnect";
}

void P0QuickStart::paint (juce::Graphics& g)
{
    const auto& p = visual::currentPalette();
    // Half a pixel inwards, the one-pixel outline lies wholly inside the component instead of
    // being clipped at its edge.
    const auto bounds = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (p.card);
    g.fillRoundedRectangle (bounds, 10.0f);
    g.setColour (p.hair);
    g.drawRoundedRectangle (bounds, 10.0f, 1.0f);

    auto content = getLocalBounds().reduced (22);
    g.setColour (p.ink);
    const std::tuple<juce::String, int, float> lines[] = {{"MAKE YOUR FIRST SOUND", 26, 17.0f},
                                                          {engineLine(), 25, 13.0f},
                                                          {"3   Create a sound, listen and keep it", 24, 13.0f}};
    for (const auto& [text, rowHeight, size] : lines)
    {
        const auto row = content.removeFromTop (rowHeight);
        g.setFont (visual::uiFont (size, juce::Font::bold));
        g.drawFittedText (text, row, juce::Justification::centredLeft, row.getHeight() > 30 ? 2 : 1, 1.0f);
    }
}

void P0QuickStart::resized()
{
    const auto content = getLocalBounds().reduced (22);
    auto row = content.withTop (content.getBottom() - juce::jmin (32, content.getHeight()));
    const auto primaryWidth = juce::jmin (220, row.getWidth());
    primaryButton.setBounds (row.removeFromLeft (primaryWidth));
    row.removeFromLeft (juce::jmin (8, row.getWidth()));
    reconnectButton.setBounds (row.removeFromLeft (juce::jmin (105, row.getWidth())));
    // Browse gets what the others leave. At a card width of 500 the row has 456: 220 for primary,
    // 8 for the gap, 105 for reconnect, and the remaining 123 instead of 190 for browse.
    browseButton.setBounds (row.removeFromRight (juce::jmin (190, row.getWidth())));
}
} // namespace tonekiln
