#pragma once

// The engine client's Library: keeping a sound, the retained list, retrieving a sound into the
// selection, and bouncing a LAB render into the Library. Blocks the session worker on its requests.

#include "engine/AnsweredNotice.h"
#include "engine/ArtifactCache.h"
#include "engine/BounceRequest.h"

namespace tonekiln
{
class EngineLibrary
{
public:
    /** `jobArtifacts` are the current job's results: retrieving one of them ends the review. */
    EngineLibrary (EngineClientState& state, const EngineClientSignals& signals, EngineConnection& connection,
                   ArtifactCache& artifacts, const juce::StringArray& jobArtifacts);

    void keepSound (const juce::String& artifactId);
    void refreshLibrary();
    /** Makes the sound local and selected. A retrieve the user asked for clears the notice on success;
        the connection's own fetch of the selected sound (`answerNotice` false) leaves it standing. */
    void retrieveSound (const juce::String& artifactId, bool answerNotice = true);
    void bounceToLibrary (const BounceCommand& command);

private:
    EngineClientState& state;
    const EngineClientSignals& signals;
    EngineConnection& connection;
    ArtifactCache& artifacts;
    const juce::StringArray& jobArtifacts;
    AnsweredNotice listingNotice;
};
} // namespace tonekiln
