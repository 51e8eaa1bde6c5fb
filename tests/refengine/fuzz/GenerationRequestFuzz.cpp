// Fuzzes the reference engine's reading of a generation request body, as its server reads one:
// UTF-8 checked, parsed, then checked field by field. Inputs starting with "R" splice their bytes
// into a valid request so that the deeper rules are reached; every other input is read as it is.
// An accepted request must hold only values inside the ranges the engine renders.

#include "base/JsonReader.h"
#include "refengine/engine/GenerationRequest.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void require (bool condition)
{
    if (!condition)
        std::abort();
}

const char* const seed =
    "{\"schema\":\"tonekiln.generation_request.v1\",\"requestId\":\"0123456789abcdef0123456789abcdef\","
    "\"prompt\":\"A punchy kick \\ud83d\\udd14\",\"sampleClass\":\"kick\",\"variants\":2,\"seed\":7,"
    "\"root\":{\"midi\":60},\"tempo\":{\"bpm\":120,\"beats\":4},\"loop\":false,\"route\":\"neural\","
    "\"output\":{\"sampleRate\":44100,\"bitDepth\":\"f32\",\"channels\":2},"
    "\"postprocess\":{\"trim\":true,\"fade\":true,\"normalize\":\"peak\",\"pitchCorrect\":false,"
    "\"loopRepair\":false},\"model\":{\"adapterId\":\"warm\",\"strength\":1},"
    "\"promptTags\":{\"genres\":[\"techno\"],\"instruments\":[\"drums\"],\"mood\":\"dark\",\"trackType\":\"sfx\","
    "\"duo\":false},\"durationSec\":1.5,"
    "\"audioInput\":{\"mode\":\"inpaint\",\"path\":\"/tmp/source.wav\",\"startSec\":0.5,\"endSec\":1}}";
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const juce::String valid (seed);

    juce::String text;
    if (size >= 4 && data[0] == 'R')
    {
        const auto offset = (int) (((unsigned) data[1] << 8 | data[2]) % (unsigned) valid.length());
        text = valid.substring (0, offset) + juce::String::fromUTF8 ((const char*) data + 4, (int) size - 4) +
               valid.substring (offset + data[3] % 24);
    }
    else
    {
        if (!juce::CharPointer_UTF8::isValidString ((const char*) data, (int) size))
            return 0;
        text = juce::String::fromUTF8 ((const char*) data, (int) size);
    }

    juce::var body;
    if (tonekiln::parseJson (text, body).failed())
        return 0;

    const auto parsed = tonekiln::refengine::parseGenerationRequest (body, {"warm"});
    if (!parsed.request)
    {
        require (parsed.refusal.status == 400 || parsed.refusal.status == 503);
        require (parsed.refusal.code.isNotEmpty() && parsed.refusal.message.isNotEmpty());
        return 0;
    }

    const auto& r = *parsed.request;
    const auto& spec = r.render;
    require (r.variants >= 1 && r.variants <= 4);
    require (!r.seed || *r.seed >= 0);
    require (spec.rootMidi >= -1 && spec.rootMidi <= 127);
    require (spec.bpm >= 0.0 && spec.bpm <= 400.0);
    require (std::isfinite (spec.durationSec) && spec.durationSec >= 0.1 && spec.durationSec <= 120.0);
    require (spec.profileStrength >= 0.0 && spec.profileStrength <= 2.0);
    require (r.modelId == "small-sfx" || r.modelId == "small-music");
    require (r.prompt.isNotEmpty());
    require (r.sourceArtifactId.isEmpty() || r.sourcePath.isEmpty());
    if (spec.operation == tonekiln::refengine::Operation::variation)
        require (spec.amount >= 0.01 && spec.amount <= 1.0);
    if (spec.operation == tonekiln::refengine::Operation::inpaint ||
        spec.operation == tonekiln::refengine::Operation::continuation)
        require (spec.startSec >= 0.0 && spec.startSec < spec.endSec && spec.endSec <= 120.0);
    return 0;
}
