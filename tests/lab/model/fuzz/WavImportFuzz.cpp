// Feeds arbitrary bytes to the WAV import as a ".wav" file and checks its promises: an accepted
// file is stored byte for byte and decodes; a refused one leaves nothing behind.

#include "lab/model/MediaDecoding.h"
#include "lab/model/MediaImport.h"

#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace
{
/** A private folder for this process, removed at exit. */
struct WorkFolder
{
    WorkFolder()
    {
        folder.deleteRecursively();
        folder.createDirectory();
    }
    ~WorkFolder() { folder.deleteRecursively(); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("tk-fuzz-wav-" + juce::String ((int) ::getpid()));
};

const juce::File& workFolder()
{
    static const WorkFolder work;
    return work.folder;
}

void require (bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto source = workFolder().getChildFile ("input.wav");
    const auto target = workFolder().getChildFile ("project");
    target.deleteRecursively();

    {
        juce::FileOutputStream out (source);
        out.setPosition (0);
        out.truncate();
        out.write (data, size);
    }

    const auto result = tonekiln::lab::importWavIntoProject (source, target);
    const auto stored = target.getChildFile ("assets").findChildFiles (juce::File::findFiles, false);

    if (!result.ok)
    {
        require (result.error.isNotEmpty());
        require (stored.isEmpty());
        return 0;
    }

    require (stored.size() == 1);
    juce::MemoryBlock copy;
    require (stored[0].loadFileAsData (copy));
    require (copy.getSize() == size && std::memcmp (copy.getData(), data, size) == 0);
    require (result.asset.channels == 1 || result.asset.channels == 2);
    require (result.asset.sampleRate >= 8000 && result.asset.sampleRate <= 384000);
    require (result.asset.frames >= 1);

    const auto decoded = tonekiln::lab::decodeProjectAsset (target, result.asset, 48000);
    require (decoded.status == 0 && decoded.asset != nullptr);
    require (decoded.asset->audio.getNumSamples() == decoded.asset->frames);
    return 0;
}
