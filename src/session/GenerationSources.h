#pragma once

// Checking a WAV before it may be the source of a variation, inpaint or continue, fitting a draft's
// region to a source, and the private copies of submitted sources in the state folder's "sources".

#include "engine/GenerationOptions.h"
#include "engine/GenerationSource.h"

namespace tonekiln
{
inline constexpr juce::int64 maximumSourceBytes = 268435456;

/** Reads the whole file once and checks it as a mono/stereo WAV of 0.05 to 120 s with finite samples.
    On success fills the source (path, title, length, SHA-256, 256 peaks, valid; no artifact, class or
    model) and, when asked, hands back the exact bytes checked. */
bool inspectSourceWav (const juce::File& wav, GenerationSource& source, juce::String& error,
                       juce::MemoryBlock* bytes = nullptr);

/** Fits a draft's region to a source of the given length: continue starts at its end, an inpaint
    region must lie inside it; text and variation are left alone. */
void fitRegionToSource (GenerationOptions& options, double sourceSeconds);

/** The private copy of a source: "sources/<sha256>.wav" in the state folder. */
juce::File privateSourceCopy (const juce::File& stateDir, const juce::String& sha256);

/** Makes sure the private copy holds the bytes; an intact existing copy is kept. Returns the
    sentence of the failure (folder, or writing), or empty. */
juce::String storePrivateSourceCopy (const juce::File& copy, const juce::MemoryBlock& bytes,
                                     const juce::String& folderError, const juce::String& writeError);
} // namespace tonekiln
