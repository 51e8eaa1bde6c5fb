// Bouncing a LAB render into the Library and hearing back how it went.
#include "lab/workspace/render/LabRenderExport.h"

#include "base/AtomicFile.h"
#include "base/HexIds.h"
#include "base/JsonReader.h"
#include "lab/engine/Copy44k1.h"
#include "lab/engine/SafeFileName.h"

namespace tonekiln::lab
{
// Each check that fails says why on the status line and returns before a key is stored, so a
// refused bounce leaves an earlier one still waiting for its answer. When the request does go out,
// the outcome arrives later through onLibraryBounceResult.
void LabRenderExport::bounceToLibrary (const juce::File& render)
{
    if (!render.existsAsFile())
    {
        host.showRenderStatus ("The render file is no longer there: " + render.getFullPathName(), true);
        return;
    }
    if (!peers.bounceToLibrary)
    {
        host.showRenderStatus ("Bounce to Library needs the sound engine session.", true);
        return;
    }

    // If the record beside the render can't be read within the cap of 1 << 20 = 1048576 bytes,
    // record stays a void var. Its getProperty calls then return their defaults, so that case ends
    // at the lineage check below.
    juce::var record;
    juce::MemoryBlock bytes;
    if (readFileCapped (render.getSiblingFile (render.getFileName() + ".provenance.json"), (juce::int64) 1 << 20,
                        bytes))
        record = parseJson (bytes.toString());
    const auto lineage = record.getProperty ("lineage", {});
    if (!lineage.isObject())
    {
        host.showRenderStatus ("This render has no LAB provenance, so it cannot be bounced to the Library.", true);
        return;
    }
    const auto* sources = lineage.getProperty ("sources", {}).getArray();
    if (sources == nullptr || sources->isEmpty())
    {
        host.showRenderStatus ("This render has no audible sources to record.", true);
        return;
    }

    // A render at 44100 Hz is sent as it is; one at 48000, or whose record names no rate and so
    // reads as 0, goes as a 44.1 kHz copy. A usable copy from before is reused, and the render
    // file itself stays as it was.
    auto toSend = render;
    if ((double) record.getProperty ("output", {}).getProperty ("sampleRate", 0) != 44100.0)
    {
        toSend = copy44k1FileFor (render);
        juce::String error;
        if (!isUsable44k1Copy (render, toSend) && !write44k1Copy (render, toSend, error))
        {
            host.showRenderStatus (error, true);
            return;
        }
    }

    const auto projectRecord = record.getProperty ("project", {});
    const auto name = safeFileStem (projectRecord.getProperty ("title", {}).toString() + "_r" +
                                    projectRecord.getProperty ("revision", {}).toString());
    // Only the newest key is kept: a second bounce replaces it, and the answer to the first is
    // then ignored.
    pendingLibraryBounceKey = "lab-" + newHexId32().substring (0, 12) + "-bounce";
    peers.bounceToLibrary (toSend, name, lineage, pendingLibraryBounceKey);
    host.showRenderStatus ("Sending " + name + " to the Library...", false);
}

void LabRenderExport::onLibraryBounceResult (const juce::String& requestId, bool succeeded, const juce::String& name,
                                             const juce::String& error)
{
    // With no bounce waiting the stored key is empty, so an empty requestId would match it without
    // the first test.
    if (requestId.isEmpty() || requestId != pendingLibraryBounceKey)
        return;
    // Clearing the key makes a repeated answer to the same request fall out at the test above.
    pendingLibraryBounceKey.clear();
    if (succeeded)
        host.showRenderStatus ("In the Library as " + name + ": PLAY, KILN and the Library can use it now.", false);
    else
        host.showRenderStatus (error, true);
}
} // namespace tonekiln::lab
