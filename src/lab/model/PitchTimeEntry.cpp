/*
 * Reads pitch/time settings out of a clip's stored JSON array and answers questions about them.
 * The clip queries all start from one strict parse, which gives nothing unless the array has the
 * expected form. No result is cached, so each query parses again, and changing the returned
 * settings leaves the clip's JSON untouched.
 */
#include "lab/model/PitchTimeEntry.h"

#include "base/JsonValues.h"

namespace tonekiln::lab
{
std::optional<PitchTimeSettings> pitchTimeSettingsOf (const juce::var& processors)
{
    auto* entries = processors.getArray();
    // Exactly one entry counts: with two, neither is read, even if one of them matches.
    if (entries == nullptr || entries->size() != 1)
        return std::nullopt;

    const auto& entry = entries->getReference (0);
    const auto& parameters = entry["parameters"];
    // Indexing a value that is no object gives void, so a malformed entry ends here too.
    if (!entry["algorithmId"].isString() || entry["algorithmId"].toString() != pitchTimeAlgorithmId ||
        parameters.getDynamicObject() == nullptr)
        return std::nullopt;

    auto* values = parameters.getDynamicObject();
    // The fallback stands in only for an absent key; a present one is converted whatever its type.
    // Empty parameters thus read as ratio 1.0 and target -1, which is identity.
    auto number = [values] (const char* key, double fallback)
    { return values->hasProperty (key) ? jsonToDouble (values->getProperty (key)) : fallback; };
    auto integer = [values] (const char* key, juce::int64 fallback)
    { return values->hasProperty (key) ? jsonToInt64 (values->getProperty (key)) : fallback; };
    auto truth = [values] (const char* key) { return jsonToBool (values->getProperty (key)); };

    PitchTimeSettings settings;
    settings.processorId = jsonToText (entry["processorId"]);
    settings.bypass = jsonToBool (entry["bypass"]);
    settings.pitchSemitones = number ("pitchSemitones", 0.0);
    settings.pitchCents = number ("pitchCents", 0.0);
    settings.timeRatio = number ("timeRatio", 1.0);
    settings.targetFrames = integer ("targetFrames", -1);
    settings.cacheKey = jsonToText (values->getProperty ("cacheKey"));
    settings.processedSha256 = jsonToText (values->getProperty ("processedSha256"));
    settings.processedFrames = integer ("processedFrames", 0);
    settings.processedChannels = jsonToInt (values->getProperty ("processedChannels"));
    settings.sourceBpm = number ("sourceBpm", 0.0);
    settings.followTempo = truth ("followTempo");
    settings.reverse = truth ("reverse");
    return settings;
}

std::optional<PitchTimeSettings> pitchTimeSettingsOf (const Clip& clip)
{
    return pitchTimeSettingsOf (clip.processors);
}

// The fields are compared exactly and separately: 1 semitone with -100 cents is not identity
// although the two cancel. Only a negative target length means none, so 0 is not identity either.
bool isIdentityPitchTime (const PitchTimeSettings& settings)
{
    return settings.pitchSemitones == 0.0 && settings.pitchCents == 0.0 && settings.timeRatio == 1.0 &&
           settings.targetFrames < 0 && !settings.reverse;
}

bool clipHasActivePitchTime (const Clip& clip)
{
    const auto settings = pitchTimeSettingsOf (clip);
    return settings.has_value() && !settings->bypass && !isIdentityPitchTime (*settings);
}

// Needs no identity test, since reverse alone already makes the settings non-identity.
bool clipIsReversed (const Clip& clip)
{
    const auto settings = pitchTimeSettingsOf (clip);
    return settings.has_value() && !settings->bypass && settings->reverse;
}

juce::String clipAudioSha256 (const Clip& clip)
{
    // The dereference below relies on this test, which is true only when settings exist.
    if (clipHasActivePitchTime (clip))
        return pitchTimeSettingsOf (clip)->processedSha256;
    return clip.assetSha256;
}

PitchTimeSettings editablePitchTimeSettings (const Clip& clip)
{
    auto settings = pitchTimeSettingsOf (clip).value_or (PitchTimeSettings{});
    settings.bypass = false;
    settings.cacheKey = {};
    settings.processedSha256 = {};
    settings.processedFrames = 0;
    settings.processedChannels = 0;
    return settings;
}
} // namespace tonekiln::lab
