// Fuzzes the project document reader. Inputs starting with "P" splice their bytes into a valid
// built-in document so that the deep field rules are reached; every other input is read as it is.
// Whatever the reader accepts must write, read back and write again to the identical text.

#include "lab/model/ProjectFile.h"
#include "lab/model/ProjectFixture.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// Builds the document that "P" inputs are spliced into. It fills optional parts such as inserts,
// fades, processor settings and extra fields, so that small changes to the text land in many
// different rules.
juce::String seedDocument()
{
    using namespace tonekiln::lab;

    auto clipA = tktest::makeClip (2, 0, 1000);
    clipA.fadeOutFrames = 100;
    // Starts at 900 while clip A ends at 1000; the 100 shared frames match the two fades and form
    // a crossfade.
    auto clipB = tktest::makeClip (3, 900, 1000, 2000);
    clipB.fadeInFrames = 100;
    clipB.processors =
        tktest::pitchTimeProcessors (tktest::jsonObject ({{"pitchSemitones", 0}, {"reverse", true}, {"extra", 1}}));
    auto track = tktest::makeTrack (1, {clipA, clipB});
    track.inserts = {tktest::makeInsert (10, "delay"), tktest::makeInsert (11, "rampart")};
    track.channelEq.on = true;

    auto project = tktest::makeProject ({track, tktest::makeTrack (4)});
    project.tempoBpm = 120.0;
    project.hasTimeSignature = true;
    project.renderRange = RenderRange{0, 1000};
    project.masterGainDb = -1.0;
    project.masterInserts = {tktest::makeInsert (12, "reverb")};
    project.assets[0].provenanceExtras = tktest::jsonObject ({{"jobId", "j"}});
    project.uiState.extras.set ("loopEnabled", true);
    return projectToJsonText (project, true);
}

// Aborting turns a broken promise into a crash, which the fuzzer records together with its input.
void require (bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Built once, on the first call, so the same input bytes hit the same place in every run.
    static const juce::String seed = seedDocument();

    juce::String text;
    // The header takes four bytes: the marker, two for the offset and one for the removed length.
    if (size >= 4 && data[0] == 'P')
    {
        // The offset is big-endian and wrapped to the seed's length: bytes 1 and 2 give 258 in a
        // longer seed.
        const auto offset = (int) (((unsigned) data[1] << 8 | data[2]) % (unsigned) seed.length());
        // From 0 to 23 characters are cut, so 0 makes a pure insertion, and an input of just four
        // bytes a pure deletion.
        const int removed = data[3] % 24;
        text = seed.substring (0, offset) + juce::String::fromUTF8 ((const char*) data + 4, (int) size - 4) +
               seed.substring (offset + removed);
    }
    else
        text = juce::String::fromUTF8 ((const char*) data, (int) size);

    juce::var document;
    if (tonekiln::lab::parseProjectJson (text, document).failed())
        return 0;

    tonekiln::lab::Project project;
    juce::String error;
    if (!tonekiln::lab::projectFromJson (document, project, error))
    {
        // Refusing is fine, but not without a reason.
        require (error.isNotEmpty());
        return 0;
    }

    for (const bool oneLine : {false, true})
    {
        const auto written = tonekiln::lab::projectToJsonText (project, oneLine);
        juce::var again;
        require (tonekiln::lab::parseProjectJson (written, again).wasOk());
        tonekiln::lab::Project reread;
        require (tonekiln::lab::projectFromJson (again, reread, error));
        // The texts are compared, so a field that is lost or altered on the way shows up in either
        // layout.
        require (tonekiln::lab::projectToJsonText (reread, oneLine) == written);
    }
    return 0;
}
