#pragma once

// "session.json": the generation side of the program kept across restarts. Worker thread only.

#include "engine/GenerationOptions.h"
#include "engine/GenerationSource.h"
#include "engine/LabGenerationRequest.h"

namespace tonekiln
{
struct SessionRecord
{
    juce::String prompt;
    juce::String selectedId;
    juce::String jobId;
    juce::String jobState;
    juce::String instanceId;
    bool submissionUnknown = false;
    double durationSec = 4.0;
    int variants = 4;
    juce::var selectedMetadata;
    GenerationOptions options;
    GenerationOptions jobOptions;
    GenerationSource source;
    GenerationSource jobSource;
    juce::var modeDrafts;
    LabGenerationRequest playRecipe;
    juce::String jobSurface{"kiln"};
    bool valuesLimited = false; // a number read was out of its range and was limited
};

/** Reads the session file of a state folder. A damaged file is set aside under a fresh
    "session.corrupt-<hex>.json" name and the defaults are returned with a notice; when it can be
    neither moved nor copied aside, `savingBlocked` is set so that the damaged original is never
    overwritten in this run. */
SessionRecord readSessionFile (const juce::File& stateDir, juce::String& notice, bool& savingBlocked);
SessionRecord readSessionFile (const juce::File& stateDir, juce::String& notice);

/** Writes the whole record atomically; false with the user's sentence in `error`. A file the disk did
    not confirm (its folder could not be synced) is written, with a sentence in `warning`, which is
    emptied first. */
bool writeSessionFile (const juce::File& stateDir, const SessionRecord& record, juce::String& error,
                       juce::String* warning = nullptr);

/** The exact text a record is written as (CR LF line ends). */
juce::String sessionFileText (const SessionRecord& record);

juce::var optionsToJson (const GenerationOptions& options);
juce::var sourceToJson (const GenerationSource& source);

/** The readers keep every number in its range (limitOptionRanges); `limited` is set when one was not. */
GenerationOptions optionsFromJson (const juce::var& value, bool* limited = nullptr);
GenerationSource sourceFromJson (const juce::var& value, bool* limited = nullptr);
juce::var playRecipeToJson (const LabGenerationRequest& recipe);

/** Reads a PLAY recipe; when it is unusable the fallback is taken. Either way the result is a text
    recipe without source. */
LabGenerationRequest playRecipeFromJson (const juce::var& value, const LabGenerationRequest& fallback,
                                         bool* limited = nullptr);

/** True for an empty job id or one of at most 128 letters, digits, "_" and "-". */
bool isStorableJobId (const juce::String& jobId);

inline constexpr juce::int64 maximumSessionFileBytes = 1048576;
} // namespace tonekiln
