/*
 * Works out the per-user folders from environment variables and the home folder, and creates
 * folders with set modes. An empty juce::File stands for "no usable folder", and callers must test
 * for it.
 */
#include "refengine/engine/EnginePaths.h"

#include "base/RuntimeConfig.h"

#include <cerrno>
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
    // HOME wins when it is absolute; otherwise the user's entry in the password database is tried.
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
    // A relative override gives an empty result instead of falling back to the home folder, so a
    // wrong setting shows up.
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
    // Unlike the explicit folder above, a relative or unset value here just moves on to the
    // discovery folder.
    if (isAbsolutePathText (state))
        return juce::File (state).getChildFile ("Library");
    const auto discovery = discoveryFolder();
    return discovery == juce::File() ? juce::File() : discovery.getChildFile ("store");
}

bool createPrivateFolder (const juce::File& folder)
{
    // Several launchers may create the same folders at once, so an entry made meanwhile by another
    // process counts as made.
    auto makeOne = [] (const juce::File& f, mode_t mode)
    { return ::mkdir (f.getFullPathName().toRawUTF8(), mode) == 0 || (errno == EEXIST && f.isDirectory()); };

    juce::Array<juce::File> missing;
    // Walks up to the nearest existing folder, or to the root, which is its own parent. Inserting
    // at the front puts outer folders first: for /a/b/c/d with only /a present, the list is /a/b,
    // /a/b/c.
    for (auto f = folder.getParentDirectory(); !f.isDirectory() && f != f.getParentDirectory();
         f = f.getParentDirectory())
        missing.insert (0, f);
    for (const auto& f : missing)
        if (!makeOne (f, 0755))
            return false;
    return makeOne (folder, 0700);
}
} // namespace tonekiln::refengine
