/*
 * Builds a project in memory together with the decoded audio its assets refer to, and reads
 * finished WAV files back for checking. A test adds media, gets an id back, places it on a track
 * by that id, edits the public project where needed, and then asks for a snapshot. The id ties
 * together the asset list, the decoded media map and the clips. A snapshot is built from the
 * project as it stands at the call, so edits have to come first.
 */
#pragma once

// A small project of generated media for offline render tests: tracks, clips and inserts over
// decoded assets that exist only in memory.

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

#include "base/HexIds.h"
#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/engine/MixSnapshotBuilder.h"
#include "lab/model/Project.h"

namespace tktest
{
class MixFixture
{
public:
    explicit MixFixture (int rate = 48000)
    {
        project = tonekiln::lab::Project::createNew ("Fixture", rate);
        // A distinctive number: tests expect 7 back in the bounce result, which a field left at
        // zero would not give.
        project.revision = 7;
    }

    /** Adds an asset (and its decoded media unless left out) of the given samples. */
    juce::String addMedia (int channels, juce::int64 frames, const std::function<float (int, juce::int64)>& sample,
                           bool decoded = true)
    {
        // The id is a hash of the counter, not of the samples, so two assets with the same audio
        // still get different ids.
        const auto sha = tonekiln::sha256Hex (&counter, sizeof (counter));
        ++counter;

        tonekiln::lab::Asset asset;
        asset.sha256 = sha;
        asset.path = "assets/" + sha + ".wav";
        asset.sampleRate = project.projectSampleRate;
        asset.channels = channels;
        asset.frames = frames;
        project.assets.push_back (asset);

        // Without this entry the project knows the asset but has no audio for it, which is how a
        // test makes a clip with missing media.
        if (decoded)
        {
            auto media = std::make_shared<tonekiln::lab::DecodedAsset>();
            media->sha256 = sha;
            media->channels = channels;
            media->sampleRate = project.projectSampleRate;
            media->frames = frames;
            media->audio.setSize (channels, (int) frames);
            for (int c = 0; c < channels; ++c)
                for (juce::int64 i = 0; i < frames; ++i)
                    media->audio.setSample (c, (int) i, sample (c, i));
            decodedMedia[sha] = media;
        }
        return sha;
    }

    juce::String addSine (juce::int64 frames, double hz, float level = 0.5f)
    {
        const double rate = project.projectSampleRate;
        // The channel number is added to the phase, so the second channel runs one radian ahead
        // and swapped or doubled channels would show.
        return addMedia (
            2, frames,
            [=] (int c, juce::int64 i)
            { return level * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) i / rate + c); });
    }

    // The reference points into the project's track vector, so finish with one track before adding
    // the next, which may move them all.
    tonekiln::lab::Track& addTrack (const juce::String& name)
    {
        tonekiln::lab::Track track;
        track.trackId = tonekiln::lab::newUuidString();
        track.name = name;
        project.tracks.push_back (track);
        return project.tracks.back();
    }

    // Places the whole asset on the timeline. The id must belong to an asset already added, as its
    // length sets the duration and the source end.
    tonekiln::lab::Clip& addClip (tonekiln::lab::Track& track, const juce::String& sha, juce::int64 start)
    {
        const auto* asset = project.findAsset (sha);
        tonekiln::lab::Clip clip;
        clip.clipId = tonekiln::lab::newUuidString();
        clip.assetSha256 = sha;
        clip.timelineStartFrame = start;
        clip.timelineDurationFrames = asset->frames;
        clip.sourceOutFrame = asset->frames;
        track.clips.push_back (clip);
        return track.clips.back();
    }

    static tonekiln::lab::EffectInstance effect (const juce::String& kind, bool bypass = false)
    {
        tonekiln::lab::EffectInstance e;
        e.instanceId = tonekiln::lab::newUuidString();
        e.kind = kind;
        e.bypass = bypass;
        // Values are stored in the order of the effect's spec, which lets delay() replace single
        // ones through indexOf.
        e.parameters = tonekiln::lab::findEffectSpec (kind)->defaultValues();
        return e;
    }

    /** A delay without tempo sync, with the given time and feedback. */
    static tonekiln::lab::EffectInstance delay (float timeMs, float feedback)
    {
        auto e = effect ("delay");
        const auto* spec = tonekiln::lab::findEffectSpec ("delay");
        e.parameters[(size_t) spec->indexOf ("sync")] = 0.0f;
        e.parameters[(size_t) spec->indexOf ("timeMs")] = timeMs;
        e.parameters[(size_t) spec->indexOf ("feedback")] = feedback;
        return e;
    }

    std::shared_ptr<tonekiln::lab::MixSnapshot> snapshot() const
    {
        return tonekiln::lab::buildMixSnapshot (project, decodedMedia, nullptr, false);
    }

    tonekiln::lab::Project project;
    tonekiln::lab::MediaMap decodedMedia;

private:
    int counter = 1;
};

/** Both channels of a WAV file, with its format. */
struct WavContents
{
    bool readable = false;
    int channels = 0, bits = 0;
    bool isFloat = false;
    double sampleRate = 0.0;
    juce::AudioBuffer<float> audio;
};

inline WavContents readWav (const juce::File& file)
{
    WavContents w;
    juce::WavAudioFormat wav;
    // The reader takes over the stream; the true flag has it deleted as well when no reader can be
    // made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return w;
    w.readable = true;
    w.channels = (int) reader->numChannels;
    w.bits = (int) reader->bitsPerSample;
    w.isFloat = reader->usesFloatingPointData;
    w.sampleRate = reader->sampleRate;
    w.audio.setSize (w.channels, (int) reader->lengthInSamples);
    reader->read (&w.audio, 0, (int) reader->lengthInSamples, 0, true, true);
    return w;
}
} // namespace tktest
