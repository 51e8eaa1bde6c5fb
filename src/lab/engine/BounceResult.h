#pragma once

// The outcome of an offline render, a bounce in place or a stem render: the written file, its hash,
// length, peak and provenance record, or the sentence that says why nothing was kept.

#include <juce_core/juce_core.h>

namespace tonekiln::lab
{
struct BounceResult
{
    bool ok = false;        // the WAV and its provenance record were both written
    juce::String message;   // the failure sentence; empty on success
    juce::String sha256;    // of the written file
    juce::File file;        // the render
    juce::File provenance;  // the record beside it
    juce::int64 frames = 0; // range length plus tailFrames
    int sampleRate = 0;     // project rate
    float peak = 0.0f;      // largest absolute sample written (linear)
    bool overFullScale = false;
    juce::int64 revision = 0; // project revision rendered
    juce::int64 tailFrames = 0;
};
} // namespace tonekiln::lab
