/*
 * Copies the fields of an engine record into a LibrarySound, reading a missing or wrongly typed
 * value as empty or zero so that one test can decide whether the record is usable. Identity and
 * length are checked before the name, tempos, keep decision and flags are filled, so a refused
 * record leaves the sound partly overwritten.
 */
#include "engine/ArtifactMetadata.h"

#include "base/HexIds.h"
#include "base/JsonValues.h"

#include <cmath>

namespace tonekiln
{
namespace
{
juce::var at (const juce::var& v, std::initializer_list<const char*> keys)
{
    // A step that is missing or not an object gives a void value, and the steps after it stay
    // void.
    juce::var current = v;
    for (auto* key : keys)
        current = current.getProperty (key, {});
    return current;
}

double number (const juce::var& v)
{
    return isJsonNumber (v) ? jsonToDouble (v) : 0.0;
}

int integer (const juce::var& v)
{
    return isJsonNumber (v) ? jsonToInt (v) : 0;
}

juce::String text (const juce::var& v)
{
    return v.isString() ? v.toString() : juce::String();
}

double requestedTempo (const juce::var& applied)
{
    // The last matching entry wins: prompt_tempo at 120 followed by fixed_loop_length at 122 gives
    // 122. Without a match the result is 0.
    double bpm = 0.0;
    if (auto* entries = applied.getArray())
        for (const auto& entry : *entries)
        {
            const auto op = text (entry.getProperty ("op", {}));
            if (op == "prompt_tempo" || op == "fixed_loop_length")
                bpm = number (at (entry, {"params", "bpm"}));
        }
    return bpm;
}
} // namespace

bool parseArtifactMetadata (const juce::var& record, LibrarySound& sound)
{
    sound.artifactId = text (record.getProperty ("artifactId", {}));
    sound.durationSec = number (at (record, {"audio", "durationSec"}));
    sound.sampleClass = text (record.getProperty ("sampleClass", {}));
    sound.createdAt = text (record.getProperty ("createdAt", {}));
    sound.jobId = text (record.getProperty ("jobId", {}));
    sound.sampleRate = integer (at (record, {"audio", "sampleRate"}));
    sound.channels = integer (at (record, {"audio", "channels"}));

    const auto finalHash = at (record, {"files", "final", "sha256"});
    // The final hash must equal the id because the audio is later verified against the id. NaN
    // needs the isfinite test, since it would pass the comparison with zero.
    if (!isSha256Hex (sound.artifactId) || !finalHash.isString() || finalHash.toString() != sound.artifactId ||
        !std::isfinite (sound.durationSec) || sound.durationSec <= 0.0)
        return false;

    sound.name = text (at (record, {"naming", "suggestedName"}));
    if (sound.name.isEmpty())
        sound.name = sound.artifactId.substring (0, 12);

    sound.measuredBpm = number (at (record, {"measured", "tempo", "bpm"}));
    sound.requestedBpm = requestedTempo (at (record, {"postprocess", "applied"}));
    sound.kept = text (at (record, {"feedback", "decision"})) == "keep";

    // The sound may come in with flags from an earlier record, so they are dropped even when this
    // one lists none.
    sound.qcFlags.clear();
    const auto flagList = at (record, {"qc", "flags"});
    if (auto* flags = flagList.getArray())
        for (const auto& flag : *flags)
            if (flag.isString())
                sound.qcFlags.add (flag.toString());

    return true;
}
} // namespace tonekiln
