#include "refengine/engine/EnginePaths.h"

#include "base/RuntimeConfig.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tonekiln::refengine
{
namespace
{
juce::String homeFolder()
{
    const auto home = environmentValue ("HOME");
    if (isAbsolutePathText (home))
        return home;
    if (const auto* entry = ::getpwuid (::getuid()); entry != nullptr && entry->pw_dir != nullptr)
        if (isAbsolutePathText (entry->pw_dir))
            return entry->pw_dir;
    return {};
}
} // namespace

juce::File discoveryFolder()
{
    const auto overridden = environmentValue ("TK_ENGINE_DISCOVERY_DIR");
    if (overridden.isNotEmpty())
        return isAbsolutePathText (overridden) ? juce::File (overridden) : juce::File();
    const auto home = homeFolder();
    return home.isEmpty() ? juce::File() : juce::File (home).getChildFile (".local/state/tk-engine");
}

juce::File defaultDataDirectory()
{
    const auto explicitFolder = environmentValue ("TK_ENGINE_DATA_DIR");
    if (explicitFolder.isNotEmpty())
        return isAbsolutePathText (explicitFolder) ? juce::File (explicitFolder) : juce::File();
    const auto state = environmentValue ("TK_CLIENT_STATE_DIR");
    if (isAbsolutePathText (state))
        return juce::File (state).getChildFile ("Library");
    const auto discovery = discoveryFolder();
    return discovery == juce::File() ? juce::File() : discovery.getChildFile ("store");
}

bool createPrivateFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;
    if (!folder.getParentDirectory().isDirectory() && !folder.getParentDirectory().createDirectory())
        return false;
    return ::mkdir (folder.getFullPathName().toRawUTF8(), 0700) == 0 || folder.isDirectory();
}
} // namespace tonekiln::refengine
