#pragma once

// The provenance record of a LAB render, the JSON file beside it ("<render file name>.provenance.json"):
// what was written, from which project revision, under which fixed policy, from which sources (the
// lineage) and with which mix settings.

#include <juce_core/juce_core.h>

#include "BounceResult.h"
#include "lab/model/Project.h"

namespace tonekiln::lab
{
inline constexpr const char* renderProvenanceSchema = "tonekiln.lab_render_provenance.v1";

/** Largest provenance record read; a larger file counts as unreadable. */
inline constexpr juce::int64 maximumProvenanceBytes = (juce::int64) 1 << 20;

/** The record's file beside a render. */
juce::File provenanceFileFor (const juce::File& render);

/** One text per insert in chain order: the kind, with " (bypassed)" for a bypassed insert. */
juce::var insertNamesJson (const std::vector<EffectInstance>& inserts);

/** The record of a finished render of the frozen project; result holds the written file, hash,
    frames, tail and peak, startFrame the first timeline frame rendered. */
juce::var renderProvenanceJson (const Project& frozen, bool usesEffectNodes, const BounceResult& result,
                                juce::int64 startFrame);

/** Writes a record (UTF-8 JSON over several lines with CRLF line ends) through a temporary that then
    takes the record's name. */
bool writeRenderProvenance (const juce::File& recordFile, const juce::var& record);

/** The record beside a render as a JSON object; void when it is missing, too large or not an object. */
juce::var readRenderProvenance (const juce::File& render);
} // namespace tonekiln::lab
