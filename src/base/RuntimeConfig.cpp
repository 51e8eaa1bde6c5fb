/*
 * Loads and checks the runtime file, then derives the state folder, Library folder and preferences
 * file from it. A non-empty TK_CLIENT_STATE_DIR takes precedence and keeps the runtime file from
 * being read by these resolvers. An empty juce::File means that no location could be resolved, and
 * stateFolderProblem supplies the text for it.
 */
#include "base/RuntimeConfig.h"

#include "base/JsonReader.h"

#include <cstdlib>

namespace tonekiln
{
namespace
{
const char* const missingText = "The app's saved engine and Library connection is missing. Repair the app "
                                "configuration; no other Library was opened.";
const char* const invalidText = "The saved app connection is invalid. No other Library was opened.";
const char* const launcherMissingText =
    "The saved engine launcher is missing. Repair the app connection; your Library location is preserved.";
const char* const libraryMissingText =
    "Your saved Library folder is unavailable. Restore its location; no empty replacement was opened.";
} // namespace

bool isAbsolutePathText (const juce::String& path)
{
    return path.startsWithChar ('/');
}

juce::String environmentValue (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

juce::File runtimeConfigFile()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("tonekiln-runtime.json");
}

RuntimeConfig loadRuntimeConfig (const juce::File& file)
{
    RuntimeConfig config;
    config.exists = file.existsAsFile();
    if (!config.exists)
    {
        config.error = missingText;
        return config;
    }

    const auto size = file.getSize();
    // Checked before loading, so an oversized file is never read into memory.
    if (size <= 0 || size > 16384)
    {
        config.error = invalidText;
        return config;
    }

    // Text that does not parse gives a void value. Its properties then fall back to the defaults,
    // and the isObject check below rejects it.
    const auto parsed = tonekiln::parseJson (file.loadFileAsString());
    const auto launcher = parsed.getProperty ("launcherPath", {}).toString();
    const auto state = parsed.getProperty ("stateDirectory", {}).toString();
    const auto library = parsed.getProperty ("libraryRoot", {}).toString();
    const auto schema = parsed.getProperty ("schemaVersion", {});

    // Both 1 and 1.0 pass; the string "1" and true do not, though they would convert to the same
    // number.
    const bool schemaIsOne = (schema.isInt() || schema.isInt64() || schema.isDouble()) && (double) schema == 1.0;

    if (!parsed.isObject() || !schemaIsOne || !isAbsolutePathText (launcher) || !isAbsolutePathText (state) ||
        !isAbsolutePathText (library))
    {
        config.error = invalidText;
        return config;
    }

    // Filled in only after the absolute-path checks. From here on a failed check leaves the paths
    // set while valid stays false, so callers must test valid before using them.
    config.launcherPath = juce::File (launcher);
    config.stateDirectory = juce::File (state);
    config.libraryRoot = juce::File (library);

    if (!config.launcherPath.existsAsFile())
    {
        config.error = launcherMissingText;
        return config;
    }

    const auto existing = parsed.getProperty ("existingLibrary", {});
    // A missing Library folder is an error only when existingLibrary is the boolean true.
    // Otherwise the configuration is accepted without the folder.
    if (existing.isBool() && (bool) existing && !config.libraryRoot.isDirectory())
    {
        config.error = libraryMissingText;
        return config;
    }

    config.valid = true;
    return config;
}

juce::File clientStateDirectory()
{
    const auto env = environmentValue ("TK_CLIENT_STATE_DIR");
    // A relative path gives an empty file rather than falling back to the runtime file, so a
    // mistyped override cannot silently select another state folder.
    if (env.isNotEmpty())
        return isAbsolutePathText (env) ? juce::File (env) : juce::File();

    const auto config = loadRuntimeConfig (runtimeConfigFile());
    return config.valid ? config.stateDirectory : juce::File();
}

juce::File libraryFolder()
{
    // With the override the Library lies inside the state folder; without it, libraryRoot is
    // independent of stateDirectory.
    if (environmentValue ("TK_CLIENT_STATE_DIR").isNotEmpty())
    {
        const auto state = clientStateDirectory();
        return state == juce::File() ? juce::File() : state.getChildFile ("Library");
    }

    const auto config = loadRuntimeConfig (runtimeConfigFile());
    return config.valid ? config.libraryRoot : juce::File();
}

juce::File uiPreferencesFile()
{
    const auto state = clientStateDirectory();
    return state == juce::File() ? juce::File() : state.getChildFile ("ui-preferences.json");
}

juce::String stateFolderProblem()
{
    // Returned for any non-empty value, absolute or not, so the text applies only after
    // clientStateDirectory has given an empty file.
    if (environmentValue ("TK_CLIENT_STATE_DIR").isNotEmpty())
        return "TK_CLIENT_STATE_DIR must be an absolute path; no state or engine operations were performed.";

    // Empty when the configuration is valid.
    return loadRuntimeConfig (runtimeConfigFile()).error;
}
} // namespace tonekiln
