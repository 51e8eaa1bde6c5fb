/*
 * Maps sound classes to their wire names and back, and picks a class from the words of a prompt.
 * The name table is read by the integer value of the enum, so both directions rest on the two
 * lists having the same order. The guess splits the prompt with promptWords, settles loops first,
 * then takes the words in prompt order against a keyword table, and ends with a default chosen by
 * the music flag. The functions share no state beyond the constant tables, so they can be called
 * in whatever order is convenient.
 */
#include "refengine/synth/SampleClass.h"

#include "refengine/synth/PromptWords.h"

namespace tonekiln::refengine
{
const juce::StringArray& sampleClassNames()
{
    // Position is the link to the enum: "sub" stands at index 2 because SampleClass::sub has the
    // value 2. A class added to one list must go in at the same place in the other, or the names
    // after it shift by one.
    static const juce::StringArray names{"kick",       "kick_layer",    "sub",          "bass_hit", "bass_stab",
                                         "tonal_stab", "pluck",         "lead_oneshot", "pad",      "drone",
                                         "atmosphere", "riser",         "downlifter",   "impact",   "metallic_fx",
                                         "alien_fx",   "laser_zap",     "glitch",       "texture",  "granular",
                                         "perc_hit",   "loop_rhythmic", "loop_tonal",   "other"};
    return names;
}

juce::String sampleClassName (SampleClass sampleClass)
{
    // An out-of-range value gives an empty string, which is what a StringArray returns for a bad
    // index.
    return sampleClassNames()[(int) sampleClass];
}

std::optional<SampleClass> sampleClassFromName (const juce::String& name)
{
    // The false turns off ignoring case, so "kick" is found while "Kick" is not and gives nullopt.
    const auto index = sampleClassNames().indexOf (name, false);
    if (index < 0)
        return std::nullopt;
    return (SampleClass) index;
}

bool isLoopClass (SampleClass sampleClass) noexcept
{
    return sampleClass == SampleClass::loopRhythmic || sampleClass == SampleClass::loopTonal;
}

SampleClass guessSampleClass (const juce::String& prompt, bool music, bool loop)
{
    struct Keyword
    {
        const char* word;
        SampleClass sampleClass;
    };
    // Words are compared whole, so "drums" is listed as it stands and "drum" alone finds nothing.
    // No two rows can match the same word, which leaves the choice to the order of words in the
    // prompt and not to the order of rows.
    static const Keyword keywords[] = {
        {"kick", SampleClass::kick},
        {"808", SampleClass::sub},
        {"sub", SampleClass::sub},
        {"bass", SampleClass::bassHit},
        {"stab", SampleClass::tonalStab},
        {"chord", SampleClass::tonalStab},
        {"pluck", SampleClass::pluck},
        {"lead", SampleClass::leadOneshot},
        {"pad", SampleClass::pad},
        {"drone", SampleClass::drone},
        {"atmosphere", SampleClass::atmosphere},
        {"ambience", SampleClass::atmosphere},
        {"ambient", SampleClass::atmosphere},
        {"riser", SampleClass::riser},
        {"rise", SampleClass::riser},
        {"uplifter", SampleClass::riser},
        {"downlifter", SampleClass::downlifter},
        {"fall", SampleClass::downlifter},
        {"impact", SampleClass::impact},
        {"boom", SampleClass::impact},
        {"hit", SampleClass::impact},
        {"metallic", SampleClass::metallicFx},
        {"metal", SampleClass::metallicFx},
        {"hat", SampleClass::metallicFx},
        {"hihat", SampleClass::metallicFx},
        {"cymbal", SampleClass::metallicFx},
        {"bell", SampleClass::metallicFx},
        {"alien", SampleClass::alienFx},
        {"scifi", SampleClass::alienFx},
        {"laser", SampleClass::laserZap},
        {"zap", SampleClass::laserZap},
        {"glitch", SampleClass::glitch},
        {"texture", SampleClass::texture},
        {"granular", SampleClass::granular},
        {"grain", SampleClass::granular},
        {"snare", SampleClass::percHit},
        {"clap", SampleClass::percHit},
        {"perc", SampleClass::percHit},
        {"percussion", SampleClass::percHit},
        {"tom", SampleClass::percHit},
        {"rim", SampleClass::percHit},
        {"shaker", SampleClass::percHit},
        {"beat", SampleClass::loopRhythmic},
        {"groove", SampleClass::loopRhythmic},
        {"drums", SampleClass::loopRhythmic},
        {"arp", SampleClass::loopTonal},
        {"melody", SampleClass::loopTonal},
        {"riff", SampleClass::loopTonal},
    };

    const auto words = promptWords (prompt);
    // Used for the loop decision alone. Both "chord" and "chords" are listed because this test
    // does not try a plural "s" as the keyword search below does.
    const bool tonalWords = words.contains ("melody") || words.contains ("chord") || words.contains ("arp") ||
                            words.contains ("synth") || words.contains ("tonal") || words.contains ("chords");

    // A loop is settled before the class words are looked at, so "kick loop" without music becomes
    // loopRhythmic and not kick. The || binds tighter than the ?:, so a tonal word wins even
    // beside "drums", and with music set "drums loop" is still rhythmic.
    if (loop || words.contains ("loop"))
        return tonalWords || (music && !words.contains ("drums")) ? SampleClass::loopTonal : SampleClass::loopRhythmic;

    for (const auto& word : words)
    {
        // Must come before the table search, where "bass" would return bassHit at once. "bass
        // stab" therefore gives bassStab.
        if (word == "bass" && words.contains ("stab"))
            return SampleClass::bassStab;
        // The added "s" accepts simple plurals: "hats" matches "hat" and gives metallicFx. The
        // first prompt word that matches ends the search.
        for (const auto& keyword : keywords)
            if (word == keyword.word || word == juce::String (keyword.word) + "s")
                return keyword.sampleClass;
    }
    return music ? SampleClass::pad : SampleClass::other;
}

int defaultRootMidi (SampleClass sampleClass) noexcept
{
    // Bass classes sit low and leads high: 33 is 55 Hz and 60 is middle C. Classes without a case
    // of their own, such as the kicks and effects, get 57, which is 220 Hz.
    switch (sampleClass)
    {
        case SampleClass::sub:
            return 33;
        case SampleClass::bassHit:
        case SampleClass::bassStab:
            return 36;
        case SampleClass::drone:
            return 38;
        case SampleClass::pad:
        case SampleClass::loopTonal:
            return 48;
        case SampleClass::tonalStab:
            return 55;
        case SampleClass::pluck:
        case SampleClass::leadOneshot:
            return 60;
        default:
            return 57;
    }
}
} // namespace tonekiln::refengine
