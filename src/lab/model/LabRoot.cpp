#include "lab/model/LabRoot.h"

#include "base/RuntimeConfig.h"

#include <cerrno>
#include <sys/stat.h>

namespace tonekiln::lab
{
juce::File labRootFolder()
{
    const auto configured = environmentValue ("TK_LAB_ROOT");

    if (configured.isNotEmpty())
        return isAbsolutePathText (configured) ? juce::File (configured) : juce::File();

    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto standard = documents.getChildFile ("KORVEL").getChildFile ("LAB");
    const auto earlier = documents.getChildFile ("Tone Kiln").getChildFile ("LAB");

    if (!standard.isDirectory() && earlier.isDirectory())
        return earlier;

    return standard;
}

juce::String visibleFileStem (const juce::String& text, int maxLength)
{
    auto stem = juce::File::createLegalFileName (text).trimCharactersAtStart (".");
    if (stem.isEmpty())
        stem = "Untitled";
    return stem.substring (0, maxLength);
}

juce::File createProjectFolder (const juce::File& labRoot, const juce::String& title)
{
    if (labRoot == juce::File() || !labRoot.createDirectory().wasOk() || !labRoot.isDirectory())
        return {};

    // ".." would otherwise make the hidden folder "..tkiln".
    const auto name = visibleFileStem (juce::File::createLegalFileName (title).trim(), 40).trim();

    // mkdir refuses an existing folder, so another process taking the same name between the
    // free-name test and the creation makes this pick the next free name instead of sharing.
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto folder = labRoot.getNonexistentChildFile (name, ".tkiln", false);

        if (::mkdir (folder.getFullPathName().toRawUTF8(), 0755) == 0)
            return folder;

        if (errno != EEXIST)
            return {};
    }

    return {};
}
} // namespace tonekiln::lab
