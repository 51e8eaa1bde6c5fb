/*
 * Turns a JSON request body into a GenerationRequest with its render settings, or into a refusal
 * with a status, code and message. parseGenerationRequest checks the fields in a fixed order and
 * returns at the first bad one, so a half-filled request never leaves it. The small helpers above
 * it judge types strictly, and a key that is absent and one set to null both read as void. After
 * the shared fields the path splits: without audioInput the length and loop settings are checked,
 * with it the source and the edit to make.
 */
#include "refengine/engine/GenerationRequest.h"

#include "base/HexIds.h"
#include "base/RuntimeConfig.h"
#include "refengine/synth/SampleClass.h"

#include <cmath>

namespace tonekiln::refengine
{
namespace
{
const juce::String invalidSettings = "These settings could not be accepted.";

bool isNumber (const juce::var& v)
{
    return (v.isInt() || v.isInt64() || v.isDouble()) && std::isfinite ((double) v);
}

/** An integral number: ints as they are, doubles only when whole and exactly representable. */
std::optional<juce::int64> integerOf (const juce::var& v)
{
    if (v.isInt() || v.isInt64())
        return (juce::int64) v;
    // A number such as 3.0 arrives as a double and counts as 3, while 3.5 is refused. The limit is
    // 2 to the power 53: from there on neighbouring integers can share one double, so the value
    // sent could not be recovered.
    if (v.isDouble())
    {
        const double d = v;
        if (std::isfinite (d) && std::floor (d) == d && std::abs (d) < 9007199254740992.0)
            return (juce::int64) d;
    }
    return std::nullopt;
}

// Both ends are included, and a void value fails, so using this on a required field also checks
// its presence.
bool inRange (const juce::var& v, double low, double high)
{
    return isNumber (v) && (double) v >= low && (double) v <= high;
}

bool isText (const juce::var& v)
{
    return v.isString();
}

/** True when the key is absent or a boolean; `out` gets its value (false when absent). */
bool optionalBool (const juce::var& object, const char* key, bool& out)
{
    const auto v = object.getProperty (key, {});
    if (v.isVoid())
    {
        out = false;
        return true;
    }
    if (!v.isBool())
        return false;
    out = (bool) v;
    return true;
}

// Appends each item to words with a leading space, so ["lofi", "house"] adds " lofi house". Items
// before a bad one are already appended when it returns false; the caller then refuses the request
// and drops the text.
bool textList (const juce::var& v, int maximumItems, int maximumLength, juce::String& words)
{
    if (v.isVoid())
        return true;
    if (!v.isArray() || v.size() > maximumItems)
        return false;
    for (const auto& item : *v.getArray())
    {
        if (!item.isString() || item.toString().length() > maximumLength)
            return false;
        words << " " << item.toString();
    }
    return true;
}

ParsedGenerationRequest refuse (const juce::String& why, int status = 400, const juce::String& code = "INVALID_REQUEST")
{
    ParsedGenerationRequest parsed;
    parsed.refusal = {status, code, invalidSettings + " " + why};
    return parsed;
}
} // namespace

juce::String operationName (Operation operation)
{
    // The text case leaves the switch instead of returning, so a value outside the listed ones
    // also yields "text". With no default label, a compiler can warn when a new enumerator is not
    // handled.
    switch (operation)
    {
        case Operation::variation:
            return "variation";
        case Operation::inpaint:
            return "inpaint";
        case Operation::continuation:
            return "continue";
        case Operation::text:
            break;
    }
    return "text";
}

ParsedGenerationRequest parseGenerationRequest (const juce::var& body, const juce::StringArray& profiles)
{
    if (!body.isObject())
        return refuse ("The body is not a JSON object.");
    if (body["schema"].toString() != "tonekiln.generation_request.v1" || !isText (body["schema"]))
        return refuse ("Unknown request schema.");

    GenerationRequest request;
    auto& spec = request.render;

    const auto requestId = body["requestId"];
    if (!isText (requestId) || requestId.toString().isEmpty() || requestId.toString().length() > 128 ||
        !requestId.toString().containsOnly ("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_-"))
        return refuse ("The request id is missing or malformed.");
    request.requestId = requestId.toString();

    if (!isText (body["prompt"]))
        return refuse ("The prompt is missing.");
    // Trimming comes first, so a prompt of spaces alone is refused as empty and outer spaces do
    // not count towards the 1000.
    request.prompt = body["prompt"].toString().trim();
    if (request.prompt.isEmpty() || request.prompt.length() > 1000)
        return refuse ("The prompt must have 1 to 1000 characters.");

    const auto sampleClass = body.getProperty ("sampleClass", {});
    if (!sampleClass.isVoid())
    {
        const auto known = isText (sampleClass) ? sampleClassFromName (sampleClass.toString()) : std::nullopt;
        if (!known)
            return refuse ("Unknown sound class.");
        spec.sampleClass = *known;
        request.classGiven = true;
    }

    const auto variants = integerOf (body["variants"]);
    if (!variants || *variants < 1 || *variants > 4)
        return refuse ("Choose 1 to 4 variants.");
    request.variants = (int) *variants;

    const auto seed = body.getProperty ("seed", {});
    if (!seed.isVoid())
    {
        const auto value = integerOf (seed);
        if (!value || *value < 0)
            return refuse ("The seed must be a non-negative integer or null.");
        request.seed = *value;
    }

    const auto root = body.getProperty ("root", {});
    if (!root.isVoid())
    {
        // Looking up a key on a var that is not an object yields void, which is why midi can be
        // read before the isObject test.
        const auto midi = integerOf (root["midi"]);
        if (!root.isObject() || !midi || *midi < 0 || *midi > 127)
            return refuse ("The root must be a MIDI note from 0 to 127.");
        spec.rootMidi = (int) *midi;
    }

    const auto tempo = body.getProperty ("tempo", {});
    if (!tempo.isVoid())
    {
        // Zero is excluded because the loop length below divides by the tempo.
        if (!tempo.isObject() || !isNumber (tempo["bpm"]) || (double) tempo["bpm"] <= 0.0 ||
            (double) tempo["bpm"] > 400.0)
            return refuse ("The tempo must be above 0 and at most 400 BPM.");
        spec.bpm = (double) tempo["bpm"];
        if (tempo.hasProperty ("beats"))
        {
            const auto beats = integerOf (tempo["beats"]);
            if (!beats || *beats < 1 || *beats > 100000)
                return refuse ("The beat count must be a positive integer.");
            spec.beats = (int) *beats;
        }
    }

    if (!body["loop"].isBool())
        return refuse ("The loop flag is missing.");
    spec.loop = (bool) body["loop"];

    if (body["route"].toString() != "neural")
        return refuse ("Unknown route.");

    // An empty optional compares unequal to any value, so a missing sampleRate or channels is
    // refused along with a wrong one.
    const auto output = body["output"];
    if (!output.isObject() || integerOf (output["sampleRate"]) != 44100 || output["bitDepth"].toString() != "f32" ||
        integerOf (output["channels"]) != 2)
        return refuse ("Only 44100 Hz, 32-bit float, stereo output is offered.");

    const auto postprocess = body["postprocess"];
    bool fixedLoopLength = false;
    // Each call writes its flag straight into its target, and an absent flag becomes false there
    // whatever value the field held before.
    if (!postprocess.isObject() || !optionalBool (postprocess, "trim", spec.trim) ||
        !optionalBool (postprocess, "fade", spec.fade) ||
        !optionalBool (postprocess, "pitchCorrect", spec.pitchCorrect) ||
        !optionalBool (postprocess, "loopRepair", spec.loopRepair) ||
        !optionalBool (postprocess, "fixedLoopLength", fixedLoopLength))
        return refuse ("The post-processing settings are malformed.");
    const auto normalize = postprocess.getProperty ("normalize", {});
    if (!normalize.isVoid() && normalize.toString() != "peak")
        return refuse ("Only peak normalisation is offered.");
    spec.normalize = !normalize.isVoid();

    request.modelId = "small-sfx";
    if (body.hasProperty ("modelId"))
    {
        if (body["modelId"].toString() != "small-music")
            return refuse ("That model is not installed.", 503, "BACKEND_UNAVAILABLE");
        request.modelId = "small-music";
    }

    // The strength is required even without an adapter, but it only reaches the render settings
    // when a profile is named.
    const auto model = body["model"];
    if (!model.isObject() || !inRange (model["strength"], 0.0, 2.0))
        return refuse ("The model settings are malformed.");
    const auto adapter = model.getProperty ("adapterId", {});
    if (!adapter.isVoid())
    {
        // A profile combined with small-music is a bad request and gives 400; one that is well
        // formed but not in the list gives 503.
        if (!isText (adapter) || request.modelId == "small-music")
            return refuse ("A custom profile cannot be used here.");
        if (!profiles.contains (adapter.toString()))
            return refuse ("That custom profile is not available.", 503, "BACKEND_UNAVAILABLE");
        spec.profileId = adapter.toString();
        spec.profileStrength = (double) model["strength"];
    }

    juce::String tagWords;
    const auto tags = body.getProperty ("promptTags", {});
    if (!tags.isVoid())
    {
        bool duo = false;
        const auto trackType = tags.getProperty ("trackType", {});
        const auto mood = tags.getProperty ("mood", {});
        if (!tags.isObject() || !textList (tags["genres"], 4, 40, tagWords) ||
            !textList (tags["instruments"], 6, 40, tagWords) ||
            (!mood.isVoid() && (!isText (mood) || mood.toString().length() > 80)) || !optionalBool (tags, "duo", duo))
            return refuse ("The prompt tags are malformed.");
        if (!trackType.isVoid() && !juce::StringArray{"sfx", "instrument", "music"}.contains (trackType.toString()))
            return refuse ("Unknown track type.");
        tagWords << " " << mood.toString() << " " << trackType.toString();
    }
    // The tags go only into the render prompt; request.prompt keeps the trimmed words as sent. For
    // example "dusty kick" with genre "lofi", no mood and track type "sfx" becomes "dusty kick
    // lofi  sfx", where the missing mood leaves a double space.
    spec.prompt = (request.prompt + tagWords).trim();

    const auto input = body.getProperty ("audioInput", {});
    if (input.isVoid())
    {
        if (!inRange (body["durationSec"], 0.1, 120.0))
            return refuse ("The length must be from 0.1 to 120 seconds.");
        spec.durationSec = (double) body["durationSec"];
        if (spec.loop)
        {
            if (spec.bpm <= 0.0 || spec.beats < 1)
                return refuse ("A loop needs a tempo and a beat count.");
            // At 120 BPM, 16 beats last 16 * 60 / 120 = 8 seconds and pass, while 400 beats last
            // 200 seconds and are refused. A loop still needs a valid durationSec as well.
            const double length = spec.beats * 60.0 / spec.bpm;
            if (length < 0.1 || length > 120.0)
                return refuse ("The loop's musical length must be from 0.1 to 120 seconds.");
        }
        // The guess reads the final prompt, the model and the loop flag, so it must come after all
        // three are set. A class named in the body is never overridden.
        if (!request.classGiven)
            spec.sampleClass = guessSampleClass (spec.prompt, request.modelId == "small-music", spec.loop);
        return {request, {}};
    }

    if (!input.isObject())
        return refuse ("The audio input is malformed.");
    const auto mode = input["mode"].toString();
    const auto artifactId = input.getProperty ("artifactId", {});
    const auto path = input.getProperty ("path", {});
    // Equal voidness means that both sources were given or neither was, and either case is
    // refused.
    if (artifactId.isVoid() == path.isVoid())
        return refuse ("Name exactly one source: a stored sound or a local WAV.");
    if (!artifactId.isVoid() && !isSha256Hex (artifactId.toString()))
        return refuse ("The source sound id is malformed.");
    if (!path.isVoid() && (!isText (path) || !isAbsolutePathText (path.toString())))
        return refuse ("The source path must be absolute.");
    request.sourceArtifactId = artifactId.isVoid() ? juce::String() : artifactId.toString();
    request.sourcePath = path.isVoid() ? juce::String() : path.toString();

    const auto operation = input.getProperty ("operation", {});
    if (mode == "variation" && operation.isVoid())
    {
        if (!inRange (input["amount"], 0.01, 1.0))
            return refuse ("The variation amount must be from 0.01 to 1.");
        spec.operation = Operation::variation;
        spec.amount = (double) input["amount"];
    }
    else if (mode == "inpaint" && (operation.isVoid() || operation.toString() == "continue"))
    {
        // "continue" shares the inpaint mode and its region; only the stored operation differs.
        // The bounds are inclusive but the start must be strictly below the end, so 4 to 4 is
        // refused and 4 to 10 passes.
        if (!inRange (input["startSec"], 0.0, 120.0) || !inRange (input["endSec"], 0.0, 120.0) ||
            (double) input["startSec"] >= (double) input["endSec"])
            return refuse ("The region must start before it ends, within 0 to 120 seconds.");
        spec.operation = operation.isVoid() ? Operation::inpaint : Operation::continuation;
        spec.startSec = (double) input["startSec"];
        spec.endSec = (double) input["endSec"];
    }
    else
    {
        return refuse ("Unknown source operation.");
    }
    // These override the flags read from the body, so a request with a source carries both as
    // false whatever it asked for.
    spec.loop = false;
    spec.trim = false;
    return {request, {}};
}
} // namespace tonekiln::refengine
