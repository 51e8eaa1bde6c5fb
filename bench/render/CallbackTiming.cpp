/*
 * Measures the device callback without a device, by calling the engine's output in a plain loop.
 * Each of the three mixes is built in memory, published to a clock of its own and played block by
 * block, after which the output's own timing statistics are read. Nothing is shared between the
 * runs, so one mix cannot affect the next. The percentiles are printed as a share of the time one
 * block lasts.
 */
#include "CallbackTiming.h"

#include <cmath>
#include <cstdio>

#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/engine/LabEngine.h"
#include "lab/engine/MixSnapshotBuilder.h"

using namespace tonekiln::lab;

namespace
{
constexpr int rate = 48000;
constexpr int blockFrames = 256;

/** What each track (and MASTER) carries beside its clip. */
enum class Processing
{
    none,
    eqFilterDelay, // a channel EQ, a stereo filter and a delay on every track
    rampart        // one RAMPART on every track and on MASTER
};

// The kind must be in the catalogue, as the spec is used without a check. Each call makes a new
// id, so inserts of the same kind stay distinct.
EffectInstance insertOf (const char* kind)
{
    EffectInstance instance;
    instance.instanceId = newUuidString();
    instance.kind = kind;
    instance.parameters = findEffectSpec (kind)->defaultValues();
    return instance;
}

/** Stereo tones of 30 s, one per track, each track panned and at its own gain. */
void makeProject (Project& project, MediaMap& media, int trackCount, Processing processing)
{
    project.projectSampleRate = rate;
    const int frames = 30 * rate;
    for (int t = 0; t < trackCount; ++t)
    {
        auto decoded = std::make_shared<DecodedAsset>();
        // A made-up key, not a hash of the audio: the track number in hex, padded to 64 digits, so
        // t = 15 ends in 10. Media map, asset and clip must all carry the same key for the clip to
        // find its samples.
        decoded->sha256 = juce::String::toHexString (t + 1).paddedLeft ('0', 64);
        decoded->channels = 2;
        decoded->sampleRate = rate;
        decoded->frames = frames;
        decoded->audio.setSize (2, frames);
        for (int c = 0; c < 2; ++c)
        {
            auto* samples = decoded->audio.getWritePointer (c);
            // Every channel gets its own pitch: track 0 has 55 Hz left and 110 Hz right, and the
            // last of 24 tracks reaches 2640 Hz, far below half the sample rate.
            const auto hz = 55.0 * (t + 1) * (c + 1);
            for (int i = 0; i < frames; ++i)
                samples[i] = 0.1f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / rate);
        }
        media[decoded->sha256] = decoded;

        Asset asset;
        asset.sha256 = decoded->sha256;
        asset.path = "assets/" + asset.sha256 + ".wav";
        asset.sampleRate = rate;
        asset.channels = 2;
        asset.frames = frames;
        project.assets.push_back (asset);

        Track track;
        track.trackId = "track-" + juce::String (t);
        track.gainDb = -6.0 - t * 0.5;
        // Pan repeats every five tracks: -0.8, -0.4, 0, 0.4, 0.8.
        track.pan = (t % 5) * 0.4 - 0.8;
        Clip clip;
        clip.clipId = "clip-" + juce::String (t);
        clip.assetSha256 = asset.sha256;
        clip.timelineDurationFrames = frames;
        clip.sourceOutFrame = frames;
        clip.fadeInFrames = 4800;
        clip.fadeOutFrames = 4800;
        track.clips.push_back (clip);
        if (processing == Processing::eqFilterDelay)
        {
            track.inserts = {insertOf ("stereo-filter"), insertOf ("delay")};
            track.channelEq.on = true;
        }
        if (processing == Processing::rampart)
            track.inserts = {insertOf ("rampart")};
        project.tracks.push_back (track);
    }
    if (processing == Processing::rampart)
        project.masterInserts = {insertOf ("rampart")};
}

CallbackStats measure (int trackCount, Processing processing)
{
    Project project;
    MediaMap media;
    makeProject (project, media, trackCount, processing);

    MixClock clock;
    LabEngine::Output output (clock);
    EffectNodeRegistry registry (true);
    // The mix is published and the output prepared before the clock starts, so the first block
    // pulled already has tracks to play.
    clock.publish (buildLiveMixSnapshot (project, media, registry));
    output.prepareToPlay (blockFrames, rate);
    clock.play();

    juce::AudioBuffer<float> buffer (2, blockFrames);
    // The count goes 256 past the ring's slots, so with one slot per callback the start-up blocks
    // are overwritten. It must stay below 5625 blocks, the 30 s of the clips, or silence would be
    // timed as well.
    for (int i = 0; i < CallbackTimingRing::slotCount + 256; ++i)
        output.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, blockFrames));
    return output.timingStats();
}

void print (const char* name, double ms)
{
    // One block lasts 1000 * 256 / 48000 = 5.33 ms, so a callback of 0.8 ms prints 0.1500, and 1
    // would use up the whole period.
    const auto periodMs = 1000.0 * blockFrames / rate;
    std::printf ("%s: %.4f ratio\n", name, ms / periodMs);
}
} // namespace

void reportCallbackTiming()
{
    const auto plain = measure (16, Processing::none);
    print ("lab_callback_p50", plain.p50Ms);
    print ("lab_callback_p99", plain.p99Ms);
    const auto effects = measure (16, Processing::eqFilterDelay);
    print ("lab_callback_fx_p50", effects.p50Ms);
    print ("lab_callback_fx_p99", effects.p99Ms);
    const auto rampart = measure (24, Processing::rampart);
    print ("lab_callback_rampart24_p50", rampart.p50Ms);
    print ("lab_callback_rampart24_p99", rampart.p99Ms);
    std::fflush (stdout);
}
