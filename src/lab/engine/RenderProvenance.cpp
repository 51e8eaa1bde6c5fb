/*
 * Builds the record of a render as a JSON tree, writes it and reads it back. The tree is built
 * after the render, because the hash, frame count and peak come from the bounce result. It must
 * then be stored under the name provenanceFileFor() gives, since the reader looks nowhere else.
 * Property names are a contract: the asset provenance and the renders list look up sha256, frames,
 * sampleRate, revision, projectId and mixer by these exact texts.
 */
#include "RenderProvenance.h"

#include "base/JsonObjects.h"
#include "base/JsonReader.h"

#include "Lineage.h"
#include "base/AtomicFile.h"
#include "base/JsonWriter.h"

namespace tonekiln::lab
{
namespace
{
// Leaves out what is at its default: a gain of -3 dB without effect nodes gives an object with
// masterGainDb alone. The caller omits the whole object when there is neither a gain nor effect
// nodes.
juce::var mixJson (const Project& frozen, bool usesEffectNodes)
{
    auto mix = newJsonObject();
    if (frozen.masterGainDb != 0.0)
        setJsonProperty (mix, "masterGainDb", frozen.masterGainDb);

    if (usesEffectNodes)
    {
        auto effects = newJsonObject();
        for (const auto& track : frozen.tracks)
        {
            // Bypassed inserts still count as inserts, so a track whose whole chain is bypassed is
            // listed, with each name marked.
            if (track.inserts.empty() && !track.channelEq.on)
                continue;

            // Keyed by the track's id: names need not be unique.
            auto entry = newJsonObject();
            setJsonProperty (entry, "trackName", track.name);
            setJsonProperty (entry, "inserts", insertNamesJson (track.inserts));
            setJsonProperty (entry, "channelEq", track.channelEq.on);
            effects.getDynamicObject()->setProperty (track.trackId, entry);
        }

        if (!frozen.masterInserts.empty())
            setJsonProperty (effects, "MASTER", insertNamesJson (frozen.masterInserts));
        if (frozen.masterEq.on)
            setJsonProperty (effects, "masterChannelEq", true);

        // Written even when empty, so a render through effect nodes stays distinguishable from one
        // without them.
        setJsonProperty (mix, "effects", effects);
        setJsonProperty (mix, "effectsPath", "lab-fx-1");
    }

    return mix;
}
} // namespace

// Appends to the full name, extension included: "mix.wav" gives "mix.wav.provenance.json", which
// "mix.aif" in the same folder cannot share.
juce::File provenanceFileFor (const juce::File& render)
{
    return render.getSiblingFile (render.getFileName() + ".provenance.json");
}

juce::var insertNamesJson (const std::vector<EffectInstance>& inserts)
{
    juce::Array<juce::var> names;
    for (const auto& insert : inserts)
        names.add (insert.bypass ? insert.kind + " (bypassed)" : insert.kind);
    return names;
}

juce::var renderProvenanceJson (const Project& frozen, bool usesEffectNodes, const BounceResult& result,
                                juce::int64 startFrame)
{
    auto output = newJsonObject();
    setJsonProperty (output, "file", result.file.getFileName());
    setJsonProperty (output, "sha256", result.sha256);
    setJsonProperty (output, "format", "wav-float32");
    setJsonProperty (output, "sampleRate", frozen.projectSampleRate);
    setJsonProperty (output, "channels", 2);
    setJsonProperty (output, "frames", result.frames);
    setJsonProperty (output, "startFrame", startFrame);
    if (result.tailFrames > 0)
        setJsonProperty (output, "tailFrames", result.tailFrames);
    setJsonProperty (output, "peak", (double) result.peak);
    // A peak of exactly 1.0 is not an over. Float samples can exceed full scale, so a peak of 1.25
    // is recorded as it is and flagged.
    setJsonProperty (output, "oversAboveFullScale", result.peak > 1.0f);

    auto project = newJsonObject();
    setJsonProperty (project, "projectId", frozen.projectId);
    setJsonProperty (project, "title", frozen.title);
    setJsonProperty (project, "revision", frozen.revision);

    auto record = newJsonObject();
    setJsonProperty (record, "schema", renderProvenanceSchema);
    setJsonProperty (record, "createdAt", nowIso8601());
    setJsonProperty (record, "mixer", "lab-mix-1");
    setJsonProperty (record, "output", output);
    setJsonProperty (record, "project", project);
    setJsonProperty (record, "policy",
                     "Offline render of a frozen project revision. Monitor volume excluded. No normalisation, "
                     "limiting, dither or model call. Sources unchanged.");
    setJsonProperty (record, "lineage", lineageJson (frozen));
    if (frozen.masterGainDb != 0.0 || usesEffectNodes)
        setJsonProperty (record, "mix", mixJson (frozen, usesEffectNodes));
    return record;
}

bool writeRenderProvenance (const juce::File& recordFile, const juce::var& record)
{
    JsonFormat format;
    format.newLine = "\r\n";
    return writeAtomically (recordFile, toJson (record, format) + "\r\n", ".tmp").ok;
}

juce::var readRenderProvenance (const juce::File& render)
{
    juce::MemoryBlock bytes;
    if (!readFileCapped (provenanceFileFor (render), maximumProvenanceBytes, bytes))
        return {};

    auto parsed = tonekiln::parseJson (bytes.toString());
    // Valid JSON that is an array or a plain value becomes void too, so callers need only test
    // isObject().
    return parsed.getDynamicObject() != nullptr ? parsed : juce::var();
}
} // namespace tonekiln::lab
