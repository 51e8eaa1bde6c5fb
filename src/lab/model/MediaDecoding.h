#pragma once

// Decoding of project media: one Asset of a project folder verified against its record and held in
// memory at the project rate, with a peak value per 256 frames. A DecodedAsset never changes once made
// and is shared, only for reading, by every thread that plays it.

#include "lab/model/Project.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace tonekiln::lab
{
struct DecodedAsset
{
    juce::String sha256;
    int channels = 0;
    int sampleRate = 0;             // the project rate the audio is held at
    juce::int64 frames = 0;         // length at that rate
    juce::AudioBuffer<float> audio; // channels x frames
    std::vector<float> peaks;       // largest absolute sample of all channels per 256 frames
};

struct DecodeResult
{
    enum Status
    {
        success = 0,
        mediaMissing = 1,
        hashMismatch = 2,
        otherFailure = 3
    };

    int status = otherFailure;
    juce::String message;                      // one sentence on failure, empty on success
    std::shared_ptr<const DecodedAsset> asset; // set only on success
};

/** Verifies the asset's file in the project folder against its record and decodes it at the project
    rate. Reads only; never changes the asset or the folder. */
DecodeResult decodeProjectAsset (const juce::File& projectFolder, const Asset& asset, int projectSampleRate);
} // namespace tonekiln::lab
