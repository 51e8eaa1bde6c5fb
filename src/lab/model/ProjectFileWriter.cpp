/*
 * Builds the JSON document for a Project, the counterpart of the reader. projectToJsonText calls
 * projectToJson, which assembles the document from one helper per part and asks
 * Project::minimumReaderVersion which reader the content needs. Keys the reader did not know are
 * written back beside the known ones, and several values at their default are left out because the
 * reader restores them. Key names and the choice between null and a missing key must therefore
 * stay in step with the reader. The project itself is not changed.
 */
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/model/PitchTimeEntry.h"
#include "lab/model/ProjectFile.h"

#include "base/JsonWriter.h"

namespace tonekiln::lab
{
// Kept values are cloned so that the document shares nothing with the project it came from.
namespace
{
using Object = juce::DynamicObject;

// Empty text is written as null. The reader skips a null for these fields, so they come back
// empty.
juce::var textOrNull (const juce::String& text)
{
    return text.isEmpty() ? juce::var() : juce::var (text);
}

/** Copies the stored keys of an object except the named ones, in stored order. */
void copyKeysExcept (Object& target, const juce::var& stored, std::initializer_list<const char*> skipped)
{
    auto* source = stored.getDynamicObject();
    // Stored data that is not an object, such as extras that were never set, adds nothing.
    if (source == nullptr)
        return;

    for (const auto& property : source->getProperties())
    {
        bool skip = false;
        for (auto* name : skipped)
            skip = skip || property.name.toString() == name;
        if (!skip)
            target.setProperty (property.name, property.value.clone());
    }
}

juce::var assetToJson (const Asset& asset)
{
    // The object stays in a unique_ptr until it is released into a var, which then holds it by
    // reference count. The other helpers follow the same pattern.
    auto provenance = std::make_unique<Object>();
    // Extras go in first and without the three named keys, so a leftover of the same name cannot
    // compete with the asset's own field.
    copyKeysExcept (*provenance, asset.provenanceExtras, {"kind", "sourceName", "artifactId"});
    provenance->setProperty ("kind", asset.kind);
    provenance->setProperty ("sourceName", textOrNull (asset.sourceName));
    provenance->setProperty ("artifactId", textOrNull (asset.artifactId));

    auto object = std::make_unique<Object>();
    object->setProperty ("sha256", asset.sha256);
    object->setProperty ("path", asset.path);
    // A constant, since the reader accepts no other format.
    object->setProperty ("format", "wav");
    object->setProperty ("sampleRate", asset.sampleRate);
    object->setProperty ("channels", asset.channels);
    object->setProperty ("frames", asset.frames);
    object->setProperty ("provenance", provenance.release());
    return object.release();
}

juce::var clipToJson (const Clip& clip)
{
    auto object = std::make_unique<Object>();
    object->setProperty ("clipId", clip.clipId);
    object->setProperty ("assetSha256", clip.assetSha256);
    object->setProperty ("timelineStartFrame", clip.timelineStartFrame);
    object->setProperty ("timelineDurationFrames", clip.timelineDurationFrames);
    object->setProperty ("sourceInFrame", clip.sourceInFrame);
    object->setProperty ("sourceOutFrame", clip.sourceOutFrame);
    object->setProperty ("gainDb", clip.gainDb);
    object->setProperty ("fadeInFrames", clip.fadeInFrames);
    object->setProperty ("fadeOutFrames", clip.fadeOutFrames);
    object->setProperty ("fadeCurve", clip.fadeCurve);
    object->setProperty ("locked", clip.locked);
    // The reader refuses a clip without this array, so an empty one is written if the clip holds
    // anything else.
    object->setProperty ("processors",
                         clip.processors.isArray() ? clip.processors.clone() : juce::var (juce::Array<juce::var>()));
    return object.release();
}

juce::var trackToJson (const Track& track)
{
    juce::Array<juce::var> clips;
    for (const auto& clip : track.clips)
        clips.add (clipToJson (clip));

    auto object = std::make_unique<Object>();
    object->setProperty ("trackId", track.trackId);
    object->setProperty ("name", track.name);
    object->setProperty ("colorToken", track.colorToken);
    object->setProperty ("gainDb", track.gainDb);
    object->setProperty ("pan", track.pan);
    object->setProperty ("mute", track.mute);
    object->setProperty ("solo", track.solo);
    object->setProperty ("clips", clips);
    // An empty chain or a default EQ is left out; the reader turns the missing key back into the
    // same state.
    if (!track.inserts.empty())
        object->setProperty ("inserts", insertChainToJson (track.inserts));
    if (!track.channelEq.isDefault())
        object->setProperty ("channelEq", channelEqToJson (track.channelEq));
    return object.release();
}

juce::var uiStateToJson (const UiState& state)
{
    // Must list the same names that readUiState handles itself. An extra with one of these names
    // is left out, and the field written below supplies the value.
    static const juce::StringArray named{"mode",      "shelfTab",       "selectedClipIds", "scrollTopTrackId",
                                         "leftFrame", "pixelsPerSecond"};

    juce::Array<juce::var> selected;
    for (const auto& id : state.selectedClipIds)
        selected.add (id);

    auto object = std::make_unique<Object>();
    for (const auto& extra : state.extras)
        if (!named.contains (extra.name.toString()))
            object->setProperty (extra.name, extra.value.clone());
    object->setProperty ("mode", state.mode);
    object->setProperty ("shelfTab", state.shelfTab);
    object->setProperty ("selectedClipIds", selected);
    // Null here is harmless on reading, because readUiState takes only strings for this key.
    object->setProperty ("scrollTopTrackId", textOrNull (state.scrollTopTrackId));
    object->setProperty ("leftFrame", state.leftFrame);
    object->setProperty ("pixelsPerSecond", state.pixelsPerSecond);
    return object.release();
}

// Rebuilds the "labMixer" block from the project's master fields. The block still held in the
// stored extensions dates from loading, so it is skipped and not copied as it stands.
juce::var extensionsToJson (const Project& project)
{
    auto object = std::make_unique<Object>();
    copyKeysExcept (*object, project.extensions, {"labMixer"});

    // Nothing is written if gain, chain and EQ are all at their defaults. Leaving out a gain of 0
    // dB relies on a new Project starting at 0 dB, since the reader keeps the initial gain if the
    // key is missing.
    if (project.masterGainDb != 0.0 || !project.masterInserts.empty() || !project.masterEq.isDefault())
    {
        auto mixer = std::make_unique<Object>();
        // Unknown keys inside the stored block are carried over. The three known ones are
        // excluded, so a setting put back to its default does not return with its old value.
        copyKeysExcept (*mixer, project.extensions["labMixer"], {"masterGainDb", "masterInserts", "masterEq"});
        if (project.masterGainDb != 0.0)
            mixer->setProperty ("masterGainDb", project.masterGainDb);
        if (!project.masterInserts.empty())
            mixer->setProperty ("masterInserts", insertChainToJson (project.masterInserts));
        if (!project.masterEq.isDefault())
            mixer->setProperty ("masterEq", channelEqToJson (project.masterEq));
        object->setProperty ("labMixer", mixer.release());
    }
    return object.release();
}

// True if the chain holds a kind that calls for reader version 4. Bypass makes no difference,
// because a reader has to know the kind even when the effect is switched off.
bool chainUsesNewerKinds (const std::vector<EffectInstance>& chain)
{
    for (const auto& instance : chain)
        if (instance.kind == "chorus" || instance.kind == "delay" || instance.kind == "reverb")
            return true;
    return false;
}
} // namespace

// Writes extras and known parameters into one object, the reverse of the split made by
// effectInstanceFromJson.
juce::var effectInstanceToJson (const EffectInstance& instance)
{
    auto parameters = std::make_unique<Object>();
    auto* spec = findEffectSpec (instance.kind);

    // An extra whose name the spec knows is skipped, so the current parameter value is the one
    // written. Without a spec all extras are kept.
    for (const auto& extra : instance.extraParameters)
        if (spec == nullptr || spec->indexOf (extra.name.toString()) < 0)
            parameters->setProperty (extra.name, extra.value.clone());

    // Values have no names of their own: position i in the instance belongs to position i in the
    // spec. The loop stops at the shorter list, so a mismatch in length cannot read past the end.
    if (spec != nullptr)
        for (size_t i = 0; i < spec->params.size() && i < instance.parameters.size(); ++i)
            parameters->setProperty (spec->params[i].key, (double) instance.parameters[i]);

    auto object = std::make_unique<Object>();
    object->setProperty ("instanceId", instance.instanceId);
    object->setProperty ("kind", instance.kind);
    object->setProperty ("version", instance.version);
    object->setProperty ("bypass", instance.bypass);
    object->setProperty ("parameters", parameters.release());
    return object.release();
}

juce::var insertChainToJson (const std::vector<EffectInstance>& chain)
{
    juce::Array<juce::var> inserts;
    for (const auto& instance : chain)
        inserts.add (effectInstanceToJson (instance));
    return inserts;
}

// Writes every band in order. The reader assigns bands by position and insists on four, so the
// order carries meaning.
juce::var channelEqToJson (const ChannelEq& eq)
{
    juce::Array<juce::var> bands;
    for (const auto& band : eq.bands)
    {
        auto object = std::make_unique<Object>();
        object->setProperty ("frequencyHz", band.frequencyHz);
        object->setProperty ("gainDb", band.gainDb);
        object->setProperty ("q", band.q);
        bands.add (object.release());
    }

    auto object = std::make_unique<Object>();
    object->setProperty ("on", eq.on);
    object->setProperty ("bands", bands);
    return object.release();
}

// Gives the lowest reader version that can handle the content, testing the highest first so that
// the strictest need wins. A project with a reversed clip and a delay gives 4, with only the
// reversed clip 3, with only a track EQ 2, and with none of these 1. A feature that older readers
// cannot handle needs a higher number here and in the reader's limit.
int Project::minimumReaderVersion() const
{
    bool newerKinds = chainUsesNewerKinds (masterInserts);
    for (const auto& track : tracks)
        newerKinds = newerKinds || chainUsesNewerKinds (track.inserts);
    if (newerKinds)
        return 4;

    // Despite its name the flag also covers a master EQ that is not default, which calls for
    // version 3 just as a reversed clip does.
    bool reversed = !masterEq.isDefault();
    for (const auto& track : tracks)
        for (const auto& clip : track.clips)
            if (const auto settings = pitchTimeSettingsOf (clip); settings.has_value() && settings->reverse)
                reversed = true;
    if (reversed)
        return 3;

    // Master EQ is not tested again, since a changed one has already returned 3.
    bool processing = !masterInserts.empty();
    for (const auto& track : tracks)
        processing = processing || !track.inserts.empty() || !track.channelEq.isDefault();
    return processing ? 2 : 1;
}

juce::var projectToJson (const Project& project)
{
    juce::Array<juce::var> assets, tracks;
    for (const auto& asset : project.assets)
        assets.add (assetToJson (asset));
    for (const auto& track : project.tracks)
        tracks.add (trackToJson (track));

    auto object = std::make_unique<Object>();
    object->setProperty ("schema", projectSchemaId);
    // Stays at 1, the only schema the reader accepts; content that needs a newer reader is
    // announced by the next key instead.
    object->setProperty ("schemaVersion", 1);
    object->setProperty ("minimumReaderVersion", project.minimumReaderVersion());
    object->setProperty ("projectId", project.projectId);
    object->setProperty ("title", project.title);
    object->setProperty ("createdAt", project.createdAt);
    object->setProperty ("updatedAt", project.updatedAt);
    object->setProperty ("revision", project.revision);
    object->setProperty ("projectSampleRate", project.projectSampleRate);
    // Always written, as null if there is no tempo, because the reader refuses a document without
    // this key.
    object->setProperty ("tempoBpm", project.tempoBpm.has_value() ? juce::var (*project.tempoBpm) : juce::var());

    // Left out if unset instead of written as null: the reader refuses a time signature key that
    // does not hold an object.
    if (project.hasTimeSignature)
    {
        auto signature = std::make_unique<Object>();
        signature->setProperty ("numerator", project.numerator);
        signature->setProperty ("denominator", project.denominator);
        object->setProperty ("timeSignature", signature.release());
    }

    object->setProperty ("assets", assets);
    object->setProperty ("tracks", tracks);

    // Unlike the time signature, this may be null, because the reader ignores a render range that
    // is not an object.
    if (project.renderRange.has_value())
    {
        auto range = std::make_unique<Object>();
        range->setProperty ("startFrame", project.renderRange->startFrame);
        range->setProperty ("endFrame", project.renderRange->endFrame);
        object->setProperty ("renderRange", range.release());
    }
    else
        object->setProperty ("renderRange", juce::var());

    object->setProperty ("uiState", uiStateToJson (project.uiState));
    object->setProperty ("extensions", extensionsToJson (project));
    return object.release();
}

juce::String projectToJsonText (const Project& project, bool oneLine)
{
    JsonFormat format;
    format.oneLine = oneLine;
    // Set explicitly, so the text has the same line breaks on every platform.
    format.newLine = "\n";
    return toJson (projectToJson (project), format);
}
} // namespace tonekiln::lab
