// Feeds arbitrary bytes to the session-file reader as "session.json".
#include "session/SessionFile.h"

#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The process id keeps parallel fuzzing processes out of each other's folder.
    static const juce::File dir = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                      .getChildFile ("tk-fuzz-session-" + juce::String (::getpid()));
    // Each input starts from an empty folder, so a finding depends on that input alone.
    dir.deleteRecursively();
    dir.createDirectory();
    dir.getChildFile ("session.json").replaceWithData (data, size);

    juce::String notice;
    bool blocked = false;
    const auto record = tonekiln::readSessionFile (dir, notice, blocked);
    // The text is discarded; writing back whatever was read must simply not crash.
    tonekiln::sessionFileText (record);
    return 0;
}
