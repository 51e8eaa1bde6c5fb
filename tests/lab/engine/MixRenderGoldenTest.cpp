// The offline mix pinned sample for sample: a small project of mono and stereo clips with fades,
// gains and pans, rendered plain and with channel EQs, inserts and a master chain, compared by a
// hash of the output's bits. A change meant to leave the sound alone must keep both hashes.

#include <gtest/gtest.h>

#include <cstdint>

#include "MixTestProject.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/engine/MixRender.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "support/SampleHash.h"

using namespace tktest;

namespace
{
// Starts from the catalogue's defaults and overwrites the named settings, so the kind and each key
// must exist in the catalogue: neither lookup is checked. The instance id is built from the kind
// and not drawn at random, which makes two runs build equal projects.
EffectInstance insertOf (const char* kind, std::vector<std::pair<const char*, float>> settings = {})
{
    EffectInstance e;
    e.instanceId = juce::String ("fx-") + kind;
    e.kind = kind;
    const auto* spec = findEffectSpec (kind);
    e.parameters = spec->defaultValues();
    for (const auto& [key, value] : settings)
        e.parameters[(size_t) spec->indexOf (key)] = value;
    return e;
}

// Four tracks whose last clip ends at frame 30000. With effects off, the same clips, fades, gains
// and pans go through the plain path.
MixTestProject goldenProject (bool effects)
{
    MixTestProject p;
    const int frames = 30000;
    const auto mono = p.addMedia ({sineSamples (frames, 220.0, 48000.0, 0.7f)});
    const auto stereo =
        p.addMedia ({sineSamples (frames, 330.0, 48000.0, 0.5f), sineSamples (frames, 495.0, 48000.0, 0.6f)});
    const auto low =
        p.addMedia ({sineSamples (frames, 55.0, 48000.0, 0.9f), sineSamples (frames, 56.0, 48000.0, 0.9f)});

    p.addTrack (-3.0, -0.4);
    auto& a = p.addClip (0, mono, 0, 20000);
    a.fadeInFrames = 3000;
    a.fadeOutFrames = 5000;
    a.fadeCurve = "equal-power";
    // Starts 1000 frames after the first clip ends at 20000 and reads its source from frame 500,
    // so the track has a gap and a source offset.
    p.addClip (0, stereo, 21000, 9000, 500).gainDb = -4.5;

    p.addTrack (2.0, 0.7);
    auto& b = p.addClip (1, stereo, 1234, 25000);
    b.fadeInFrames = 700;
    b.fadeCurve = "s-curve";

    p.addTrack (-8.0, 0.0);
    p.addClip (2, low, 5000, 24000).gainDb = 3.0;

    // A full-length clip on a muted, hard-left track: it should add nothing, and if mute stopped
    // working both hashes would change.
    p.addTrack (0.0, -1.0).mute = true;
    p.addClip (3, mono, 0, 30000);

    if (effects)
    {
        // Tracks 0 and 1 get an EQ and inserts, track 2 an insert without EQ, and track 3 stays
        // bare, so the effects build meets tracks with and without chains.
        auto& t = p.project.tracks;
        t[0].channelEq.on = true;
        t[0].channelEq.bands[1].gainDb = 4.0;
        t[0].inserts = {insertOf ("stereo-filter", {{"cutoffHz", 2000.0f}}), insertOf ("delay", {{"timeMs", 90.0f}})};
        t[1].channelEq.on = true;
        t[1].channelEq.bands[3].gainDb = -5.0;
        t[1].inserts = {insertOf ("delay", {{"pingPong", 1.0f}, {"feedback", 0.5f}})};
        t[2].inserts = {insertOf ("rampart", {{"bandMode", 2.0f}})};
        p.project.masterGainDb = -1.5;
        p.project.masterInserts = {insertOf ("reverb", {{"mix", 0.2f}})};
    }
    return p;
}

/** Tracks whose chains match in part, as a project with an effect on every track has them: the
    same kinds in the same places with different settings, one chain in another order, a bypassed
    insert, channel EQs with different bands. */
MixTestProject sharedChainsProject()
{
    MixTestProject p;
    const int frames = 30000;
    const auto stereo =
        p.addMedia ({sineSamples (frames, 330.0, 48000.0, 0.5f), sineSamples (frames, 495.0, 48000.0, 0.6f)});
    const auto low =
        p.addMedia ({sineSamples (frames, 55.0, 48000.0, 0.9f), sineSamples (frames, 61.0, 48000.0, 0.8f)});

    // One entry per track, picked by the loop's index, as are the delays below. Settings not named
    // keep their defaults.
    const std::vector<std::vector<std::pair<const char*, float>>> filters{
        {{"cutoffHz", 2000.0f}},
        {{"cutoffHz", 700.0f}, {"resonance", 0.4f}},
        {{"type", 1.0f}, {"cutoffHz", 300.0f}},
        {{"cutoffHz", 5000.0f}, {"drive", 0.6f}, {"character", 2.0f}, {"mix", 0.7f}},
        {{"cutoffHz", 1200.0f}},
        {{"cutoffHz", 900.0f}, {"resonance", 0.2f}},
    };
    const std::vector<std::vector<std::pair<const char*, float>>> delays{
        {{"timeMs", 90.0f}},
        {{"timeMs", 140.0f}, {"feedback", 0.6f}},
        {{"timeMs", 60.0f}, {"pingPong", 1.0f}},
        {{"timeMs", 33.0f}, {"tone", 0.8f}},
        {{"timeMs", 250.0f}, {"mix", 0.5f}},
        {{"timeMs", 75.0f}},
    };
    for (int i = 0; i < 6; ++i)
    {
        // Gains step from 0 down to -10 dB and pans cycle through -0.3, 0 and 0.3. Clip i covers
        // frames 400i to 30000 - 600i, so track 5 plays from 2000 to 27000.
        auto& track = p.addTrack (-2.0 * i, 0.3 * (i % 3 - 1));
        p.addClip (i, i % 2 == 0 ? stereo : low, 400 * i, frames - 1000 * i).gainDb = -3.0;
        auto filter = insertOf ("stereo-filter", filters[(size_t) i]);
        auto delay = insertOf ("delay", delays[(size_t) i]);
        // A synced delay has its timeMs replaced by a time worked out from the tempo. With sync
        // off, the times listed above are the ones heard.
        delay.parameters[(size_t) findEffectSpec ("delay")->indexOf ("sync")] = 0.0f;
        // insertOf gives inserts of one kind the same id, so the track number is added to keep the
        // six filters, and the six delays, apart.
        filter.instanceId += juce::String (i);
        delay.instanceId += juce::String (i);
        track.inserts =
            i == 5 ? std::vector<EffectInstance>{delay, filter} : std::vector<EffectInstance>{filter, delay};
        // Set after the inserts are assigned, since it needs the first slot to exist. On track 4
        // that slot is the filter.
        track.inserts[0].bypass = i == 4;
        track.channelEq.on = i != 2;
        // Track i raises band i % 4 by 2 + i dB and cuts the next band by 4 dB, wrapping at four:
        // track 5 has band 1 at +7 and band 2 at -4. Track 3 leaves its second band at 0 dB, and
        // track 2 has bands set but its EQ off.
        track.channelEq.bands[(size_t) (i % 4)].gainDb = 2.0 + i;
        track.channelEq.bands[(size_t) ((i + 1) % 4)].gainDb = i == 3 ? 0.0 : -4.0;
    }
    return p;
}

// Builds without a registry and resets the nodes before the first frame. The 48000 frames run
// 18000 past the last possible clip end, so the effects' ringing is hashed too.
uint64_t hashOfRender (const MixTestProject& p)
{
    const auto snapshot = buildMixSnapshot (p.project, p.media, nullptr, false);
    snapshot->resetNodes();
    constexpr int frames = 48000;
    std::vector<float> left (frames), right (frames);
    // Two ranges, the second starting off the chunk grid.
    EXPECT_TRUE (renderMixRange (*snapshot, 0, 20001, left.data(), right.data()));
    // Continues on the same snapshot exactly where the first range stopped. Delays and reverbs
    // carry their state across the two calls, so neither the order nor the join may change.
    EXPECT_TRUE (renderMixRange (*snapshot, 20001, frames - 20001, left.data() + 20001, right.data() + 20001));
    // The left channel's hash is the starting value for the right channel's, which folds both into
    // one number.
    return hashSamples (hashSamples (sampleHashSeed, left), right);
}

uint64_t renderHash (bool effects)
{
    return hashOfRender (goldenProject (effects));
}
} // namespace

TEST (MixRenderGolden, PlainAndEffectsMixesKeepTheirOutput)
{
    const std::pair<bool, uint64_t> cases[] = {{false, 0x2a80e0b2b82b7fe5ull}, {true, 0x638ed48fed38630aull}};
    // On a mismatch the message renders again from a fresh project and prints the new hash in the
    // form the table uses.
    for (const auto& [effects, hash] : cases)
        EXPECT_EQ (renderHash (effects), hash)
            << (effects ? "effects" : "plain") << " now hashes to 0x" << std::hex << renderHash (effects) << "ull";
}

TEST (MixRenderGolden, TracksWithMatchingChainsKeepTheirOutput)
{
    const auto hash = hashOfRender (sharedChainsProject());
    EXPECT_EQ (hash, 0xb5c93b513b5a104dull) << "now hashes to 0x" << std::hex << hash << "ull";
}
