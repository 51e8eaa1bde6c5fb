#pragma once

// How the self-check runners write their results: proof JSON files and PNG snapshots.

#include <juce_gui_basics/juce_gui_basics.h>

namespace tonekiln
{
/** Replaces the file with the object as indented JSON text with CRLF line ends; false when it could
    not be written. */
bool writeProofJson (const juce::File& file, const juce::var& object);

/** A PNG of the component's local bounds rendered at the scale, through a 16384-byte buffered file
    stream; nothing is written when the file cannot be opened. */
void writeComponentPng (juce::Component& component, const juce::File& file, float scale = 1.0f);

/** The name prefix-WxH.png. */
juce::String sizedSnapshotName (const juce::String& prefix, int width, int height);

/** Sets a key of a JSON object, keeping its place when it is already there. */
void setProofKey (juce::var& object, const juce::Identifier& key, const juce::var& value);

/** A new, empty JSON object. */
juce::var newProofObject();
} // namespace tonekiln
