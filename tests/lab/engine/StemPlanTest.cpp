/*
 * Checks that a track's stem is that track as it sounds in the mix, and that finished stems are
 * reused. prepareStemPlan names the cache file after a key and looks for that file; if it is
 * absent the plan carries a snapshot for renderStem to bounce, and if it is present renderStem
 * returns the file as it is. Stems span the whole project, so they can be summed frame by frame.
 */
#include "lab/engine/StemPlan.h"
#include "MixTestProject.h"
#include "lab/engine/MixRender.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/engine/RenderProvenance.h"
#include "lab/engine/StemRender.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
using namespace tonekiln::lab;
using namespace tktest;

// Gives one vector per channel. Data that cannot be read as WAV gives no channels, which the
// caller's size check catches.
std::vector<std::vector<float>> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes over the released stream; the true has it deleted if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    std::vector<std::vector<float>> channels;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        channels.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    return channels;
}

struct Stems : ::testing::Test
{
    TempFolder temp;
    juce::File cache = temp.child ("Drag Out/.stem-cache");
    MixTestProject p;

    Stems()
    {
        p.project.title = "Song";
        p.addTrack (-3.0, 0.4).name = "Bass";
        p.addTrack (1.5, -0.6).name = "Keys";
        const auto low = p.addMedia ({sineSamples (20000, 110.0, 48000.0)});
        const auto high = p.addMedia ({sineSamples (20000, 660.0, 48000.0), sineSamples (20000, 990.0, 48000.0)});
        // Bass fills frames 200 to 9200 and Keys 5000 to 20000, so the project is 20000 frames
        // long and the two overlap from 5000 to 9200.
        p.addClip (0, low, 200, 9000).gainDb = -2.0;
        p.addClip (1, high, 5000, 15000, 100);
    }

    const juce::String& trackId (int index) const { return p.project.tracks[(size_t) index].trackId; }
};

TEST_F (Stems, StemsOfAProjectSumToItsMix)
{
    // The EQ on Keys makes the mix an effects build, which pans Bass per track; with a stereo clip
    // beside its mono one, a plain build of the Bass stem alone would pan each clip its own way.
    struct Row
    {
        const char* name;
        bool bassHoldsStereo;
    };
    for (const auto row : {Row{"mono track", false}, Row{"mono and stereo clips on a panned track", true}})
    {
        SCOPED_TRACE (row.name);
        auto project = p.project;
        project.tracks[0].mute = true; // a muted track still gives its stem
        project.tracks[1].channelEq.on = true;
        project.tracks[1].channelEq.bands[1].gainDb = 9.0;
        if (row.bassHoldsStereo)
        {
            auto stereo = project.tracks[1].clips[0];
            stereo.clipId = "bass-stereo";
            stereo.timelineStartFrame = 12000;
            stereo.timelineDurationFrames = 6000;
            project.tracks[0].clips.push_back (stereo);
        }

        // Each row has its own cache, as a stem kept from the first row would make the plan cached
        // and give no snapshot to test.
        const auto rowCache = cache.getSiblingFile (row.name);
        std::vector<std::vector<float>> sum;
        for (int t = 0; t < 2; ++t)
        {
            const auto plan = prepareStemPlan (project, trackId (t), p.media, rowCache);
            ASSERT_FALSE (plan.cached);
            ASSERT_NE (plan.snapshot, nullptr);
            // Bass ends sooner, but its stem runs to the project's end so that it lines up with
            // the other one.
            EXPECT_EQ (plan.snapshot->lengthFrames, 20000);
            const auto result = renderStem (plan, nullptr);
            ASSERT_TRUE (result.ok) << result.message;
            const auto stem = readWav (result.file);
            ASSERT_EQ (stem.size(), 2u);
            ASSERT_GE (stem[0].size(), 20000u);
            if (sum.empty())
                sum = stem;
            else
                for (size_t c = 0; c < 2; ++c)
                    for (size_t i = 0; i < 20000; ++i)
                        sum[c][i] += stem[c][i];
        }
        EXPECT_EQ (sum[0][100], 0.0f); // silence before the first clip

        // Muting does not affect a stem but does silence the track in the mix, so it is lifted
        // before the reference is built.
        project.tracks[0].mute = false;
        const auto snapshot = buildMixSnapshot (project, p.media, nullptr, false);
        std::vector<float> left (20000), right (20000);
        snapshot->resetNodes();
        ASSERT_TRUE (renderMixRange (*snapshot, 0, 20000, left.data(), right.data()));
        for (size_t i = 0; i < 20000; ++i)
        {
            ASSERT_NEAR (sum[0][i], left[i], 1e-6f) << i;
            ASSERT_NEAR (sum[1][i], right[i], 1e-6f) << i;
        }
    }
}

TEST_F (Stems, KeyFollowsTheSoundNotTheNameOrRevision)
{
    const auto key = mixSignature (p.project, trackId (0));
    EXPECT_EQ (key.length(), 32);
    EXPECT_EQ (mixSignature (p.project, trackId (0)), key);

    // None of these changes the stem: mute and the other track's solo are ignored, and master gain
    // is not part of it, so the cached file stays valid.
    const std::vector<std::pair<const char*, std::function<void (Project&)>>> same = {
        {"title", [] (Project& x) { x.title = "Other"; }},
        {"revision", [] (Project& x) { x.revision = 99; }},
        {"mute", [] (Project& x) { x.tracks[0].mute = true; }},
        {"solo other", [] (Project& x) { x.tracks[1].solo = true; }},
        {"master", [] (Project& x) { x.masterGainDb = -6.0; }},
    };
    for (const auto& [name, change] : same)
    {
        auto changed = p.project;
        change (changed);
        EXPECT_EQ (mixSignature (changed, trackId (0)), key) << name;
    }

    // A key may change without an audible difference, as with the track's name or the zoom; that
    // costs a new render and nothing more. A longer project counts because the stem's length
    // follows it: 10 more frames on Keys make the Bass stem 20010 long.
    const std::vector<std::pair<const char*, std::function<void (Project&)>>> different = {
        {"move", [] (Project& x) { x.tracks[0].clips[0].timelineStartFrame += 1; }},
        {"gain", [] (Project& x) { x.tracks[0].gainDb = 0.0; }},
        {"name", [] (Project& x) { x.tracks[0].name = "Sub"; }},
        {"tempo", [] (Project& x) { x.tempoBpm = 120.0; }},
        {"longer project", [] (Project& x) { x.tracks[1].clips[0].timelineDurationFrames += 10; }},
        {"ui", [] (Project& x) { x.uiState.pixelsPerSecond = 50.0; }},
    };
    for (const auto& [name, change] : different)
    {
        auto changed = p.project;
        change (changed);
        EXPECT_NE (mixSignature (changed, trackId (0)), key) << name;
    }
}

TEST_F (Stems, CachedAndEmptyPlans)
{
    const auto first = prepareStemPlan (p.project, trackId (1), p.media, cache);
    EXPECT_EQ (first.stemName, "Song - Keys stem");
    EXPECT_EQ (first.file, cache.getChildFile (first.cacheKey + ".wav"));
    EXPECT_TRUE (first.project.masterInserts.empty());
    ASSERT_TRUE (renderStem (first, nullptr).ok);

    const auto record = readRenderProvenance (first.file);
    const auto stem = record.getProperty ("stem", {});
    EXPECT_EQ (stem.getProperty ("trackId", {}).toString(), trackId (1));
    EXPECT_EQ (stem.getProperty ("trackName", {}).toString(), "Keys");
    EXPECT_EQ (stem.getProperty ("cacheKey", {}).toString(), first.cacheKey);
    EXPECT_TRUE (stem.getProperty ("policy", {}).toString().startsWith ("One track as it sounds in the mix"));
    EXPECT_TRUE (provenanceFileFor (first.file).loadFileAsString().contains ("\r\n"));

    // The same project gives the same key, and the file is there now, so the plan is cached and no
    // snapshot is built.
    const auto again = prepareStemPlan (p.project, trackId (1), p.media, cache);
    EXPECT_TRUE (again.cached);
    EXPECT_EQ (again.snapshot, nullptr);
    const auto reused = renderStem (again, nullptr);
    EXPECT_TRUE (reused.ok);
    EXPECT_EQ (reused.file, first.file);
    // A reused stem comes back without a hash, so a caller that needs one must compute it.
    EXPECT_TRUE (reused.sha256.isEmpty());

    // Refused plans have an empty file instead of raising an error: an unknown track here, no
    // cache folder in the next line.
    EXPECT_EQ (prepareStemPlan (p.project, "gone", p.media, cache).file, juce::File());
    EXPECT_EQ (prepareStemPlan (p.project, trackId (0), p.media, juce::File()).file, juce::File());
    EXPECT_EQ (stemCacheFolder (juce::File()), juce::File());
    EXPECT_EQ (renderStem (StemPlan{}, nullptr).message, "That track no longer exists.");

    p.project.tracks[0].clips.clear();
    EXPECT_EQ (renderStem (prepareStemPlan (p.project, trackId (0), p.media, cache), nullptr).message,
               "That track has no clips: there is no stem to render.");
    // Without a title the name begins at the track, with no dangling dash.
    p.project.title = {};
    EXPECT_EQ (prepareStemPlan (p.project, trackId (0), p.media, cache).stemName, "Bass stem");
}
} // namespace
