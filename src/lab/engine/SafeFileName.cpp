/*
 * Turns free text into a name by replacing, collapsing, trimming and cutting: "Mix #1 (final)"
 * becomes "Mix_1_final".
 */
#include "lab/engine/SafeFileName.h"

namespace tonekiln::lab
{
juce::String safeFileStem (const juce::String& text)
{
    juce::String mapped;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        mapped += keep ? juce::String::charToString (c) : juce::String ("_");
    }

    // One pass is not enough: "___" first becomes "__" and needs another round.
    while (mapped.contains ("__"))
        mapped = mapped.replace ("__", "_");

    auto stem = mapped.trimCharactersAtStart ("_").trimCharactersAtEnd ("_").substring (0, 80);
    return stem.isEmpty() ? juce::String ("lab_bounce") : stem;
}
} // namespace tonekiln::lab
