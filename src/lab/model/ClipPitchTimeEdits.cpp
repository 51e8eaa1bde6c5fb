/*
 * Turns pitch/time settings into a clip's processor entry and keeps the clip's length and fades in
 * step with it. A reverse edit changes the clip's present settings and passes them on to
 * setClipPitchTime, which builds a new entry or, when nothing is left to record, hands over to
 * clearClipProcessors. Changes are made on a copy of the clip, and replaceClip decides whether the
 * copy may take the clip's place, so a refusal before that leaves the clip as it was.
 */
#include "lab/model/ClipPitchTimeEdits.h"

#include "lab/model/PitchTimeEntry.h"

namespace tonekiln::lab
{
namespace
{
bool clipMissing (juce::String& error)
{
    error = "Clip no longer exists.";
    return false;
}

// The fade-in is cut first and the fade-out gets what remains: at length 100, fades of 80 and 50
// become 80 and 20, and a fade-in of 150 becomes 100 with no fade-out.
void cutFadesTo (Clip& clip, juce::int64 length)
{
    clip.fadeInFrames = std::min (clip.fadeInFrames, length);
    clip.fadeOutFrames = std::min (clip.fadeOutFrames, length - clip.fadeInFrames);
}

// The key, hash and sizes describe one render, so they go together; an empty hash also switches
// off the length check in setClipPitchTime.
void dropRenderIdentity (PitchTimeSettings& settings)
{
    settings.cacheKey = {};
    settings.processedSha256 = {};
    settings.processedFrames = 0;
    settings.processedChannels = 0;
}
} // namespace

juce::var pitchTimeProcessors (const PitchTimeSettings& settings)
{
    auto parameters = std::make_unique<juce::DynamicObject>();
    parameters->setProperty ("pitchSemitones", settings.pitchSemitones);
    parameters->setProperty ("pitchCents", settings.pitchCents);
    parameters->setProperty ("timeRatio", settings.timeRatio);
    parameters->setProperty ("targetFrames", settings.targetFrames);
    parameters->setProperty ("quality", "default");
    parameters->setProperty ("provider", pitchTimeProvider);
    parameters->setProperty ("cacheKey", settings.cacheKey);
    parameters->setProperty ("processedSha256", settings.processedSha256);
    parameters->setProperty ("processedFrames", settings.processedFrames);
    parameters->setProperty ("processedChannels", settings.processedChannels);
    // These three keys are written just when they say something, so an absent key means no tempo,
    // not following, or not reversed.
    if (settings.sourceBpm > 0.0)
        parameters->setProperty ("sourceBpm", settings.sourceBpm);
    if (settings.followTempo)
        parameters->setProperty ("followTempo", true);
    if (settings.reverse)
        parameters->setProperty ("reverse", true);

    auto entry = std::make_unique<juce::DynamicObject>();
    entry->setProperty ("processorId", settings.processorId);
    entry->setProperty ("algorithmId", pitchTimeAlgorithmId);
    entry->setProperty ("version", pitchTimeEntryVersion);
    entry->setProperty ("bypass", settings.bypass);
    // The var takes over the released object and counts its references.
    entry->setProperty ("parameters", juce::var (parameters.release()));
    return juce::Array<juce::var>{juce::var (entry.release())};
}

bool Project::setClipPitchTime (const juce::String& clipId, PitchTimeSettings settings, juce::String& error)
{
    const auto* clip = findClip (clipId);
    if (clip == nullptr)
        return clipMissing (error);

    if (settings.processorId.isEmpty())
        settings.processorId = newUuidString();

    // Without a pitch shift, a target equal to the natural length asks for no stretch, so it is
    // stored as no target before the identity test.
    if (settings.targetFrames > 0 && settings.pitchSemitones == 0.0 && settings.pitchCents == 0.0 &&
        settings.targetFrames == naturalLengthOf (*clip))
    {
        settings.targetFrames = -1;
        settings.timeRatio = 1.0;
    }

    const bool identity = isIdentityPitchTime (settings);
    if (identity)
    {
        dropRenderIdentity (settings);
        // An identity entry is still worth keeping when it carries a source tempo or the follow
        // flag. The negated test also treats a NaN tempo as none.
        if (!(settings.sourceBpm > 0.0) && !settings.followTempo)
            return clearClipProcessors (clipId, error);
    }

    auto changed = *clip;
    changed.processors = pitchTimeProcessors (settings);

    juce::int64 length = naturalLengthOf (*clip);
    if (!settings.bypass && !identity)
    {
        length = processedLength (*clip, settings);
        // A render is accepted just when its frame count matches the length worked out from the
        // settings; without a hash there is no render to compare.
        if (settings.processedSha256.isNotEmpty() && length != settings.processedFrames)
        {
            error = "The processed audio does not have the expected length.";
            return false;
        }
    }

    // The floor holds for the natural length of a bypassed or identity entry too.
    if (length < minimumClipFrames)
    {
        error = "That setting makes the clip too short.";
        return false;
    }

    changed.timelineDurationFrames = length;
    cutFadesTo (changed, length);
    return replaceClip (changed, error);
}

bool Project::clearClipProcessors (const juce::String& clipId, juce::String& error)
{
    const auto* clip = findClip (clipId);
    if (clip == nullptr)
        return clipMissing (error);

    auto changed = *clip;
    changed.processors = juce::Array<juce::var>();
    changed.timelineDurationFrames = naturalLengthOf (*clip);
    cutFadesTo (changed, changed.timelineDurationFrames);
    return replaceClip (changed, error);
}

bool Project::setClipReverse (const juce::String& clipId, bool reverse, juce::String& error)
{
    const auto* clip = findClip (clipId);
    if (clip == nullptr)
        return clipMissing (error);

    auto settings = pitchTimeSettingsOf (*clip).value_or (PitchTimeSettings{});
    // A bypassed entry goes on even when its direction already matches, because the bypass has to
    // be lifted.
    if (settings.reverse == reverse && !settings.bypass)
        return true;

    settings.reverse = reverse;
    settings.bypass = false;
    dropRenderIdentity (settings);
    return setClipPitchTime (clipId, settings, error);
}
} // namespace tonekiln::lab
