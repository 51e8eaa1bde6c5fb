#include "RenderProvenance.h"

#include "base/JsonReader.h"

#include "Lineage.h"
#include "base/AtomicFile.h"
#include "base/JsonWriter.h"

namespace tonekiln::lab
{
namespace
{
juce::var object()
{
    return juce::var (new juce::DynamicObject());
}

void set (juce::var& target, const char* key, const juce::var& value)
{
    target.getDynamicObject()->setProperty (key, value);
}

juce::var mixJson (const Project& frozen, bool usesEffectNodes)
{
    auto mix = object();
    if (frozen.masterGainDb != 0.0)
        set (mix, "masterGainDb", frozen.masterGainDb);

    if (usesEffectNodes)
    {
        auto effects = object();
        for (const auto& track : frozen.tracks)
        {
            if (track.inserts.empty() && !track.channelEq.on)
                continue;

            // Keyed by the track's id: names need not be unique.
            auto entry = object();
            set (entry, "trackName", track.name);
            set (entry, "inserts", insertNamesJson (track.inserts));
            set (entry, "channelEq", track.channelEq.on);
            effects.getDynamicObject()->setProperty (track.trackId, entry);
        }

        if (!frozen.masterInserts.empty())
            set (effects, "MASTER", insertNamesJson (frozen.masterInserts));
        if (frozen.masterEq.on)
            set (effects, "masterChannelEq", true);

        set (mix, "effects", effects);
        set (mix, "effectsPath", "lab-fx-1");
    }

    return mix;
}
} // namespace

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
    auto output = object();
    set (output, "file", result.file.getFileName());
    set (output, "sha256", result.sha256);
    set (output, "format", "wav-float32");
    set (output, "sampleRate", frozen.projectSampleRate);
    set (output, "channels", 2);
    set (output, "frames", result.frames);
    set (output, "startFrame", startFrame);
    if (result.tailFrames > 0)
        set (output, "tailFrames", result.tailFrames);
    set (output, "peak", (double) result.peak);
    set (output, "oversAboveFullScale", result.peak > 1.0f);

    auto project = object();
    set (project, "projectId", frozen.projectId);
    set (project, "title", frozen.title);
    set (project, "revision", frozen.revision);

    auto record = object();
    set (record, "schema", renderProvenanceSchema);
    set (record, "createdAt", nowIso8601());
    set (record, "mixer", "lab-mix-1");
    set (record, "output", output);
    set (record, "project", project);
    set (record, "policy",
         "Offline render of a frozen project revision. Monitor volume excluded. No normalisation, "
         "limiting, dither or model call. Sources unchanged.");
    set (record, "lineage", lineageJson (frozen));
    if (frozen.masterGainDb != 0.0 || usesEffectNodes)
        set (record, "mix", mixJson (frozen, usesEffectNodes));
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
    return parsed.getDynamicObject() != nullptr ? parsed : juce::var();
}
} // namespace tonekiln::lab
