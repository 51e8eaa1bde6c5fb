/*
 * Converts the session record to JSON and back, and reads and writes the file that holds it.
 * Reading goes through small typed getters that replace a missing or wrongly typed value by a
 * fallback, then through the range limits; only a few core fields can make the whole file count as
 * damaged. Writing refuses a record whose length or count the reader would reject, then replaces
 * the file atomically. The ToJson and FromJson functions are pairs that must use the same keys, or
 * a setting is lost at the next start.
 */
#include "session/SessionFile.h"

#include "base/AtomicFile.h"
#include "base/HexIds.h"
#include "base/JsonReader.h"
#include "base/JsonValues.h"
#include "base/JsonWriter.h"
#include "session/OptionRanges.h"

#include <cstdio>

namespace tonekiln
{
namespace
{
// The counted pointer keeps the object alive until a var takes its own share of it.
juce::DynamicObject::Ptr newObject()
{
    return new juce::DynamicObject();
}

// A value of another type counts as missing: the number 5 gives empty text, not "5".
juce::String textOf (const juce::var& object, const char* key)
{
    const auto v = object.getProperty (key, {});
    return v.isString() ? v.toString() : juce::String();
}

// The fallback is taken both for a missing key and for a value that is not a JSON number, such as
// "4.0" in quotes. No range is applied here.
double numberOf (const juce::var& object, const char* key, double fallback)
{
    const auto v = object.getProperty (key, {});
    return isJsonNumber (v) ? jsonToDouble (v) : fallback;
}

juce::int64 integerOf (const juce::var& object, const char* key, juce::int64 fallback)
{
    const auto v = object.getProperty (key, {});
    return isJsonNumber (v) ? jsonToInt64 (v) : fallback;
}

int smallIntegerOf (const juce::var& object, const char* key, int fallback)
{
    const auto v = object.getProperty (key, {});
    return isJsonNumber (v) ? jsonToInt (v) : fallback;
}

// Accepts true or a number other than zero, so 1 counts as set; the text "true" and a missing key
// both give false.
bool flagOf (const juce::var& object, const char* key)
{
    const auto v = object.getProperty (key, {});
    return v.isBool() ? (bool) v : (isJsonNumber (v) && jsonToDouble (v) != 0.0);
}

// A word outside the list becomes empty text. The caller decides what empty means: the operation
// falls back to "text", while a model id stays empty.
juce::String oneOf (const juce::String& text, std::initializer_list<const char*> allowed)
{
    for (auto* a : allowed)
        if (text == a)
            return text;
    return {};
}

// Both ends are allowed. The worker's validKilnLength has the same limits and must keep them, or
// it would accept a length that writeSessionFile then refuses to save.
bool validLength (double seconds)
{
    return std::isfinite (seconds) && seconds >= 0.1 && seconds <= 120.0;
}

// Works on its own copy. Clearing the id, the path and the hash together leaves no half of a
// source behind in a recipe that must not have one.
LabGenerationRequest asTextRecipe (LabGenerationRequest recipe)
{
    recipe.options.operation = "text";
    recipe.options.sourceArtifactId = {};
    recipe.options.sourcePath = {};
    recipe.options.sourceSha256 = {};
    return recipe;
}

// A new id in each name keeps files set aside earlier, because rename replaces an existing file of
// the same name.
juce::File setAsideName (const juce::File& file)
{
    return file.getSiblingFile ("session.corrupt-" + newHexId32() + ".json");
}

// Only what the session cannot do without is checked: schema 1, a text prompt, a length of 0.1 to
// 120 seconds, a count of 1 to 4 and well-formed ids. For example, schema 1 with an empty prompt,
// length 4 and count 4 passes with no other key present, while count 5 makes the whole file count
// as damaged. Options, sources and drafts are left to their tolerant readers.
bool isValidSession (const juce::var& v)
{
    if (!v.isObject())
        return false;

    const auto schema = v.getProperty ("schemaVersion", {});
    const auto prompt = v.getProperty ("prompt", {});
    const auto length = v.getProperty ("durationSec", {});
    const auto count = v.getProperty ("variants", {});
    const auto selected = v.getProperty ("selectedId", {});
    const auto job = v.getProperty ("jobId", {});

    if (!isJsonNumber (schema) || jsonToDouble (schema) != 1.0 || !prompt.isString() || !isJsonNumber (length) ||
        !isJsonInteger (count))
        return false;

    if (!validLength (jsonToDouble (length)) || jsonToInt64 (count) < 1 || jsonToInt64 (count) > 4)
        return false;

    // An id that is missing or not text counts as empty, which is allowed and means that there is
    // none.
    const auto selectedText = selected.isString() ? selected.toString() : juce::String();
    const auto jobText = job.isString() ? job.toString() : juce::String();

    // The selected id later becomes the name of a WAV file in the cache folder, so nothing but a
    // hash is let through.
    if (!selectedText.isEmpty() && !isSha256Hex (selectedText))
        return false;

    return isStorableJobId (jobText);
}
} // namespace

bool isStorableJobId (const juce::String& jobId)
{
    return jobId.length() <= 128 &&
           jobId.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-");
}

// Values are written as they stand; the limits are applied on reading. A new field needs a line
// here and one in optionsFromJson.
juce::var optionsToJson (const GenerationOptions& o)
{
    auto obj = newObject();
    obj->setProperty ("operation", o.operation);
    obj->setProperty ("sampleClass", o.sampleClass);
    obj->setProperty ("sourceArtifactId", o.sourceArtifactId);
    obj->setProperty ("sourcePath", o.sourcePath);
    obj->setProperty ("sourceSha256", o.sourceSha256);
    obj->setProperty ("sourceDurationSec", o.sourceDurationSec);
    obj->setProperty ("sourceModelId", o.sourceModelId);
    obj->setProperty ("amount", o.amount);
    obj->setProperty ("startSec", o.startSec);
    obj->setProperty ("endSec", o.endSec);
    obj->setProperty ("seed", o.seed);
    obj->setProperty ("strength", o.strength);
    obj->setProperty ("bpm", o.bpm);
    obj->setProperty ("rootMidi", o.rootMidi);
    obj->setProperty ("beats", o.beats);
    obj->setProperty ("loop", o.loop);
    obj->setProperty ("loopRepair", o.loopRepair);
    obj->setProperty ("pitchCorrect", o.pitchCorrect);
    obj->setProperty ("adapterId", o.adapterId);
    obj->setProperty ("modelId", o.modelId);
    obj->setProperty ("trackType", o.trackType);
    obj->setProperty ("genres", o.genres);
    obj->setProperty ("instruments", o.instruments);
    obj->setProperty ("mood", o.mood);
    obj->setProperty ("duo", o.duo);
    // The var shares ownership, so the object outlives the local pointer.
    return juce::var (obj.get());
}

// A value that is not an object gives the struct's own defaults and leaves `limited` alone. The
// flag is only ever raised, never cleared, so one flag can gather the outcome of several calls.
GenerationOptions optionsFromJson (const juce::var& v, bool* limited)
{
    GenerationOptions o;
    if (!v.isObject())
        return o;

    // A missing or unknown operation becomes "text", which leaves the rest of the options usable.
    const auto operation = oneOf (textOf (v, "operation"), {"text", "variation", "inpaint", "continue"});
    o.operation = operation.isEmpty() ? juce::String ("text") : operation;
    o.sampleClass = textOf (v, "sampleClass");
    o.sourceArtifactId = textOf (v, "sourceArtifactId");
    o.sourcePath = textOf (v, "sourcePath");
    o.sourceSha256 = textOf (v, "sourceSha256");
    o.sourceDurationSec = numberOf (v, "sourceDurationSec", 0.0);
    o.sourceModelId = oneOf (textOf (v, "sourceModelId"), {"small-sfx", "small-music"});
    o.amount = numberOf (v, "amount", 0.5);
    o.startSec = numberOf (v, "startSec", 0.0);
    o.endSec = numberOf (v, "endSec", 4.0);
    o.seed = integerOf (v, "seed", -1);
    o.strength = numberOf (v, "strength", 0.0);
    o.bpm = numberOf (v, "bpm", 0.0);
    o.rootMidi = smallIntegerOf (v, "rootMidi", -1);
    o.beats = smallIntegerOf (v, "beats", 4);
    o.loop = flagOf (v, "loop");
    o.loopRepair = flagOf (v, "loopRepair");
    o.pitchCorrect = flagOf (v, "pitchCorrect");
    o.adapterId = textOf (v, "adapterId");
    o.modelId = oneOf (textOf (v, "modelId"), {"small-music"});
    o.trackType = oneOf (textOf (v, "trackType"), {"sfx", "instrument", "music"});
    o.genres = textOf (v, "genres");
    o.instruments = textOf (v, "instruments");
    o.mood = textOf (v, "mood");
    o.duo = flagOf (v, "duo");
    // The limiting call must stay first in the condition: it changes the options, and behind the
    // null test it would be skipped for callers that pass no flag.
    if (limitOptionRanges (o) && limited != nullptr)
        *limited = true;
    return o;
}

juce::var sourceToJson (const GenerationSource& s)
{
    auto obj = newObject();
    obj->setProperty ("artifactId", s.artifactId);
    obj->setProperty ("title", s.title);
    obj->setProperty ("sha256", s.sha256);
    obj->setProperty ("sampleClass", s.sampleClass);
    obj->setProperty ("modelId", s.modelId);
    // No file is written as empty text, which the reader turns back into no file.
    obj->setProperty ("path", s.path == juce::File() ? juce::String() : s.path.getFullPathName());
    obj->setProperty ("durationSec", s.durationSec);
    return juce::var (obj.get());
}

GenerationSource sourceFromJson (const juce::var& v, bool* limited)
{
    GenerationSource s;
    if (!v.isObject())
        return s;

    s.artifactId = textOf (v, "artifactId");
    s.title = textOf (v, "title");
    s.sha256 = textOf (v, "sha256");
    s.sampleClass = textOf (v, "sampleClass");
    s.modelId = oneOf (textOf (v, "modelId"), {"small-sfx", "small-music"});
    const auto path = textOf (v, "path");
    // Only an absolute path is taken, since juce::File expects one; anything else leaves the
    // source without a file.
    if (path.startsWithChar ('/'))
        s.path = juce::File (path);
    s.durationSec = numberOf (v, "durationSec", 0.0);
    // As with the options, the limits must run before the null test.
    if (limitSourceRanges (s) && limited != nullptr)
        *limited = true;
    return s;
}

juce::var playRecipeToJson (const LabGenerationRequest& r)
{
    auto obj = newObject();
    obj->setProperty ("prompt", r.prompt);
    obj->setProperty ("durationSec", r.durationSec);
    obj->setProperty ("variants", r.variants);
    obj->setProperty ("options", optionsToJson (r.options));
    return juce::var (obj.get());
}

// The prompt, length and count are accepted together or not at all. A length of 200 is not clamped
// to 120: the whole recipe then comes from the fallback and `limited` stays as it was. Numbers
// inside the options are clamped instead, which does raise the flag.
LabGenerationRequest playRecipeFromJson (const juce::var& v, const LabGenerationRequest& fallback, bool* limited)
{
    if (v.isObject())
    {
        const auto prompt = v.getProperty ("prompt", {});
        const auto length = v.getProperty ("durationSec", {});
        const auto count = v.getProperty ("variants", {});

        if (prompt.isString() && isJsonNumber (length) && validLength (jsonToDouble (length)) && isJsonNumber (count) &&
            jsonToInt64 (count) >= 1 && jsonToInt64 (count) <= 4)
        {
            LabGenerationRequest r;
            r.prompt = prompt.toString();
            r.durationSec = jsonToDouble (length);
            r.variants = jsonToInt (count);
            r.options = optionsFromJson (v.getProperty ("options", {}), limited);
            return asTextRecipe (r);
        }
    }
    return asTextRecipe (fallback);
}

// For callers that do not write the file afterwards: the news that saving is blocked is lost here.
SessionRecord readSessionFile (const juce::File& stateDir, juce::String& notice)
{
    bool blocked = false;
    return readSessionFile (stateDir, notice, blocked);
}

// Both outputs are reset first, so nothing of an earlier read remains. A missing file gives the
// defaults without a notice; a damaged one gives the defaults with a notice. In neither case is
// the record partly filled, because the fields are copied only after the whole check has passed.
SessionRecord readSessionFile (const juce::File& stateDir, juce::String& notice, bool& savingBlocked)
{
    notice = {};
    savingBlocked = false;
    SessionRecord record;

    const auto file = stateDir.getChildFile ("session.json");
    if (!file.existsAsFile())
        return record;

    // If the file cannot be read or is over the size cap, this value stays void, fails the check
    // below and is handled like a damaged file.
    juce::var v;
    juce::MemoryBlock bytes;
    if (readFileCapped (file, maximumSessionFileBytes, bytes))
        v = tonekiln::parseJson (bytes.toString());

    if (!isValidSession (v))
    {
        const auto aside = setAsideName (file);
        // Renaming keeps the bytes without a second write. If it fails, a copy does as well: the
        // original then stays in place and the next save may replace it, since its content is
        // preserved under the other name.
        if (::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0)
            notice = "Corrupt session preserved; safe defaults restored.";
        else if (file.copyFileTo (aside))
            notice = "Corrupt session preserved; safe defaults restored.";
        else
        {
            notice = "Session is corrupt; safe defaults restored. Original file retained; changes are not being saved.";
            savingBlocked = true;
        }
        return record;
    }

    record.prompt = v["prompt"].toString();
    record.durationSec = jsonToDouble (v["durationSec"]);
    record.variants = jsonToInt (v["variants"]);
    record.selectedId = textOf (v, "selectedId");
    record.jobId = textOf (v, "jobId");
    record.jobState = v.getProperty ("jobState", {}).toString();
    record.submissionUnknown = flagOf (v, "submissionUnknown");
    record.instanceId = v.getProperty ("instanceId", {}).toString();
    // The state was saved as submitting but no job id was stored, so whether the engine took the
    // job cannot be told from the file.
    if (record.jobState == "submitting" && record.jobId.isEmpty())
        record.submissionUnknown = true;

    record.selectedMetadata = v.getProperty ("selectedMetadata", {});
    // One flag collects every limited number from the options, the sources and the recipe, and the
    // restore step turns it into a single notice.
    auto* limited = &record.valuesLimited;
    record.options = optionsFromJson (v.getProperty ("options", {}), limited);
    record.source = sourceFromJson (v.getProperty ("source", {}), limited);
    record.jobOptions = optionsFromJson (v.getProperty ("jobOptions", {}), limited);
    record.jobSource = sourceFromJson (v.getProperty ("jobSource", {}), limited);
    record.modeDrafts = v.getProperty ("modeDrafts", {});

    // Without a usable PLAY recipe, the KILN prompt and settings stand in for it, stripped of
    // their source by playRecipeFromJson.
    LabGenerationRequest fallback;
    fallback.prompt = record.prompt;
    fallback.durationSec = record.durationSec;
    fallback.variants = record.variants;
    fallback.options = record.options;
    record.playRecipe = playRecipeFromJson (v.getProperty ("playRecipe", {}), fallback, limited);

    const auto surface = v.getProperty ("jobSurface", {});
    // Only a missing surface becomes "kiln"; empty text stays empty.
    record.jobSurface = surface.isVoid() ? juce::String ("kiln") : surface.toString();
    return record;
}

// The schema number must remain the one isValidSession asks for, otherwise the next start sets the
// file aside as damaged. The valuesLimited flag describes one read and is not written.
juce::String sessionFileText (const SessionRecord& r)
{
    auto obj = newObject();
    obj->setProperty ("schemaVersion", 1);
    obj->setProperty ("prompt", r.prompt);
    obj->setProperty ("durationSec", r.durationSec);
    obj->setProperty ("variants", r.variants);
    obj->setProperty ("selectedId", r.selectedId);
    obj->setProperty ("jobId", r.jobId);
    obj->setProperty ("jobState", r.jobState);
    obj->setProperty ("submissionUnknown", r.submissionUnknown);
    obj->setProperty ("instanceId", r.instanceId);
    // Anything but an object is written as an empty value here, and as an empty object for the
    // mode drafts below.
    obj->setProperty ("selectedMetadata", r.selectedMetadata.isObject() ? r.selectedMetadata : juce::var());
    obj->setProperty ("options", optionsToJson (r.options));
    obj->setProperty ("source", sourceToJson (r.source));
    obj->setProperty ("jobOptions", optionsToJson (r.jobOptions));
    obj->setProperty ("jobSource", sourceToJson (r.jobSource));
    obj->setProperty ("modeDrafts", r.modeDrafts.isObject() ? r.modeDrafts : juce::var (newObject().get()));
    obj->setProperty ("playRecipe", playRecipeToJson (r.playRecipe));
    obj->setProperty ("jobSurface", r.jobSurface);

    JsonFormat format;
    format.newLine = "\r\n";
    return toJson (juce::var (obj.get()), format) + "\r\n";
}

bool writeSessionFile (const juce::File& stateDir, const SessionRecord& record, juce::String& error,
                       juce::String* warning)
{
    error = {};
    if (warning != nullptr)
        warning->clear();
    // Checked before anything on disk is touched, so an invalid record leaves the last good file
    // in place.
    if (!validLength (record.durationSec) || record.variants < 1 || record.variants > 4)
    {
        error = "Draft settings are invalid.";
        return false;
    }

    if (!stateDir.isDirectory() && !stateDir.createDirectory())
    {
        error = "Cannot create session state directory.";
        return false;
    }

    // The sweep and the write below are given the same file name and suffix; change them together.
    sweepStaleTemporaries (stateDir, "session.json", ".tmp");
    const auto written = writeAtomically (stateDir.getChildFile ("session.json"), sessionFileText (record), ".tmp");
    if (!written)
    {
        error = "Session draft could not be saved.";
        return false;
    }
    // An unconfirmed write still returns true: the new file is in place, and only the warning
    // tells the caller of the doubt.
    if (!written.durable && warning != nullptr)
        *warning = "The session was saved, but the system could not confirm it is on disk; a power loss could "
                   "still lose it.";
    return true;
}
} // namespace tonekiln
