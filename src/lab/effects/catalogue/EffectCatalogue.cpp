/*
 * Describes each effect kind and its parameters as data, and answers lookups and value checks from
 * that data. Three small helpers build the parameter entries, buildCatalogue() lists them by kind,
 * and effectCatalogue() keeps the one shared result. A caller finds a kind with findEffectSpec(),
 * takes its starting values from defaultValues(), locates a parameter with indexOf() and passes
 * incoming numbers through sanitize(). Position ties these together: a parameter's place in its
 * list is also its place in the vector of defaults.
 */
#include "EffectCatalogue.h"

#include "DelayDivisions.h"

#include <cmath>

namespace tonekiln::lab
{
namespace
{
// The fields are filled by position, so the order here has to follow the members of
// EffectParamSpec. The ranges marked logarithmic in this catalogue all start above zero, as a
// logarithm needs.
EffectParamSpec continuous (const char* key, const char* label, const char* section, float minValue, float maxValue,
                            float defaultValue, const char* unit, bool logarithmic = false)
{
    return {key, label, ParamKind::Continuous, minValue, maxValue, defaultValue, unit, logarithmic, {}, section};
}

// The default is an index into the labels, held as a float like the other parameter values.
EffectParamSpec choice (const char* key, const char* label, const char* section, float defaultValue,
                        std::vector<const char*> choices)
{
    // The upper limit follows from the label count, so three labels give 0 to 2. It has to be read
    // before choices is moved from below.
    const auto last = (float) choices.size() - 1.0f;
    return {key, label, ParamKind::Choice, 0.0f, last, defaultValue, "", false, std::move (choices), section};
}

// On is 1 and off is 0; the default uses the same coding.
EffectParamSpec toggle (const char* key, const char* label, const char* section, float defaultValue)
{
    return {key, label, ParamKind::Toggle, 0.0f, 1.0f, defaultValue, "", false, {}, section};
}

// Inserting or reordering parameters changes the indices that indexOf() returns and the layout of
// defaultValues(), so values stored by position would no longer line up.
std::vector<EffectKindSpec> buildCatalogue()
{
    std::vector<EffectKindSpec> kinds;

    // Entries with the unit "%" hold fractions, so an Amount of 0.5 is the middle of its range and
    // not half a percent. The crossover ranges cannot meet: the low one ends at 400 Hz and the
    // high one starts at 800 Hz. Mode sits in the HEADER section, apart from the four listed ones.
    kinds.push_back (
        {"rampart",
         "RAMPART",
         "Dynamics",
         "Clean / Punch / Glue / Up-Down / Limit",
         1,
         {"PRIMARY", "DETECTOR", "BANDS", "OUTPUT"},
         {
             choice ("mode", "Mode", "HEADER", 0.0f, {"CLEAN", "PUNCH", "GLUE", "UP/DOWN MB", "LIMIT"}),
             continuous ("thresholdDb", "Threshold", "PRIMARY", -60.0f, 0.0f, -18.0f, "dB"),
             continuous ("ratio", "Ratio", "PRIMARY", 1.0f, 20.0f, 4.0f, ": 1", true),
             continuous ("amount", "Amount", "PRIMARY", 0.0f, 1.0f, 0.5f, "%"),
             continuous ("driveDb", "Drive", "PRIMARY", -12.0f, 24.0f, 0.0f, "dB"),
             continuous ("attackMs", "Attack", "PRIMARY", 0.1f, 100.0f, 10.0f, "ms", true),
             continuous ("releaseMs", "Release", "PRIMARY", 10.0f, 1500.0f, 120.0f, "ms", true),
             continuous ("kneeDb", "Knee", "PRIMARY", 0.0f, 24.0f, 6.0f, "dB"),
             continuous ("mix", "Mix", "PRIMARY", 0.0f, 1.0f, 1.0f, "%"),
             choice ("detector", "Detector", "DETECTOR", 2.0f, {"PEAK", "RMS", "HYBRID"}),
             continuous ("detectorHpfHz", "Detector HPF", "DETECTOR", 20.0f, 300.0f, 80.0f, "Hz", true),
             continuous ("makeupDb", "Makeup", "DETECTOR", -24.0f, 24.0f, 0.0f, "dB"),
             toggle ("autoMakeup", "Auto Makeup", "DETECTOR", 1.0f),
             choice ("bandMode", "Band Mode", "BANDS", 0.0f, {"FULL", "2-BAND", "3-BAND"}),
             continuous ("lowCrossoverHz", "Low Crossover", "BANDS", 60.0f, 400.0f, 120.0f, "Hz", true),
             continuous ("highCrossoverHz", "High Crossover", "BANDS", 800.0f, 8000.0f, 2500.0f, "Hz", true),
             continuous ("lowTrimDb", "Low Trim", "BANDS", -12.0f, 12.0f, 0.0f, "dB"),
             continuous ("midTrimDb", "Mid Trim", "BANDS", -12.0f, 12.0f, 0.0f, "dB"),
             continuous ("highTrimDb", "High Trim", "BANDS", -12.0f, 12.0f, 0.0f, "dB"),
             continuous ("upDownBalance", "Up/Down Balance", "BANDS", -1.0f, 1.0f, 0.0f, ""),
             continuous ("outputDb", "Output", "OUTPUT", -24.0f, 12.0f, 0.0f, "dB"),
             continuous ("ceilingDb", "Ceiling", "OUTPUT", -24.0f, 0.0f, -1.0f, "dB"),
             choice ("clip", "Clip", "OUTPUT", 1.0f, {"OFF", "SOFT", "HARD"}),
             choice ("quality", "Quality", "OUTPUT", 1.0f, {"ECO", "HIGH", "OVERSAMPLED"}),
         }});

    kinds.push_back (
        {"stereo-filter",
         "Stereo Filter",
         "EQ & Filter",
         "Low / High / Band pass, notch and peak with drive",
         1,
         {"FILTER"},
         {
             choice ("type", "Type", "FILTER", 0.0f, {"LOW PASS", "HIGH PASS", "BAND PASS", "NOTCH", "PEAK"}),
             continuous ("cutoffHz", "Cutoff", "FILTER", 20.0f, 20000.0f, 2000.0f, "Hz", true),
             continuous ("resonance", "Resonance", "FILTER", 0.0f, 1.0f, 0.01f, "%"),
             continuous ("drive", "Drive", "FILTER", 0.0f, 1.0f, 0.0f, "%"),
             choice ("character", "Character", "FILTER", 0.0f, {"CLEAN", "CLASSIC", "SOFT", "HARD", "TUBE"}),
             continuous ("mix", "Mix", "FILTER", 0.0f, 1.0f, 1.0f, "%"),
         }});

    // Bit Depth is continuous, so sanitize() lets fractional depths such as 7.5 through unrounded.
    kinds.push_back ({"distortion",
                      "Distortion",
                      "Distortion",
                      "Tape / Tube / Diode / Clip / Crush / Rate / Fold",
                      1,
                      {"DISTORTION"},
                      {
                          choice ("algorithm", "Algorithm", "DISTORTION", 0.0f,
                                  {"TAPE", "TUBE", "DIODE", "HARD CLIP", "BIT CRUSH", "RATE REDUCE", "WAVEFOLD"}),
                          continuous ("driveDb", "Drive", "DISTORTION", 0.0f, 36.0f, 12.0f, "dB"),
                          continuous ("tone", "Tone", "DISTORTION", 0.0f, 1.0f, 0.5f, ""),
                          continuous ("mix", "Mix", "DISTORTION", 0.0f, 1.0f, 1.0f, "%"),
                          continuous ("bitDepth", "Bit Depth", "DISTORTION", 1.0f, 16.0f, 8.0f, "bit"),
                          continuous ("rateReduce", "Rate Reduce", "DISTORTION", 0.0f, 1.0f, 0.3f, "%"),
                          continuous ("downsample", "Downsample", "DISTORTION", 0.0f, 1.0f, 0.0f, "%"),
                      }});

    // Feedback ends at 0.9, so a sanitised value stays below 1.
    kinds.push_back ({"chorus",
                      "Chorus",
                      "Modulation",
                      "Stereo chorus with feedback and width",
                      1,
                      {"CHORUS"},
                      {
                          continuous ("rateHz", "Rate", "CHORUS", 0.05f, 5.0f, 0.5f, "Hz", true),
                          continuous ("depth", "Depth", "CHORUS", 0.0f, 1.0f, 0.35f, "%"),
                          continuous ("delayMs", "Delay", "CHORUS", 2.0f, 25.0f, 7.0f, "ms"),
                          continuous ("feedback", "Feedback", "CHORUS", 0.0f, 0.9f, 0.0f, "%"),
                          continuous ("width", "Width", "CHORUS", 0.0f, 1.0f, 0.5f, "%"),
                          continuous ("mix", "Mix", "CHORUS", 0.0f, 1.0f, 0.5f, "%"),
                      }});

    // The default algorithm is index 1, FAR SHORE, not the first label.
    kinds.push_back (
        {"reverb",
         "Reverb",
         "Reverb",
         "Heritage / Far Shore / Lattice / Keystone",
         1,
         {"REVERB"},
         {
             choice ("algorithm", "Algorithm", "REVERB", 1.0f, {"HERITAGE", "FAR SHORE", "LATTICE", "KEYSTONE"}),
             continuous ("size", "Size", "REVERB", 0.0f, 1.0f, 0.5f, "%"),
             continuous ("preDelayMs", "Pre-Delay", "REVERB", 0.0f, 250.0f, 10.0f, "ms"),
             continuous ("tone", "Tone", "REVERB", 0.0f, 1.0f, 0.5f, ""),
             continuous ("lowDecay", "Low Decay", "REVERB", 0.0f, 1.0f, 0.5f, "%"),
             continuous ("character", "Character", "REVERB", 0.0f, 1.0f, 0.0f, "%"),
             continuous ("width", "Width", "REVERB", 0.0f, 1.0f, 1.0f, "%"),
             continuous ("mix", "Mix", "REVERB", 0.0f, 1.0f, 0.25f, "%"),
         }});

    // The division labels come from the table that syncedDelayTimeMs() reads, so a stored index
    // means the same in both. The default, index 6, is "1/8D" with 0.75 beats: 375 ms at 120 BPM,
    // equal to the default of the unsynced Time.
    kinds.push_back ({"delay",
                      "Delay",
                      "Delay",
                      "Stereo / ping-pong delay, tempo synced",
                      1,
                      {"DELAY"},
                      {
                          toggle ("sync", "Tempo Sync", "DELAY", 1.0f),
                          choice ("division", "Division", "DELAY", 6.0f, delayDivisionLabels()),
                          continuous ("timeMs", "Time", "DELAY", 1.0f, 2000.0f, 375.0f, "ms", true),
                          continuous ("feedback", "Feedback", "DELAY", 0.0f, 0.95f, 0.35f, "%"),
                          toggle ("pingPong", "Ping-Pong", "DELAY", 0.0f),
                          continuous ("tone", "Tone", "DELAY", 0.0f, 1.0f, 0.5f, ""),
                          continuous ("mix", "Mix", "DELAY", 0.0f, 1.0f, 0.3f, "%"),
                      }});

    return kinds;
}
} // namespace

// Brings any number to a value this parameter can hold: a whole index for a choice, 0 or 1 for a
// toggle, and a value within the limits for a continuous one.
float EffectParamSpec::sanitize (double value) const
{
    // Infinities give the default as well, not the nearest limit. NaN has to be caught here
    // because it would fail both range comparisons below and be returned.
    if (!std::isfinite (value))
        return defaultValue;

    switch (kind)
    {
        case ParamKind::Choice:
        {
            // With no labels the limit is 0, so the result is index 0 and not -1.
            const auto last = choices.empty() ? 0.0 : (double) choices.size() - 1.0;
            // Halves round away from zero, so 2.5 becomes 3. The result is whole, which leaves
            // delayDivisionIndex() nothing to round.
            const auto rounded = std::round (value);
            // The limits are applied in double, before the conversion to float.
            return (float) (rounded < 0.0 ? 0.0 : (rounded > last ? last : rounded));
        }
        case ParamKind::Toggle:
            // Exactly 0.5 counts as on, and so does any larger value; negative values are off.
            return value >= 0.5 ? 1.0f : 0.0f;
        case ParamKind::Continuous:
            // Leaves the switch for the range check that follows it.
            break;
    }

    // Clamping in double first keeps values outside float range from becoming infinite.
    if (value <= (double) minValue)
        return minValue;
    if (value >= (double) maxValue)
        return maxValue;
    return (float) value;
}

// Searches in list order and gives -1 for an unknown key, so check the result before using it as
// an index.
int EffectKindSpec::indexOf (juce::StringRef key) const
{
    for (size_t i = 0; i < params.size(); ++i)
        if (key == juce::StringRef (params[i].key))
            return (int) i;
    return -1;
}

// Same order as params: for "rampart", indexOf ("ratio") is 2 and element 2 here is 4.
std::vector<float> EffectKindSpec::defaultValues() const
{
    std::vector<float> values;
    values.reserve (params.size());
    for (const auto& p : params)
        values.push_back (p.defaultValue);
    return values;
}

const std::vector<EffectKindSpec>& effectCatalogue()
{
    // Built on the first call, which allocates; the language makes that initialisation
    // thread-safe. Later calls return the same object, so references into it stay valid until
    // static objects are destroyed at exit.
    static const std::vector<EffectKindSpec> catalogue = buildCatalogue();
    return catalogue;
}

// The result points into the shared catalogue, so the caller does not own it and must not delete
// it. An unknown kind gives nullptr.
const EffectKindSpec* findEffectSpec (juce::StringRef kind)
{
    for (const auto& spec : effectCatalogue())
        if (kind == juce::StringRef (spec.kind))
            return &spec;
    return nullptr;
}
} // namespace tonekiln::lab
