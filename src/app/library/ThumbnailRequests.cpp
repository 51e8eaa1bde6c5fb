/*
 * Each call ends at once if peaks are cached, and otherwise repeats the request; two id sets limit
 * the extra steps to once per sound.
 */
#include "app/library/ThumbnailRequests.h"

#include "app/ScreenHost.h"
#include "library/WaveformCache.h"
#include "session/SessionController.h"

namespace tonekiln
{
void ThumbnailRequests::ensure (const LibrarySound& sound)
{
    auto& thumbnails = owner.getThumbnails();
    const auto& id = sound.artifactId;
    if (thumbnails.peaksFor (id) != nullptr)
        return;
    if (sound.audioReady && sound.file.existsAsFile())
    {
        if (thumbnailLocalSeen.insert (id).second)
            thumbnails.allowRetry (id);
        thumbnails.request (id);
        return;
    }
    thumbnails.request (id);
    // Being connected is tested first, so an offline call does not use up the sound's single
    // fetch.
    if (owner.getSession().connected && thumbnailFetchAsked.insert (id).second)
        owner.getController()->selectSound (id);
}
} // namespace tonekiln
