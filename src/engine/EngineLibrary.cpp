/*
 * Works on the retained sounds: keeping one, relisting them, making one's audio available locally
 * and bouncing into the engine's library. The same sound can stand in several lists of the shared
 * state, so a changed one is passed to updateSoundCopies() and lookups go through findSound().
 * refreshLibrary() replaces the library list as a whole and follows a successful keep or bounce.
 * The artifact cache holds the engine's record for each id, which keepSound() and refreshLibrary()
 * bring up to date.
 */
#include "engine/EngineLibrary.h"

#include "base/HexIds.h"
#include "base/JsonReader.h"
#include "engine/EngineErrorText.h"
#include "engine/HttpTransport.h"
#include "engine/LibraryListing.h"

namespace tonekiln
{
namespace
{
bool containsSound (const SoundList& list, const juce::String& id)
{
    for (const auto& s : list)
        if (s.artifactId == id)
            return true;
    return false;
}
} // namespace

EngineLibrary::EngineLibrary (EngineClientState& s, const EngineClientSignals& sig, EngineConnection& c,
                              ArtifactCache& a, const juce::StringArray& j)
    : state (s), signals (sig), connection (c), artifacts (a), jobArtifacts (j)
{
}

void EngineLibrary::keepSound (const juce::String& givenId)
{
    const auto id = givenId.isNotEmpty() ? givenId : state.selectedId;

    auto sound = findSound (state, id);
    // A sound that is in no list can still be kept from its cached record, provided the id is a
    // well-formed hash.
    if (!sound && isSha256Hex (id))
        sound = artifacts.soundFromRecord (id);

    // The hash test also guards the request below, which puts the id into its path.
    if (!sound || !sound->audioReady || !isSha256Hex (sound->artifactId))
    {
        state.notice = "Select a ready sound first.";
        signals.publish();
        return;
    }

    if (sound->kept)
        return;

    if (!state.connected)
    {
        state.notice = "Connect to retain this sound.";
        signals.publish();
        return;
    }

    state.keeping = true;
    state.notice.clear();
    signals.publish();

    juce::var body (new juce::DynamicObject());
    body.getDynamicObject()->setProperty ("decision", "keep");
    const auto reply = httpPost (connection.endpoint(), "POST", "/v1/artifacts/" + sound->artifactId + "/feedback",
                                 body, engineRequestTimeoutMs);
    state.keeping = false;

    // Only 204 confirms the keep; even a 200 is treated as a failure, and the sound stays
    // unmarked.
    if (reply.status != 204)
    {
        state.notice = engineErrorText (reply);
        signals.publish();
        return;
    }

    // Marked locally as soon as the engine has agreed, so the sound shows as kept even if the
    // fetch or the listing below fails.
    auto kept = *sound;
    kept.kept = true;
    updateSoundCopies (state, kept);

    // The record is a shared object, so this changes the cached one in place. It receives the same
    // decision that was just posted.
    if (const auto record = artifacts.records().find (kept.artifactId);
        record != artifacts.records().end() && record->second.isObject())
        record->second.getDynamicObject()->setProperty ("feedback", body);

    if (!containsSound (state.library, kept.artifactId))
        state.library.push_back (kept);

    LibrarySound fresh = kept;
    // A failure here is not reported, because the keep itself has already succeeded.
    if (artifacts.fetchArtifact (kept.artifactId, fresh, true))
        updateSoundCopies (state, fresh);

    state.status = "Kept";
    signals.markDirty();
    signals.writeNow();
    refreshLibrary();
    signals.publish();
}

void EngineLibrary::refreshLibrary()
{
    if (!state.connected)
    {
        listingNotice.say (state.notice, "Connect to refresh retained sounds.");
        signals.publish();
        return;
    }

    if (!connection.ensureLease())
        return;

    const auto reply = httpGet (connection.endpoint(), "/v1/library", engineRequestTimeoutMs, maximumReplyBytes);
    if (!reply.succeeded())
    {
        listingNotice.say (state.notice, engineErrorText (reply));
        signals.publish();
        return;
    }

    const auto items = parseLibraryListing (reply.body);
    // Only a listing that could not be read stops here and leaves the old library in place; a
    // valid empty one goes on and empties it.
    if (!items)
    {
        listingNotice.say (state.notice, "Engine returned an invalid Library listing.");
        signals.publish();
        return;
    }
    listingNotice.answer (state.notice);

    // Built aside because the loop still looks up known sounds in the state, the old library among
    // them.
    SoundList listed;
    for (const auto& [item, record] : *items)
    {
        auto sound = item;
        sound.kept = true;
        artifacts.records()[sound.artifactId] = record;

        // Carries over the local file of a sound that is already ready. Without this, a refresh
        // would make fetched sounds look as if their audio were absent.
        if (const auto known = findSound (state, sound.artifactId); known && known->audioReady)
        {
            sound.file = known->file;
            sound.audioReady = true;
        }
        listed.push_back (sound);
    }

    state.library = listed;
    signals.publish();
}

void EngineLibrary::retrieveSound (const juce::String& artifactId, bool answerNotice)
{
    const auto known = findSound (state, artifactId);
    auto sound = known.value_or (LibrarySound{});

    // Local audio is tried first, so a known sound can be selected without a connection; the
    // engine is asked only when that fails.
    bool ready = known && artifacts.ensureLocalAudio (sound);
    if (!ready && state.connected)
        ready = artifacts.fetchArtifact (artifactId, sound, true);

    if (!ready)
    {
        // A notice that is already there is left standing, as it may say more than this general
        // one.
        if (state.notice.isEmpty())
            state.notice = "Sound could not be retrieved.";
        signals.publish();
        return;
    }

    updateSoundCopies (state, sound);
    // A sound found in none of the lists is added to one, so that later lookups by the selected id
    // succeed.
    if (!findSound (state, artifactId))
    {
        if (sound.kept)
            state.library.push_back (sound);
        else
            state.results.push_back (sound);
    }

    state.selected = sound;
    state.selectedId = artifactId;
    // Only opening a sound of the current job settles the pending review; selecting an older one
    // leaves it open.
    if (jobArtifacts.contains (artifactId))
        state.reviewPending = false;

    if (answerNotice)
        state.notice.clear();
    signals.markDirty();
    signals.publish();
}

void EngineLibrary::bounceToLibrary (const BounceCommand& command)
{
    // The new outcome is held back until it carries its message: a snapshot published by a failing
    // lease step must not show this request id without one.
    LibraryBounceOutcome outcome;
    outcome.requestId = command.requestId;
    outcome.name = command.name;

    if (!state.connected || !state.ready)
    {
        outcome.message = "Connect the sound engine first.";
        state.bounceOutcome = outcome;
        signals.publish();
        return;
    }

    if (!connection.ensureLease())
    {
        outcome.message = "The sound engine session is not available. Reconnect and try again.";
        state.bounceOutcome = outcome;
        signals.publish();
        return;
    }

    state.bounceOutcome = outcome;
    const auto reply =
        httpPost (connection.endpoint(), "POST", "/v1/library/bounce", buildBounceRequest (command), 120000);
    const auto parsed = tonekiln::parseJson (reply.body);
    const auto code = engineErrorCode (reply);
    const auto artifactId = parsed.getProperty ("artifactId", {}).toString();

    // A 404 without an error code is read as an engine that does not know this route. One with a
    // code comes from the route itself and gets the refusal text below.
    if (reply.status == 404 && code.isEmpty())
    {
        outcome.message = "This sound engine has no Bounce to Library yet. Install the engine and KORVEL from the "
                          "build with the bounce (b4bb2fc).";
    }
    else if ((reply.status == 200 || reply.status == 201) && isSha256Hex (artifactId))
    {
        // Success needs both the status and a well-formed id: a 200 without one ends up in the
        // refusal branch.
        outcome.succeeded = true;
        outcome.artifactId = artifactId;
    }
    else
    {
        // The engine's own message is preferred here, and the fixed sentences serve only when it
        // sent none.
        const auto message = parsed.getProperty ("error", {}).getProperty ("message", {}).toString();
        outcome.message = "Bounce to Library refused: " + (message.isNotEmpty() ? message : engineErrorText (reply));
    }

    // Published before the refresh, so the outcome shows without waiting for the listing and does
    // not depend on its success.
    state.bounceOutcome = outcome;
    signals.publish();
    if (outcome.succeeded)
        refreshLibrary();
}
} // namespace tonekiln
