/*
 * Turns a parsed JSON document into a Project, or refuses it with a message. projectFromJson hands
 * the document to readDocument, which settles schema and versions first, then reads the header,
 * assets, tracks, render range, UI state and master settings, and ends with the project's own
 * validate. A step that refuses sets the shared error string and returns false, which its callers
 * pass straight up. projectFromJson and the effect, chain and EQ readers fill a local value and
 * hand it over only on success, so a refusal leaves the caller's object as it was. Several readers
 * keep unknown keys so that the writer can put them back.
 */
#include "base/JsonValues.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectLimits.h"

#include "base/HexIds.h"
#include "base/JsonReader.h"

#include <cmath>

// Kept values are cloned so that the project shares nothing with the caller's document.
namespace tonekiln::lab
{
namespace
{
// Stores the message and returns false, so a check can set the error and leave in a single return
// statement.
bool fail (juce::String& error, const juce::String& message)
{
    error = message;
    return false;
}

// Tells a missing key from one that is present but null, since indexing a var gives a void value
// for both. A value that is not an object has no keys and gives false.
bool hasKey (const juce::var& object, const char* key)
{
    auto* dynamicObject = object.getDynamicObject();
    return dynamicObject != nullptr && dynamicObject->hasProperty (key);
}

bool isObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

/** An integer from 0 to the frame bound. */
bool readFrameValue (const juce::var& value, juce::int64& result)
{
    if (!isJsonInteger (value))
        return false;
    // The result is written before the range test, so after a false return it can hold a negative
    // or too large number. Callers must not use it then.
    result = (juce::int64) value;
    return result >= 0 && result <= maxProjectFrames;
}

// Fills the project field by field, so a failure leaves it half read; that does no harm because
// readDocument works on the local project of projectFromJson. The array test at the end is a
// precondition for the loops in readDocument.
bool readHeader (const juce::var& document, Project& project, juce::String& error)
{
    const auto& id = document["projectId"];
    if (!id.isString() || !isUuid (id.toString()))
        return fail (error, "Project ID is not a UUID.");
    project.projectId = id.toString();

    const auto& title = document["title"];
    if (!title.isString() || title.toString().length() < 1 || title.toString().length() > maxNameLength)
        return fail (error, "Project title must be 1 to 160 characters.");
    project.title = title.toString();

    const auto& createdAt = document["createdAt"];
    const auto& updatedAt = document["updatedAt"];
    if (!createdAt.isString() || !updatedAt.isString() || createdAt.toString().isEmpty() ||
        updatedAt.toString().isEmpty())
        return fail (error, "Project timestamps are missing.");
    project.createdAt = createdAt.toString();
    project.updatedAt = updatedAt.toString();

    // The revision is optional, and without the key the project keeps its initial one. A key that
    // is present must hold an integer of 0 or more, so null is refused.
    if (hasKey (document, "revision"))
    {
        const auto& revision = document["revision"];
        if (!isJsonInteger (revision) || (juce::int64) revision < 0)
            return fail (error, "Project revision is invalid.");
        project.revision = (juce::int64) revision;
    }

    const int rate = jsonToInt (document["projectSampleRate"]);
    if (rate != 44100 && rate != 48000 && rate != 96000)
        return fail (error, "Project sample rate must be 44100, 48000 or 96000.");
    project.projectSampleRate = rate;

    // The key has to be there even when no tempo is set: null means "no tempo", while a missing
    // key refuses the file.
    if (!hasKey (document, "tempoBpm"))
        return fail (error, "tempoBpm is required (null when not set).");
    if (const auto& tempo = document["tempoBpm"]; !tempo.isVoid())
    {
        double bpm = 0.0;
        // numberInRange accepts both ends of its range, so zero needs its own test. A tempo of 0
        // is refused, while 0.5 and 400 pass.
        if (!numberInRange (tempo, 0.0, 400.0, bpm) || bpm <= 0.0)
            return fail (error, "Tempo is invalid.");
        project.tempoBpm = bpm;
    }

    if (hasKey (document, "timeSignature"))
    {
        const auto& signature = document["timeSignature"];
        // Indexing something that is not an object gives void, so both numbers can be fetched
        // before isObject is tested. As an example, 6/8 passes, while 6/3 fails because the
        // denominator must be a power of two up to 32. A present null fails as well.
        const int numerator = jsonToInt (signature["numerator"]);
        const int denominator = jsonToInt (signature["denominator"]);
        if (!isObject (signature) || numerator < 1 || numerator > 32 ||
            !(denominator == 1 || denominator == 2 || denominator == 4 || denominator == 8 || denominator == 16 ||
              denominator == 32))
            return fail (error, "Time signature is invalid.");
        project.numerator = numerator;
        project.denominator = denominator;
        project.hasTimeSignature = true;
    }

    if (!document["assets"].isArray() || !document["tracks"].isArray())
        return fail (error, "Project assets and tracks are required.");
    return true;
}

// Reads one asset and compares it with those already accepted. The caller appends the asset only
// after this succeeds, so it never meets itself in the list.
bool readAsset (const juce::var& entry, const std::vector<Asset>& earlier, Asset& asset, juce::String& error)
{
    const auto& sha = entry["sha256"];
    const auto& path = entry["path"];
    const auto& format = entry["format"];
    // The path is not free text: it must be exactly the one built from the hash, so an entry
    // cannot name a file other than its own. Changing the folder or extension here means changing
    // whatever builds asset paths too.
    if (!sha.isString() || !isSha256Hex (sha.toString()) || !path.isString() ||
        path.toString() != "assets/" + sha.toString() + ".wav" || !format.isString() || format.toString() != "wav")
        return fail (error, "Asset entry is invalid.");
    asset.sha256 = sha.toString();
    asset.path = path.toString();

    asset.sampleRate = jsonToInt (entry["sampleRate"]);
    asset.channels = jsonToInt (entry["channels"]);
    // Only mono and stereo are accepted. A frame count of 0 passes, since readFrameValue includes
    // both ends.
    if (asset.sampleRate < 8000 || asset.sampleRate > 384000 || (asset.channels != 1 && asset.channels != 2) ||
        !readFrameValue (entry["frames"], asset.frames))
        return fail (error, "Asset audio description is invalid.");

    const auto& provenance = entry["provenance"];
    const auto& kind = provenance["kind"];
    if (!isObject (provenance) || !kind.isString() || !assetProvenanceKinds().contains (kind.toString()))
        return fail (error, "Asset provenance is invalid.");
    asset.kind = kind.toString();

    // Collects the provenance keys that have no field of their own. The unique_ptr owns the object
    // until it is handed to a var.
    auto extras = std::make_unique<juce::DynamicObject>();
    for (const auto& property : provenance.getDynamicObject()->getProperties())
    {
        const auto name = property.name.toString();
        if (name == "sourceName" || name == "artifactId")
        {
            // A value that is not a string leaves the field empty; this is how the null written
            // for an empty text comes back. It is not moved to the extras either, because the name
            // is known.
            if (property.value.isString())
                (name == "sourceName" ? asset.sourceName : asset.artifactId) = property.value.toString();
        }
        else if (name != "kind")
            extras->setProperty (property.name, property.value.clone());
    }
    // Attached only if something was collected, so provenanceExtras otherwise keeps its initial
    // value. The var takes over the released object through its reference count.
    if (!extras->getProperties().isEmpty())
        asset.provenanceExtras = extras.release();

    for (const auto& other : earlier)
        if (other.sha256 == asset.sha256)
            return fail (error, "Asset is listed twice.");
    return true;
}

// Reads one clip. IDs are taken as text without a test here, and the frame values are tested one
// by one.
bool readClip (const juce::var& entry, Clip& clip, juce::String& error)
{
    clip.clipId = jsonToText (entry["clipId"]);
    clip.assetSha256 = jsonToText (entry["assetSha256"]);

    // Each value must lie between 0 and the frame bound, but how they relate, such as the source
    // in point against the out point, is not compared here.
    if (!readFrameValue (entry["timelineStartFrame"], clip.timelineStartFrame) ||
        !readFrameValue (entry["timelineDurationFrames"], clip.timelineDurationFrames) ||
        !readFrameValue (entry["sourceInFrame"], clip.sourceInFrame) ||
        !readFrameValue (entry["sourceOutFrame"], clip.sourceOutFrame) ||
        !readFrameValue (entry["fadeInFrames"], clip.fadeInFrames) ||
        !readFrameValue (entry["fadeOutFrames"], clip.fadeOutFrames))
        return fail (error, "Clip frame values are invalid.");

    if (!numberInRange (entry["gainDb"], silenceGainDb, maxClipGainDb, clip.gainDb))
        return fail (error, "Clip gain is invalid.");

    // Fade curve and lock are optional; without the key the clip keeps its initial value.
    if (hasKey (entry, "fadeCurve"))
        clip.fadeCurve = jsonToText (entry["fadeCurve"]);
    if (hasKey (entry, "locked"))
        clip.locked = jsonToBool (entry["locked"]);

    if (!entry["processors"].isArray())
        return fail (error, "Clip processors are required.");
    // Kept as raw JSON: only its being an array is tested, and the entries are neither read nor
    // changed here.
    clip.processors = entry["processors"].clone();
    return true;
}

bool readTrack (const juce::var& entry, Track& track, juce::String& error)
{
    track.trackId = jsonToText (entry["trackId"]);
    track.name = jsonToText (entry["name"]);
    track.colorToken = jsonToText (entry["colorToken"]);

    // Mute and solo must be real booleans, so 0, 1 or a missing key refuses the track rather than
    // being converted. The casts below rely on this.
    if (!numberInRange (entry["gainDb"], silenceGainDb, maxTrackGainDb, track.gainDb) ||
        !numberInRange (entry["pan"], minPan, maxPan, track.pan) || !entry["mute"].isBool() || !entry["solo"].isBool())
        return fail (error, "Track mix values are invalid.");
    track.mute = (bool) entry["mute"];
    track.solo = (bool) entry["solo"];

    auto* clips = entry["clips"].getArray();
    if (clips == nullptr)
        return fail (error, "Track clips are required.");

    // Clips keep their order in the file, and the first bad one refuses the whole track, leaving
    // readClip's message in place.
    for (const auto& clipEntry : *clips)
    {
        Clip clip;
        if (!readClip (clipEntry, clip, error))
            return false;
        track.clips.push_back (std::move (clip));
    }

    // Tracks without these keys pass void values, which give an empty chain and a default EQ. The
    // EQ is read only if the chain succeeded, so the chain's message is not overwritten.
    return insertChainFromJson (entry["inserts"], track.inserts, error) &&
           channelEqFromJson (entry["channelEq"], track.channelEq, error);
}

// Cannot fail: view state is not worth refusing a project for, so a value of the wrong type or
// range is skipped and the state keeps what it had. Keys with unknown names go to the extras.
void readUiState (const juce::var& value, UiState& state)
{
    auto* object = value.getDynamicObject();
    if (object == nullptr)
        return;

    for (const auto& property : object->getProperties())
    {
        const auto name = property.name.toString();
        const auto& v = property.value;

        // The branch is chosen by name alone, so a known key with a value of the wrong type is
        // dropped instead of ending up in the extras.
        if (name == "mode" || name == "shelfTab" || name == "scrollTopTrackId")
        {
            if (v.isString())
                (name == "mode"       ? state.mode
                 : name == "shelfTab" ? state.shelfTab
                                      : state.scrollTopTrackId) = v.toString();
        }
        else if (name == "selectedClipIds")
        {
            if (auto* ids = v.getArray())
            {
                // The list in the file replaces the present one. It is cleared only once the value
                // has proved to be an array.
                state.selectedClipIds.clear();
                for (const auto& id : *ids)
                    state.selectedClipIds.add (jsonToText (id));
            }
        }
        else if (name == "leftFrame")
        {
            // Read into a local first, because readFrameValue can write an out-of-range number
            // before it returns false.
            juce::int64 frame = 0;
            if (readFrameValue (v, frame))
                state.leftFrame = frame;
        }
        else if (name == "pixelsPerSecond")
        {
            double zoom = 0.0;
            if (numberInRange (v, 0.001, 100000.0, zoom))
                state.pixelsPerSecond = zoom;
        }
        else
            state.extras.set (property.name, v.clone());
    }
}

// Master settings are stored under the "labMixer" extension instead of at the top level. Without
// that object the project keeps its initial gain, chain and EQ; with it, a missing gain keeps the
// initial one, and a missing chain or EQ becomes empty or default.
bool readMasterSettings (const juce::var& extensions, Project& project, juce::String& error)
{
    const auto& mixer = extensions["labMixer"];
    if (!isObject (mixer))
        return true;

    if (hasKey (mixer, "masterGainDb") &&
        !numberInRange (mixer["masterGainDb"], silenceGainDb, maxMasterGainDb, project.masterGainDb))
        return fail (error, "Master gain is invalid.");

    return insertChainFromJson (mixer["masterInserts"], project.masterInserts, error) &&
           channelEqFromJson (mixer["masterEq"], project.masterEq, error);
}

// Runs the checks from the most general to the most specific, so the message names the broadest
// reason for a refusal.
bool readDocument (const juce::var& document, Project& project, juce::String& error)
{
    if (!isObject (document))
        return fail (error, "Project file is not a JSON object.");

    // Tested before the versions, so that some other JSON file is reported as not being a project
    // instead of as a version problem.
    if (!document["schema"].isString() || document["schema"].toString() != projectSchemaId)
        return fail (error, "Not a Tone Kiln LAB project.");

    const int schemaVersion = jsonToInt (document["schemaVersion"]);
    // A file that does not name its minimum reader is taken to need a reader as new as its schema.
    const int minimumReader =
        hasKey (document, "minimumReaderVersion") ? jsonToInt (document["minimumReaderVersion"]) : schemaVersion;
    // The 4 is the highest value Project::minimumReaderVersion returns, so the two have to be
    // raised together. A file with schema 1 and minimum reader 5 stops here; with minimum reader 3
    // it goes on.
    if (minimumReader > 4 || schemaVersion < 1)
        return fail (error, "This project needs a newer Tone Kiln (schema " + juce::String (schemaVersion) +
                                "). It was not opened or changed.");
    // Passing the reader test is not enough: a file with schema 2 and minimum reader 1 gets past
    // it and is refused here.
    if (schemaVersion != 1)
        return fail (error, "Unsupported LAB project schema version " + juce::String (schemaVersion) + ".");

    if (!readHeader (document, project, error))
        return false;

    // readHeader has made sure that both lists are arrays, so neither getArray call below gives
    // null. The growing project.assets doubles as the list that duplicates are looked for in.
    for (const auto& entry : *document["assets"].getArray())
    {
        Asset asset;
        if (!readAsset (entry, project.assets, asset, error))
            return false;
        project.assets.push_back (std::move (asset));
    }

    for (const auto& entry : *document["tracks"].getArray())
    {
        Track track;
        if (!readTrack (entry, track, error))
            return false;
        project.tracks.push_back (std::move (track));
    }

    // Null or a missing key leaves the range unset. An object must hold a range of at least one
    // frame: start 480 with end 480 is refused, end 481 passes.
    if (const auto& range = document["renderRange"]; isObject (range))
    {
        RenderRange rangeValue;
        if (!readFrameValue (range["startFrame"], rangeValue.startFrame) ||
            !readFrameValue (range["endFrame"], rangeValue.endFrame) || rangeValue.startFrame >= rangeValue.endFrame)
            return fail (error, "Render range is invalid.");
        project.renderRange = rangeValue;
    }

    readUiState (document["uiState"], project.uiState);

    const auto& extensions = document["extensions"];
    // The project always ends up with an object here, empty if the file had none, so code that
    // reads extensions need not handle another type.
    project.extensions = isObject (extensions) ? extensions.clone() : juce::var (new juce::DynamicObject());
    if (!readMasterSettings (project.extensions, project, error))
        return false;

    // Comes last because it needs the complete project. Its verdict and message become those of
    // the whole read.
    return project.validate (error);
}
} // namespace

// Accepts a finite JSON number with both ends of the range included. On failure the result is left
// untouched, so a caller can pass a field that already holds its default.
bool numberInRange (const juce::var& value, double minimum, double maximum, double& result)
{
    if (!isJsonNumber (value))
        return false;
    const auto number = (double) value;
    if (!std::isfinite (number) || number < minimum || number > maximum)
        return false;
    result = number;
    return true;
}

// Reads one effect against its entry in the catalogue. The kind is looked up first because both
// the version and the parameters are judged by that spec.
bool effectInstanceFromJson (const juce::var& value, EffectInstance& instance, juce::String& error)
{
    EffectInstance read;
    read.instanceId = jsonToText (value["instanceId"]);
    read.kind = jsonToText (value["kind"]);

    auto* spec = findEffectSpec (read.kind);
    if (spec == nullptr)
        return fail (error, "This project uses an effect this build does not have (" + read.kind +
                                "); it was not opened to avoid dropping it.");

    const auto& version = value["version"];
    const auto& parameters = value["parameters"];
    if (!isJsonInteger (version) || (juce::int64) version <= 0 || !value["bypass"].isBool() || !isObject (parameters))
        return fail (error, "An effect entry is invalid.");

    // Compared as 64-bit before narrowing: 4294967297 cast to int would turn into 1 and pass. An
    // older version is accepted, and its number is kept as read.
    if ((juce::int64) version > spec->version)
        return fail (error, "This project uses a newer " + juce::String (spec->label) + " (version " +
                                juce::String ((juce::int64) version) + "); it was not opened.");
    read.version = (int) version;
    read.bypass = (bool) value["bypass"];

    // Starting from the defaults means that a parameter missing from the file gets its default
    // value.
    read.parameters = spec->defaultValues();
    for (const auto& property : parameters.getDynamicObject()->getProperties())
    {
        const int index = spec->indexOf (property.name.toString());
        // A name the spec does not know is kept as an extra, whatever its type, rather than
        // refusing the effect.
        if (index < 0)
        {
            read.extraParameters.set (property.name, property.value.clone());
            continue;
        }

        double number = 0.0;
        // This wide bound only keeps out non-numbers and absurd values. What is stored is the
        // result of the parameter's own sanitize, so it can differ from the number in the file.
        if (!numberInRange (property.value, -1.0e9, 1.0e9, number))
            return fail (error, "An effect parameter is not a number.");
        read.parameters[(size_t) index] = spec->params[(size_t) index].sanitize (number);
    }

    instance = std::move (read);
    return true;
}

// Replaces the whole chain. A void value gives an empty chain, anything else that is not an array
// is an error, and one bad entry refuses all of them.
bool insertChainFromJson (const juce::var& value, std::vector<EffectInstance>& chain, juce::String& error)
{
    std::vector<EffectInstance> read;
    if (!value.isVoid())
    {
        auto* entries = value.getArray();
        if (entries == nullptr)
            return fail (error, "An insert chain is invalid.");

        for (const auto& entry : *entries)
        {
            EffectInstance instance;
            if (!effectInstanceFromJson (entry, instance, error))
                return false;
            read.push_back (std::move (instance));
        }
    }
    chain = std::move (read);
    return true;
}

// Replaces the whole EQ, with a default one if the value is void. Otherwise there must be a
// boolean switch and exactly four bands; three or five are refused rather than filled up or cut.
bool channelEqFromJson (const juce::var& value, ChannelEq& eq, juce::String& error)
{
    ChannelEq read;
    if (!value.isVoid())
    {
        auto* bands = value["bands"].getArray();
        if (!value["on"].isBool() || bands == nullptr || bands->size() != 4)
            return fail (error, "The channel EQ is invalid.");

        read.on = (bool) value["on"];
        for (int i = 0; i < 4; ++i)
        {
            const auto& band = bands->getReference (i);
            auto& target = read.bands[(size_t) i];
            // Numbers go straight into the local copy, so a failure in the last band does not
            // leave the caller with the first three changed.
            if (!numberInRange (band["frequencyHz"], 20.0, 20000.0, target.frequencyHz) ||
                !numberInRange (band["gainDb"], -24.0, 24.0, target.gainDb) ||
                !numberInRange (band["q"], 0.1, 18.0, target.q))
                return fail (error, "A channel EQ band is out of range.");
        }
    }
    eq = read;
    return true;
}

bool projectFromJson (const juce::var& document, Project& project, juce::String& error)
{
    Project read;
    if (!readDocument (document, read, error))
        return false;
    project = std::move (read);
    return true;
}

// Checks only that the text is JSON. Whether it is a project is decided later, when the document
// goes through projectFromJson.
juce::Result parseProjectJson (const juce::String& text, juce::var& document)
{
    return parseJson (text, document);
}
} // namespace tonekiln::lab
