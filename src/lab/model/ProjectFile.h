#pragma once

// The project document "tonekiln.lab_project.v1": the writer, the field-by-field reader (which ends
// with the project's validation) and their per-record helpers. The same document is "project.json",
// the "project" member of a recovery journal and the source of a stem cache name.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
inline constexpr const char* projectSchemaId = "tonekiln.lab_project.v1";

/** The document of a project as a JSON object. Pure: the same project always gives the same document,
    key order included. */
juce::var projectToJson (const Project& project);

/** The document as text through the program's JSON writer: the multi-line form with "\n" line ends
    (project.json), or one line (recovery journal, stem cache name). */
juce::String projectToJsonText (const Project& project, bool oneLine = false);

/** Reads a parsed document. On success the project is replaced and true is returned; on failure
    error holds one sentence and the project is unchanged. */
bool projectFromJson (const juce::var& document, Project& project, juce::String& error);

/** Parses JSON text with the framework's parser, first refusing integer literals too long for
    64 bits (the parser would wrap them silently). On failure the result carries the parser's message. */
juce::Result parseProjectJson (const juce::String& text, juce::var& document);

//==============================================================================
// Helpers for one record; readers fill the record they are given and set error on failure.

bool insertChainFromJson (const juce::var& value, std::vector<EffectInstance>& chain, juce::String& error);
juce::var insertChainToJson (const std::vector<EffectInstance>& chain);

bool effectInstanceFromJson (const juce::var& value, EffectInstance& instance, juce::String& error);
juce::var effectInstanceToJson (const EffectInstance& instance);

bool channelEqFromJson (const juce::var& value, ChannelEq& eq, juce::String& error);
juce::var channelEqToJson (const ChannelEq& eq);

/** True when the value is an integer or a real, finite and within the inclusive bounds; gives its value. */
bool numberInRange (const juce::var& value, double minimum, double maximum, double& result);
} // namespace tonekiln::lab
