/*
 * Reads the engine's health and models replies into plain values, tolerating missing parts: an
 * absent flag counts as false and an absent list as empty.
 */
#include "engine/HealthReply.h"

#include "base/JsonReader.h"

namespace tonekiln
{
namespace
{
bool isTrue (const juce::var& v)
{
    // A var would also convert a nonzero number or the text "true" to true, so the type is tested
    // first.
    return v.isBool() && (bool) v;
}
} // namespace

HealthReply parseHealthReply (const juce::String& body)
{
    const auto health = tonekiln::parseJson (body);
    HealthReply reply;
    reply.instanceId = health.getProperty ("instanceId", {}).toString();
    reply.status = health.getProperty ("status", {}).toString();
    reply.fixedLoopLength = isTrue (health.getProperty ("capabilities", {}).getProperty ("fixedLoopLength", {}));
    reply.error = health.getProperty ("error", {});

    // getArray gives null for anything but an array, which leaves the profile list empty.
    if (const auto* backends = health.getProperty ("backends", {}).getArray())
        for (const auto& backend : *backends)
        {
            const auto adapter = backend.getProperty ("adapterId", {}).toString();
            if (adapter.isNotEmpty() && isTrue (backend.getProperty ("ready", {})))
                reply.readyProfiles.addIfNotAlreadyThere (adapter);
        }
    return reply;
}

bool listsMusicModel (const juce::String& body)
{
    const auto listed = tonekiln::parseJson (body).getProperty ("models", {});
    // One entry must meet all three conditions; a match that is not ready does not end the search.
    if (const auto* models = listed.getArray())
        for (const auto& model : *models)
            if (model.getProperty ("id", {}).toString() == "small-music" &&
                isTrue (model.getProperty ("installed", {})) && isTrue (model.getProperty ("qualified", {})))
                return true;
    return false;
}
} // namespace tonekiln
