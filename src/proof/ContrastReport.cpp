/*
 * Measures how well a palette's colour pairs stand apart, using the WCAG 2 formulas, and packs the
 * result for a JSON report. Channels are made linear, weighted into a luminance, and two
 * luminances give a ratio that contrastPair holds against its target. contrastReport does this for
 * a fixed table and counts the misses.
 */
#include "proof/ContrastReport.h"

#include "proof/ProofFiles.h"

namespace tonekiln
{
namespace
{
float linear (juce::uint8 component)
{
    const auto c = (float) component / 255.0f;
    // The sRGB transfer curve undone: a straight line near black, a power curve above it. 0 stays
    // 0 and 255 becomes 1.
    return c <= 0.04045f ? c / 12.92f : std::pow ((c + 0.055f) / 1.055f, 2.4f);
}

juce::String hexOf (juce::Colour colour)
{
    return colour.toDisplayString (false).toUpperCase();
}
} // namespace

float relativeLuminance (juce::Colour colour)
{
    return 0.2126f * linear (colour.getRed()) + 0.7152f * linear (colour.getGreen()) +
           0.0722f * linear (colour.getBlue());
}

float contrastRatio (juce::Colour foreground, juce::Colour background)
{
    const auto l1 = relativeLuminance (foreground), l2 = relativeLuminance (background);
    // Sorting the two makes the order of the colours irrelevant and the ratio at least 1. White on
    // black gives 1.05 / 0.05 = 21.
    return (std::max (l1, l2) + 0.05f) / (std::min (l1, l2) + 0.05f);
}

juce::var contrastPair (const juce::String& name, juce::Colour foreground, juce::Colour background, float target)
{
    const auto ratio = contrastRatio (foreground, background);
    auto pair = newProofObject();
    setProofKey (pair, "pair", name);
    setProofKey (pair, "fg", hexOf (foreground));
    setProofKey (pair, "bg", hexOf (background));
    // Rounded for the reader only. A ratio of 4.496 is written as 4.5, yet "meets" is false
    // against 4.5.
    setProofKey (pair, "ratio", std::roundf (ratio * 100.0f) / 100.0f);
    setProofKey (pair, "target", target);
    setProofKey (pair, "meets", target <= ratio);
    return pair;
}

juce::var contrastReport (const juce::String& appearance, const visual::Palette& p)
{
    const struct
    {
        const char* name;
        juce::Colour foreground, background;
        float target;
    } pairs[] = {
        {"ink on paper", p.ink, p.paper, 4.5f},
        {"muted on paper", p.muted, p.paper, 4.5f},
        {"ink on surface", p.ink, p.surface, 4.5f},
        {"muted on surface", p.muted, p.surface, 4.5f},
        {"ink on popup", p.ink, p.popup, 4.5f},
        {"muted on popup", p.muted, p.popup, 4.5f},
        {"ink on card", p.ink, p.card, 4.5f},
        {"ink on button", p.ink, p.button, 4.5f},
        {"orange on paper (accent, UI)", p.accent, p.paper, 3.0f},
        {"hair on paper (divider, UI)", p.hair, p.paper, 3.0f},
    };

    juce::Array<juce::var> objects;
    int below = 0;
    for (const auto& pair : pairs)
    {
        objects.add (contrastPair (pair.name, pair.foreground, pair.background, pair.target));
        // Reads back the stored verdict, so the count cannot disagree with the listed pairs.
        below += (bool) objects.getLast()["meets"] ? 0 : 1;
    }

    auto report = newProofObject();
    setProofKey (report, "appearance", appearance);
    setProofKey (report, "pairs", objects);
    setProofKey (report, "below", below);
    return report;
}
} // namespace tonekiln
