/*
 * Tests Project::validate by making small changes to a project that is valid to begin with. In the
 * table test a row changes a fresh project and names the exact message expected, or none if the
 * project must stay valid. Because validate returns a single message, a row that touches several
 * values keeps the others consistent, so that just the intended rule can fail. A separate test
 * covers clip lengths when asset and project rates differ.
 */
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tonekiln::lab;
using tktest::fixedId;

namespace
{
// Clip A lies at 0 to 1000 and clip B at 2000 to 3000, both on track 0; track 1 is empty. The gap
// lets a row choose the relation by moving B's start: 1000 touches A, 900 overlaps it by 100
// frames, 0 puts B over it completely. The ids in use are 1 to 4, 10 and 11, so new ones must
// avoid these.
Project baseProject()
{
    auto track = tktest::makeTrack (1, {tktest::makeClip (2, 0, 1000), tktest::makeClip (3, 2000, 1000)});
    track.inserts.push_back (tktest::makeInsert (10, "delay"));
    auto project = tktest::makeProject ({track, tktest::makeTrack (4)});
    project.masterInserts.push_back (tktest::makeInsert (11, "reverb"));
    return project;
}

// A reference into the track's clip vector, as is clipB: adding a clip may move the elements, so
// fetch it again afterwards.
Clip& clipA (Project& p)
{
    return p.tracks[0].clips[0];
}
Clip& clipB (Project& p)
{
    return p.tracks[0].clips[1];
}

// A row's change edits the project in place; name appears in failure output to tell the rows
// apart.
struct Case
{
    const char* name;
    std::function<void (Project&)> change;
    const char* message; // nullptr: valid
};
} // namespace

TEST (ProjectValidation, TableOfRules)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    // Must outlive the table: the rows store the raw pointer into this string's text.
    const juce::String trackChain = "A track insert chain is invalid (at most 8 effects, each with a unique ID).";
    const char* processorMessage = "This clip uses a processor this build does not support; the project was not opened "
                                   "to avoid dropping it.";

    // Ids share one pool, and a clash is reported for the item met later. Giving track 1 the id of
    // clip 3 on track 0 yields the track message, while a clip with its own track's id yields the
    // clip message. Effect instance ids must also differ between master and tracks. The delay's
    // parameter 0 is a toggle and 1 a choice, so fractions are refused there.
    const std::vector<Case> cases{
        {"base", [] (Project&) {}, nullptr},
        {"master gain NaN", [=] (Project& p) { p.masterGainDb = nan; }, "Master gain is out of range."},
        {"master gain +12.5", [] (Project& p) { p.masterGainDb = 12.5; }, "Master gain is out of range."},
        {"master chain unknown kind", [] (Project& p) { p.masterInserts[0].kind = "Reverb"; },
         "The master insert chain is invalid."},
        {"master EQ band", [] (Project& p) { p.masterEq.bands[0].q = 0.09; }, "A channel EQ band is out of range."},
        {"track id bad", [] (Project& p) { p.tracks[1].trackId = "x"; }, "Track ID is missing or duplicated."},
        {"track id equals earlier clip id", [] (Project& p) { p.tracks[1].trackId = fixedId (3); },
         "Track ID is missing or duplicated."},
        {"clip id equals track id above", [] (Project& p) { clipA (p).clipId = fixedId (1); },
         "Clip ID is missing or duplicated."},
        {"upper-case ids pass", [] (Project& p) { clipA (p).clipId = fixedId (0xabc).toUpperCase(); }, nullptr},
        {"same instance id on master and track", [] (Project& p) { p.tracks[0].inserts[0].instanceId = fixedId (11); },
         trackChain.toRawUTF8()},
        {"same instance id on two tracks",
         [] (Project& p) { p.tracks[1].inserts.push_back (tktest::makeInsert (10, "chorus")); },
         trackChain.toRawUTF8()},
        {"nine inserts",
         [] (Project& p)
         {
             // Ids 100 to 107 and 200 are all different, so the count of nine is the one thing
             // wrong.
             for (int i = 0; i < 8; ++i)
                 p.tracks[1].inserts.push_back (tktest::makeInsert (100 + i, "chorus"));
             p.tracks[1].inserts.push_back (tktest::makeInsert (200, "chorus"));
         },
         trackChain.toRawUTF8()},
        {"eight inserts",
         [] (Project& p)
         {
             // Eight is the limit itself and still passes.
             for (int i = 0; i < 8; ++i)
                 p.tracks[1].inserts.push_back (tktest::makeInsert (100 + i, "chorus"));
         },
         nullptr},
        {"toggle stored as 0.5", [] (Project& p) { p.tracks[0].inserts[0].parameters[0] = 0.5f; },
         trackChain.toRawUTF8()},
        {"choice stored as 1.5", [] (Project& p) { p.tracks[0].inserts[0].parameters[1] = 1.5f; },
         trackChain.toRawUTF8()},
        {"parameter NaN", [] (Project& p) { p.tracks[0].inserts[0].parameters[2] = std::nanf (""); },
         trackChain.toRawUTF8()},
        {"too few parameters", [] (Project& p) { p.tracks[0].inserts[0].parameters.pop_back(); },
         trackChain.toRawUTF8()},
        {"track EQ band", [] (Project& p) { p.tracks[1].channelEq.bands[3].frequencyHz = 20001.0; },
         "A channel EQ band is out of range."},
        {"track name empty", [] (Project& p) { p.tracks[1].name = ""; }, "Track name must be 1 to 160 characters."},
        {"track name 161", [] (Project& p) { p.tracks[1].name = juce::String::repeatedString ("n", 161); },
         "Track name must be 1 to 160 characters."},
        {"colour token case", [] (Project& p) { p.tracks[1].colorToken = "Orange"; }, "Track colour token is invalid."},
        {"track pan", [] (Project& p) { p.tracks[1].pan = -1.01; }, "Track mix values are out of range."},
        {"track gain NaN", [=] (Project& p) { p.tracks[1].gainDb = nan; }, "Track mix values are out of range."},
        {"missing asset", [] (Project& p) { clipB (p).assetSha256 = tktest::fixedSha ('b'); },
         "Clip refers to an asset that is not in the project."},
        {"source past asset",
         [] (Project& p)
         {
             // The asset has 441000 frames, so the range ends one frame too late. The duration is
             // set to 441001 - 440500 = 501 to keep the length rule satisfied.
             clipB (p).sourceInFrame = 440500;
             clipB (p).sourceOutFrame = 441001;
             clipB (p).timelineDurationFrames = 501;
         },
         "Clip source range is outside its asset."},
        {"empty source range", [] (Project& p) { clipB (p).sourceOutFrame = clipB (p).sourceInFrame; },
         "Clip source range is outside its asset."},
        {"two recognised entries",
         [] (Project& p)
         {
             // Both entries are valid alone, but a clip may have one at most. Reading the settings
             // treats such a clip as unprocessed; validation refuses the project.
             auto two = tktest::pitchTimeProcessors (tktest::jsonObject ({}));
             two.append (two[0]);
             clipB (p).processors = two;
         },
         processorMessage},
        {"unknown processor",
         [] (Project& p) { clipB (p).processors = tktest::pitchTimeProcessors (tktest::jsonObject ({}), "x"); },
         processorMessage},
        {"identity entry keeps natural length",
         [] (Project& p) {
             // Zero cents changes nothing, so the clip still needs its natural length of 1000.
             clipB (p).processors = tktest::pitchTimeProcessors (tktest::jsonObject ({{"pitchCents", 0}}));
         },
         nullptr},
        {"cents 101",
         [] (Project& p) {
             clipB (p).processors = tktest::pitchTimeProcessors (tktest::jsonObject ({{"pitchCents", 101}}));
         },
         "Clip pitch/time settings are out of range."},
        {"transposition above 24",
         [] (Project& p)
         {
             // The limit applies to the sum: 24 semitones and 1 cent make 24.01.
             clipB (p).processors =
                 tktest::pitchTimeProcessors (tktest::jsonObject ({{"pitchSemitones", 24}, {"pitchCents", 1}}));
         },
         "Clip pitch/time settings are out of range."},
        {"target frames above 2^40",
         [] (Project& p)
         {
             // The cast comes before the shift because 1 << 41 does not fit a 32-bit int. The
             // result is twice the limit of 2^40.
             clipB (p).processors =
                 tktest::pitchTimeProcessors (tktest::jsonObject ({{"targetFrames", (juce::int64) 1 << 41}}));
         },
         "Clip pitch/time settings are out of range."},
        {"active pitch keeps natural length",
         [] (Project& p) {
             // Pitch alone leaves the length as it is, so 1000 source frames still need 1000 on
             // the timeline.
             clipB (p).processors = tktest::pitchTimeProcessors (tktest::jsonObject ({{"pitchSemitones", 3}}));
         },
         nullptr},
        {"ratio 2 needs double length",
         [] (Project& p) {
             // A ratio of 2 asks for 1000 x 2 = 2000 timeline frames, but the clip still has 1000.
             clipB (p).processors = tktest::pitchTimeProcessors (tktest::jsonObject ({{"timeRatio", 2}}));
         },
         "Clip timeline duration does not match its source range."},
        {"ratio 2 with double length",
         [] (Project& p)
         {
             clipB (p).processors = tktest::pitchTimeProcessors (tktest::jsonObject ({{"timeRatio", 2}}));
             // B now runs from 2000 to 4000, with no later clip to collide with.
             clipB (p).timelineDurationFrames = 2000;
         },
         nullptr},
        {"processed audio of another length",
         [] (Project& p)
         {
             // The timeline length of 1000 is right for a pitch change; only the stored render, at
             // 999 frames, disagrees.
             clipB (p).processors = tktest::pitchTimeProcessors (tktest::jsonObject (
                 {{"pitchSemitones", 3}, {"processedSha256", tktest::fixedSha ('d')}, {"processedFrames", 999}}));
         },
         "Processed pitch/time audio does not match the clip length."},
        {"duration off by one", [] (Project& p) { clipB (p).timelineDurationFrames = 1001; },
         "Clip timeline duration does not match its source range."},
        {"start above 2^40", [] (Project& p) { clipB (p).timelineStartFrame = ((juce::int64) 1 << 40) + 1; },
         "Clip timeline duration does not match its source range."},
        {"fades exceed",
         [] (Project& p)
         {
             // 600 + 401 = 1001, one frame more than the clip has.
             clipB (p).fadeInFrames = 600;
             clipB (p).fadeOutFrames = 401;
         },
         "Clip fades exceed the clip."},
        {"fades fill the clip",
         [] (Project& p)
         {
             // 600 + 400 = 1000: the fades may meet but not overlap.
             clipB (p).fadeInFrames = 600;
             clipB (p).fadeOutFrames = 400;
         },
         nullptr},
        {"clip gain", [] (Project& p) { clipB (p).gainDb = 48.5; }, "Clip gain is out of range."},
        {"fade curve", [] (Project& p) { clipB (p).fadeCurve = "Linear"; }, "Clip fade curve is invalid."},
        {"touching clips", [] (Project& p) { clipB (p).timelineStartFrame = 1000; }, nullptr},
        {"same start", [] (Project& p) { clipB (p).timelineStartFrame = 0; },
         "A clip lies completely over another clip on one track."},
        {"inside another", [] (Project& p) { clipB (p) = tktest::makeClip (3, 100, 500); },
         "A clip lies completely over another clip on one track."},
        {"overlap without fades", [] (Project& p) { clipB (p).timelineStartFrame = 900; },
         "Overlapping clips on one track must crossfade over exactly their overlap."},
        {"overlap with one fade",
         [] (Project& p)
         {
             // B starts 100 frames before A ends. A's fade-out matches that overlap, but B has no
             // fade-in, and both are required.
             clipB (p).timelineStartFrame = 900;
             clipA (p).fadeOutFrames = 100;
         },
         "Overlapping clips on one track must crossfade over exactly their overlap."},
        {"overlap crossfaded",
         [] (Project& p)
         {
             // The overlap runs from 900 to 1000, so both fades must be exactly 100 frames.
             clipB (p).timelineStartFrame = 900;
             clipA (p).fadeOutFrames = 100;
             clipB (p).fadeInFrames = 100;
         },
         nullptr},
        {"third clip inside the crossfade",
         [] (Project& p)
         {
             clipB (p).timelineStartFrame = 900;
             clipA (p).fadeOutFrames = 100;
             clipB (p).fadeInFrames = 100;
             // The new clip runs from 950 to 2950 and so shares frames 950 to 1000 with both A and
             // B. It ends after B's end at 1900, so it does not lie completely over another clip,
             // which would give a different message.
             p.tracks[0].clips.push_back (tktest::makeClip (5, 950, 2000, 5000));
         },
         "Three clips overlap at once on one track."},
    };

    for (const auto& c : cases)
    {
        // Built anew for each row, so no change carries over to the next.
        auto project = baseProject();
        c.change (project);
        juce::String error;
        const bool valid = project.validate (error);
        if (c.message == nullptr)
            EXPECT_TRUE (valid) << c.name << ": " << error;
        else
        {
            EXPECT_FALSE (valid) << c.name;
            // Compares the whole message, so a row also fails if another rule rejects the project
            // first.
            EXPECT_EQ (error, juce::String (c.message)) << c.name;
        }
    }
}

// The timeline length is checked at the project rate: 10 source frames x 48000 / 44100 = 10.88,
// rounded to 11.
TEST (ProjectValidation, ConvertedLengthAcrossRates)
{
    auto project = tktest::makeProject ({tktest::makeTrack (1, {tktest::makeClip (2, 0, 11)})});
    project.projectSampleRate = 48000;
    project.tracks[0].clips[0].sourceOutFrame = 10;

    juce::String error;
    EXPECT_TRUE (project.validate (error)) << error;
    // Equal to the source length in frames, but one short after conversion, so it is refused.
    project.tracks[0].clips[0].timelineDurationFrames = 10;
    EXPECT_FALSE (project.validate (error));
}
