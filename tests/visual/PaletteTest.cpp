/*
 * Pins the colours of the two palettes and checks what follows from the chosen appearance: the
 * current palette, the namespace-level shortcuts and the track colours. The appearance is state
 * shared beyond one test, so the tests that change it hold an AppearanceReset. Swatch order and
 * the separator text are checked without switching anything.
 */
#include "visual/Palette.h"
#include "visual/Appearance.h"
#include "visual/Separator.h"
#include "visual/TrackColours.h"

#include <gtest/gtest.h>

using namespace tonekiln::visual;

namespace
{
struct AppearanceReset
{
    // Puts light back however the test body is left; a test that starts by expecting light would
    // otherwise depend on which test ran before it.
    ~AppearanceReset() { setAppearance (lightAppearance); }
};

// The order here is matched by index alone with the two number tables in the test below, so an
// entry added or moved here needs the same change in both. The name serves the failure message.
std::vector<std::pair<const char*, juce::Colour>> entries (const Palette& p)
{
    return {{"paper", p.paper},
            {"ink", p.ink},
            {"muted", p.muted},
            {"hair", p.hair},
            {"accent", p.accent},
            {"yellow", p.yellow},
            {"cyan", p.cyan},
            {"stone", p.stone},
            {"surface", p.surface},
            {"band", p.band},
            {"panelLine", p.panelLine},
            {"card", p.card},
            {"inset", p.inset},
            {"popup", p.popup},
            {"button", p.button},
            {"switchTrack", p.switchTrack},
            {"switchKnob", p.switchKnob},
            {"selection", p.selection},
            {"rowTint", p.rowTint},
            {"rule", p.rule},
            {"label", p.label},
            {"divider", p.divider},
            {"error", p.error},
            {"backdropCentre", p.backdropCentre},
            {"backdropEdge", p.backdropEdge},
            {"accentInk", p.accentInk},
            {"wordmark", p.wordmark}};
}
} // namespace

TEST (Palette, BothAppearancesHoldTheTabledColoursInOrder)
{
    const juce::uint32 light[]{0xFFF5F3EF, 0xFF151514, 0xFF706D68, 0xFFD6D2CB, 0xFFF75624, 0xFFFFD325, 0xFFA7E1E4,
                               0xFFE3E1DD, 0xFFFCFBF8, 0xFFF8F7F3, 0xFFDCD8D2, 0xFFFBFAF7, 0xFFFFFFFF, 0xFFF5F3EF,
                               0xA6E3E1DD, 0xFFE3E1DD, 0xFFF5F3EF, 0xFFFCE4DB, 0xFFFFF4EF, 0xFFBCB7B0, 0xFF68635F,
                               0xFFE6E2DD, 0xFFA33B25, 0xFFFBFAF7, 0xFFF0EEEA, 0xFF151514, 0xFF151514};
    const juce::uint32 dark[]{0xFF101214, 0xFFF0EEE9, 0xFF909795, 0xFF333639, 0xFFFF5925, 0xFFFFD325, 0xFFA7E1E4,
                              0xFFB9BBB9, 0xFF181B1D, 0xFF1C1F21, 0xFF333639, 0xFF1A1D1F, 0xFF1D2023, 0xFF1C1F21,
                              0xFF262A2C, 0xFF3A3E40, 0xFFE9E7E2, 0xFF3A2219, 0xFF2B1D18, 0xFF3A3D3F, 0xFFB7BAB8,
                              0xFF26292B, 0xFFFF7A5C, 0xFF101214, 0xFF101214, 0xFF151514, 0xFFF6F7F8};

    const auto lightEntries = entries (lightPalette());
    const auto darkEntries = entries (darkPalette());
    // The loop below reads 27 entries by index, so a shorter list has to stop the test here. Both
    // lists come from entries(), so one size check covers them.
    ASSERT_EQ (lightEntries.size(), 27u);
    for (size_t i = 0; i < 27; ++i)
    {
        EXPECT_EQ (lightEntries[i].second.getARGB(), light[i]) << "light " << lightEntries[i].first;
        EXPECT_EQ (darkEntries[i].second.getARGB(), dark[i]) << "dark " << darkEntries[i].first;
    }
}

TEST (Palette, SetAppearanceSwitchesPaletteAndShortcuts)
{
    AppearanceReset reset;
    EXPECT_EQ (currentAppearance(), lightAppearance);

    // The rule tested is that a value other than darkAppearance is kept as given and shows the
    // light palette. Dark stands first and last, so the switch is made more than once.
    for (const auto appearance : {darkAppearance, 2, lightAppearance, darkAppearance})
    {
        setAppearance (appearance);
        const auto expected = appearance == darkAppearance ? darkPalette() : lightPalette();
        EXPECT_EQ (currentAppearance(), appearance);
        EXPECT_EQ (isDarkAppearance(), appearance == darkAppearance);
        EXPECT_EQ (currentPalette().surface, expected.surface);
        EXPECT_EQ (currentPalette().wordmark, expected.wordmark);
        // Built anew after each setAppearance, so a shortcut that kept its earlier colour would
        // differ from the expected palette.
        const juce::Colour shortcuts[]{paper, ink, muted, hair, accent, yellow, cyan, stone};
        const juce::Colour firstEight[]{expected.paper,  expected.ink,    expected.muted, expected.hair,
                                        expected.accent, expected.yellow, expected.cyan,  expected.stone};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ (shortcuts[i], firstEight[i]) << i;
    }
}

TEST (Palette, SwatchesRunAccentStoneYellowCyan)
{
    const auto p = darkPalette();
    EXPECT_EQ (swatchColour (p, 0), p.accent);
    EXPECT_EQ (swatchColour (p, 1), p.stone);
    EXPECT_EQ (swatchColour (p, 2), p.yellow);
    EXPECT_EQ (swatchColour (p, 3), p.cyan);
}

TEST (TrackColours, TokensMapToFixedOrCurrentColours)
{
    AppearanceReset reset;
    for (const auto appearance : {lightAppearance, darkAppearance})
    {
        setAppearance (appearance);
        // Bound after setAppearance, so yellow and accent below are those of the appearance being
        // tested.
        const auto& p = currentPalette();
        // The colours written as numbers stay the same in both appearances, while yellow and
        // orange follow the palette. Matching is case-sensitive: "Cyan" gets the accent, just as
        // the unknown "magenta" does.
        const std::pair<const char*, juce::Colour> cases[]{{"cyan", juce::Colour (0xFF3FDBE6)},
                                                           {"yellow", p.yellow},
                                                           {"neutral", juce::Colour (0xFFD3D6D5)},
                                                           {"aqua", juce::Colour (0xFF5CD0D8)},
                                                           {"orange", p.accent},
                                                           {"Cyan", p.accent},
                                                           {"magenta", p.accent},
                                                           {"", p.accent}};
        for (const auto& [token, colour] : cases)
            EXPECT_EQ (colourForTrackToken (token), colour) << token << " in appearance " << appearance;
    }
}

TEST (Separator, IsSpaceMiddleDotSpace)
{
    const auto text = separator();
    // Counts characters, not bytes: the middle dot takes two bytes in UTF-8, so text decoded byte
    // by byte would have length 4. It must hold before the three characters are indexed.
    ASSERT_EQ (text.length(), 3);
    EXPECT_EQ (text[0], ' ');
    EXPECT_EQ (text[1], (juce::juce_wchar) 0x00B7);
    EXPECT_EQ (text[2], ' ');
}
