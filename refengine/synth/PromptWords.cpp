/*
 * Splits a prompt into words, looks each one up in a fixed table and lets the matching rows alter
 * one set of timbre values. Words without a row are skipped. Amounts pile up freely while the
 * words are read and are limited once at the end. The list of descriptor words comes from the same
 * splitter and table, so it names the words that had a row, even where their effects cancel out.
 */
#include "refengine/synth/PromptWords.h"

namespace tonekiln::refengine
{
namespace
{
// Pairs a word with a plain function pointer, so a row's lambda cannot capture anything and works
// on the Timbre alone.
struct WordEffect
{
    const char* word;
    void (*apply) (Timbre&);
};

const WordEffect wordEffects[] = {
    {"bright", [] (Timbre& t) { t.brightness += 0.7f; }},
    {"crisp", [] (Timbre& t) { t.brightness += 0.5f; }},
    {"sharp",
     [] (Timbre& t)
     {
         t.brightness += 0.5f;
         t.punch += 0.3f;
     }},
    {"airy",
     [] (Timbre& t)
     {
         t.brightness += 0.4f;
         t.noise += 0.4f;
     }},
    {"shiny", [] (Timbre& t) { t.brightness += 0.5f; }},
    {"dark", [] (Timbre& t) { t.brightness -= 0.7f; }},
    {"warm",
     [] (Timbre& t)
     {
         // Opposites blend instead of replacing each other: "bright warm" gives brightness 0.7 -
         // 0.4 = 0.3 and keeps the drive of 0.15.
         t.brightness -= 0.4f;
         t.drive += 0.15f;
     }},
    {"muffled", [] (Timbre& t) { t.brightness -= 0.8f; }},
    {"mellow", [] (Timbre& t) { t.brightness -= 0.5f; }},
    {"deep", [] (Timbre& t) { t.depth += 0.6f; }},
    {"low", [] (Timbre& t) { t.depth += 0.4f; }},
    {"heavy",
     [] (Timbre& t)
     {
         t.depth += 0.4f;
         t.drive += 0.2f;
     }},
    {"huge",
     [] (Timbre& t)
     {
         t.depth += 0.3f;
         // Lengths multiply where the other settings add, so they combine as proportions and stay
         // positive: "huge short" gives 1.3 × 0.5 = 0.65.
         t.lengthScale *= 1.3;
         t.width += 0.4f;
     }},
    {"big",
     [] (Timbre& t)
     {
         t.depth += 0.3f;
         t.lengthScale *= 1.2;
     }},
    {"fat",
     [] (Timbre& t)
     {
         t.depth += 0.3f;
         t.drive += 0.15f;
     }},
    {"high", [] (Timbre& t) { t.depth -= 0.5f; }},
    {"thin",
     [] (Timbre& t)
     {
         t.depth -= 0.4f;
         t.brightness += 0.2f;
     }},
    {"small",
     [] (Timbre& t)
     {
         t.depth -= 0.3f;
         t.lengthScale *= 0.8;
     }},
    {"tiny",
     [] (Timbre& t)
     {
         // Negative depth raises the pitch: -0.6 means 4.2 semitones up, which the renderer rounds
         // to 4 when it picks the note itself.
         t.depth -= 0.6f;
         t.lengthScale *= 0.6;
     }},
    {"short", [] (Timbre& t) { t.lengthScale *= 0.5; }},
    {"tight",
     [] (Timbre& t)
     {
         t.lengthScale *= 0.6;
         t.punch += 0.3f;
     }},
    {"snappy",
     [] (Timbre& t)
     {
         t.lengthScale *= 0.6;
         t.punch += 0.5f;
     }},
    {"long", [] (Timbre& t) { t.lengthScale *= 1.8; }},
    {"sustained", [] (Timbre& t) { t.lengthScale *= 1.8; }},
    {"tail", [] (Timbre& t) { t.lengthScale *= 1.3; }},
    {"ringing",
     [] (Timbre& t)
     {
         t.lengthScale *= 1.6;
         t.metallic += 0.3f;
     }},
    {"punchy", [] (Timbre& t) { t.punch += 0.8f; }},
    {"hard",
     [] (Timbre& t)
     {
         t.punch += 0.6f;
         t.drive += 0.1f;
     }},
    {"aggressive",
     [] (Timbre& t)
     {
         t.punch += 0.5f;
         t.drive += 0.4f;
     }},
    {"soft", [] (Timbre& t) { t.softness += 0.8f; }},
    {"gentle", [] (Timbre& t) { t.softness += 0.7f; }},
    {"smooth",
     [] (Timbre& t)
     {
         t.softness += 0.5f;
         // Even a slight negative total has a side effect in renderPad, which then settles on a
         // minor chord.
         t.brightness -= 0.2f;
     }},
    {"lush",
     [] (Timbre& t)
     {
         t.softness += 0.4f;
         t.width += 0.5f;
     }},
    {"dreamy",
     [] (Timbre& t)
     {
         t.softness += 0.5f;
         t.width += 0.4f;
         t.lengthScale *= 1.3;
     }},
    {"distorted", [] (Timbre& t) { t.drive += 0.8f; }},
    {"dirty",
     [] (Timbre& t)
     {
         t.drive += 0.6f;
         t.noise += 0.2f;
     }},
    {"gritty", [] (Timbre& t) { t.drive += 0.6f; }},
    {"saturated", [] (Timbre& t) { t.drive += 0.5f; }},
    {"crushed",
     [] (Timbre& t)
     {
         t.drive += 0.7f;
         t.noise += 0.3f;
     }},
    {"fuzzy", [] (Timbre& t) { t.drive += 0.7f; }},
    {"overdriven", [] (Timbre& t) { t.drive += 0.7f; }},
    {"lofi",
     [] (Timbre& t)
     {
         // Both "lofi" and "lo-fi" reach this row; "lo fi" arrives as two words and does not.
         t.drive += 0.3f;
         t.brightness -= 0.4f;
         t.noise += 0.3f;
     }},
    {"metallic", [] (Timbre& t) { t.metallic += 0.8f; }},
    {"metal", [] (Timbre& t) { t.metallic += 0.6f; }},
    {"clangy", [] (Timbre& t) { t.metallic += 0.7f; }},
    {"robotic", [] (Timbre& t) { t.metallic += 0.5f; }},
    {"noisy", [] (Timbre& t) { t.noise += 0.7f; }},
    {"breathy", [] (Timbre& t) { t.noise += 0.5f; }},
    {"wide", [] (Timbre& t) { t.width += 0.7f; }},
    {"spacious",
     [] (Timbre& t)
     {
         // Half of the width is added to the class's base width later, so 0.6 takes a class with a
         // base of 0.3 to 0.6.
         t.width += 0.6f;
         t.lengthScale *= 1.3;
     }},
    {"stereo", [] (Timbre& t) { t.width += 0.4f; }},
    {"mono", [] (Timbre& t) { t.width -= 1.0f; }},
    {"narrow", [] (Timbre& t) { t.width -= 0.7f; }},
};

// Scans the table from the top and returns a pointer into it, which stays valid for the whole run,
// or null for a word that has no row.
const WordEffect* effectFor (const juce::String& word)
{
    for (const auto& effect : wordEffects)
        if (word == effect.word)
            return &effect;
    return nullptr;
}
} // namespace

juce::StringArray promptWords (const juce::String& text)
{
    juce::StringArray words;
    juce::String current;
    // The loop's pointer walks this string's own storage, so the lower-case copy needs a name that
    // outlives the loop.
    const auto lower = text.toLowerCase();
    for (auto p = lower.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Letters and digits extend the word, a hyphen is dropped without ending it, and any other
        // character ends it. The check for an empty word keeps ", " or double spaces from adding
        // blanks.
        if (juce::CharacterFunctions::isLetterOrDigit (c))
            current += c;
        else if (c != '-' && current.isNotEmpty())
        {
            words.add (current);
            current.clear();
        }
    }
    // A prompt that ends in a letter or digit has no separator to close its last word, so it is
    // added here.
    if (current.isNotEmpty())
        words.add (current);
    return words;
}

Timbre timbreFromPrompt (const juce::String& text)
{
    Timbre timbre;
    for (const auto& word : promptWords (text))
        if (const auto* effect = effectFor (word))
            effect->apply (timbre);

    // Limiting after the whole sum keeps word order from mattering. "bright bright dark" gives 0.7
    // in any order, while limiting after each word would give 0.3 in this one.
    timbre.brightness = juce::jlimit (-1.0f, 1.0f, timbre.brightness);
    timbre.depth = juce::jlimit (-1.0f, 1.0f, timbre.depth);
    timbre.punch = juce::jlimit (0.0f, 1.0f, timbre.punch);
    timbre.softness = juce::jlimit (0.0f, 1.0f, timbre.softness);
    timbre.drive = juce::jlimit (0.0f, 1.0f, timbre.drive);
    timbre.metallic = juce::jlimit (0.0f, 1.0f, timbre.metallic);
    timbre.noise = juce::jlimit (0.0f, 1.0f, timbre.noise);
    timbre.width = juce::jlimit (-1.0f, 1.0f, timbre.width);
    // The lower bound stops stacked words from shrinking the decays to almost nothing: "short tiny
    // tight" multiplies to 0.18 and becomes 0.25.
    timbre.lengthScale = juce::jlimit (0.25, 3.0, timbre.lengthScale);
    return timbre;
}

juce::StringArray timbreWords (const juce::String& text)
{
    juce::StringArray found;
    for (const auto& word : promptWords (text))
        if (effectFor (word) != nullptr)
            found.addIfNotAlreadyThere (word);
    return found;
}
} // namespace tonekiln::refengine
