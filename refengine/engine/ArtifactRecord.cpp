/*
 * Builds the JSON records that describe finished audio artifacts, one shape for generated sounds
 * and one for bounces. Both start from the same base object, stamped with the current UTC time,
 * and then add their own postprocess, feedback, qc and generation entries. A generated sound's
 * name is derived from its class, prompt and id, while a bounce takes the name it is given.
 * Nothing here touches the disk or keeps state between calls.
 */
#include "refengine/engine/ArtifactRecord.h"

#include "refengine/engine/ApiReply.h"
#include "refengine/synth/PromptWords.h"

#include <ctime>

namespace tonekiln::refengine
{
namespace
{
// The artifact id is written a second time as the final file's sha256, so callers must pass that
// file's hash as the id.
juce::var baseRecord (const juce::String& artifactId, const juce::String& jobId, const juce::String& sampleClass,
                      const juce::String& name, double durationSec, int sampleRate, int channels, double bpm)
{
    return object (
        {{"artifactId", artifactId},
         {"jobId", jobId},
         {"createdAt", utcTimestamp()},
         {"sampleClass", sampleClass},
         {"naming", object ({{"suggestedName", name}})},
         {"audio", object ({{"durationSec", durationSec}, {"sampleRate", sampleRate}, {"channels", channels}})},
         {"files", object ({{"final", object ({{"sha256", artifactId}})}})},
         {"measured", object ({{"tempo", object ({{"bpm", bpm}})}})}});
}
} // namespace

juce::String utcTimestamp()
{
    return utcTimestamp (juce::Time::getCurrentTime().toMilliseconds());
}

// Takes milliseconds since the Unix epoch, zero or later. The whole seconds give the date and time
// and the remainder the fraction: 1700000000123 becomes 2023-11-14T22:13:20.123Z.
juce::String utcTimestamp (juce::int64 now)
{
    const std::time_t seconds = (std::time_t) (now / 1000);
    std::tm parts{};
    ::gmtime_r (&seconds, &parts);
    char text[64];
    std::snprintf (text, sizeof (text), "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                   parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, (int) (now % 1000));
    return text;
}

// For class "kick", timbre words warm, dark and soft, and an id starting a1b2c3d4, the result is
// "kick_warm_dark_a1b2c3.wav".
juce::String suggestedName (const juce::String& sampleClass, const juce::String& prompt, const juce::String& artifactId)
{
    auto words = timbreWords (prompt);
    words.removeRange (2, words.size());
    juce::String name = sampleClass;
    for (const auto& word : words)
        name << "_" << word;
    // Walks whole code points and adds just the first one beyond U+FFFF, where most emoji lie;
    // other prompt characters are passed over.
    for (auto p = prompt.getCharPointer(); !p.isEmpty();)
        if (const auto c = p.getAndAdvance(); c > 0xffff && c <= 0x10ffff)
        {
            name << "_" << juce::String::charToString (c);
            break;
        }
    return name + "_" + artifactId.substring (0, 6) + ".wav";
}

juce::var makeGeneratedRecord (const juce::String& artifactId, const GeneratedSound& sound)
{
    auto record = baseRecord (artifactId, sound.jobId, sound.sampleClass,
                              suggestedName (sound.sampleClass, sound.prompt, artifactId), sound.durationSec,
                              sound.sampleRate, sound.channels, sound.bpm);
    // Points at the object that record itself holds, so properties set here appear in the returned
    // value. The local hides the object() helper, hence the refengine:: qualifier below.
    auto* object = record.getDynamicObject();
    object->setProperty ("postprocess", refengine::object ({{"applied", sound.applied}}));
    object->setProperty ("feedback", juce::var());
    object->setProperty ("qc", refengine::object ({{"flags", juce::Array<juce::var>()}}));

    auto generation = refengine::object ({{"backend", "sa3"},
                                          {"modelId", sound.modelId},
                                          {"operation", sound.operation},
                                          {"seed", sound.seed},
                                          {"variant", sound.variant},
                                          {"requestId", sound.requestId},
                                          {"prompt", sound.prompt}});
    // The optional keys are left out altogether when there is no profile or source, rather than
    // written empty.
    if (sound.profileId.isNotEmpty())
    {
        generation.getDynamicObject()->setProperty ("adapterId", sound.profileId);
        generation.getDynamicObject()->setProperty ("strength", sound.profileStrength);
    }
    if (sound.sourceArtifactId.isNotEmpty())
        generation.getDynamicObject()->setProperty ("sourceArtifactId", sound.sourceArtifactId);
    object->setProperty ("generation", generation);
    return record;
}

juce::var makeBounceRecord (const juce::String& artifactId, const juce::String& name, const juce::String& requestId,
                            double durationSec, int sampleRate, int channels)
{
    // A bounce has no job and no measured tempo, so these go in as an empty string and 0.
    auto record = baseRecord (artifactId, "", "other", name.isNotEmpty() ? name : juce::String ("lab_bounce"),
                              durationSec, sampleRate, channels, 0.0);
    auto* object = record.getDynamicObject();
    object->setProperty ("postprocess", refengine::object ({{"applied", juce::Array<juce::var>()}}));
    object->setProperty ("feedback", refengine::object ({{"decision", "keep"}}));
    object->setProperty ("qc", refengine::object ({{"flags", juce::Array<juce::var>()}}));
    object->setProperty ("generation", refengine::object ({{"backend", "lab_bounce"}, {"requestId", requestId}}));
    return record;
}
} // namespace tonekiln::refengine
