#pragma once

// Turning a WAV file into project media: checked, copied byte for byte into the target folder's
// "assets" under the SHA-256 of its bytes through a temporary, verified again, and described as an Asset.

#include "lab/model/Project.h"

namespace tonekiln::lab
{
struct ImportResult
{
    bool ok = false;
    juce::String error;         // one sentence for the user when ok is false
    Asset asset;                // the stored media when ok
    bool alreadyStored = false; // an identical copy was already there and was reused
    juce::String warning;       // when ok: the disk did not confirm the stored copy (its folder could not be synced)
};

/** Imports a WAV file into the "assets" folder of the target folder (a project or staging folder).
    Never changes the source; a refusal leaves no file behind and never changes a stored file that
    already had the right content. */
ImportResult importWavIntoProject (const juce::File& source, const juce::File& targetFolder);
} // namespace tonekiln::lab
