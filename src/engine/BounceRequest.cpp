/*
 * Builds the JSON body of a bounce, which names the render by its full path instead of carrying
 * the audio, and always asks for it to be kept.
 */
#include "engine/BounceRequest.h"

namespace tonekiln
{
juce::var buildBounceRequest (const BounceCommand& command)
{
    auto* body = new juce::DynamicObject();
    body->setProperty ("schema", "tonekiln.bounce_request.v1");
    body->setProperty ("requestId", command.requestId);
    body->setProperty ("path", command.wav.getFullPathName());
    body->setProperty ("keep", true);
    body->setProperty ("lineage", command.lineage);
    if (command.name.isNotEmpty())
        body->setProperty ("name", command.name);
    return juce::var (body);
}
} // namespace tonekiln
