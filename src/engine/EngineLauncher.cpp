/*
 * Finds the launcher, runs it once, and turns its output into either a discovery file path or one
 * failure reason. The first source that is present decides: a malformed entry there gives an empty
 * location instead of falling through to the next source, and startEngine() then reports
 * noLauncher. Output is parsed only when the run started and ended without cancel, timeout or
 * overflow. The discovery file itself is not opened here.
 */
#include "engine/EngineLauncher.h"

#include "base/AtomicFile.h"
#include "base/JsonReader.h"
#include "base/JsonValues.h"
#include "base/RuntimeConfig.h"
#include "engine/LauncherProcess.h"

#include <cstring>

namespace tonekiln
{
namespace
{
constexpr int maximumReplyCharacters = 16384;

EngineStartResult failed (EngineStartFailure why)
{
    EngineStartResult result;
    result.failure = why;
    return result;
}

LauncherLocation fromUserConfig (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // An unreadable or oversized file, text that is not a JSON object and a path that is not
    // absolute all give an empty location.
    if (!readFileCapped (file, 16384, bytes))
        return {};

    const auto parsed = tonekiln::parseJson (bytes.toString());
    if (!parsed.isObject())
        return {};

    const auto path = parsed.getProperty ("LauncherPath", {}).toString();
    if (!isAbsolutePathText (path))
        return {};

    // The version defaults to "0", so a file that names none is found but then refused by
    // startEngine(), which accepts only 1.
    return {juce::File (path), jsonToInt (parsed.getProperty ("LauncherProtocolVersion", "0"))};
}
} // namespace

juce::File userLauncherConfigFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("ToneKiln")
        .getChildFile ("Engine.json");
}

LauncherLocation findLauncher()
{
    return findLauncherWith (runtimeConfigFile(), userLauncherConfigFile());
}

LauncherLocation findLauncherWith (const juce::File& runtimeFile, const juce::File& userConfigFile)
{
    // This source and the runtime file carry no protocol version, so 1 is filled in for them.
    const auto fromEnvironment = environmentValue ("TK_LAUNCHER_PATH");
    if (fromEnvironment.isNotEmpty())
        return isAbsolutePathText (fromEnvironment) ? LauncherLocation{juce::File (fromEnvironment), 1}
                                                    : LauncherLocation{};

    const auto config = loadRuntimeConfig (runtimeFile);
    if (config.exists)
        return config.valid ? LauncherLocation{config.launcherPath, 1} : LauncherLocation{};

    return fromUserConfig (userConfigFile);
}

EngineStartResult startEngine (const LauncherLocation& location, const juce::String& clientId,
                               const std::function<bool()>& shouldCancel, int timeLimitMs)
{
    if (location.launcher == juce::File() || !location.launcher.existsAsFile())
        return failed (EngineStartFailure::noLauncher);

    if (location.protocolVersion != 1)
        return failed (EngineStartFailure::wrongProtocol);

    // Four bytes per character at most: past this the reply is too long whatever it holds.
    const auto run = runLauncherProcess ({location.launcher.getFullPathName(), "start", "--client", clientId},
                                         shouldCancel, timeLimitMs, (size_t) maximumReplyCharacters * 4);

    // Tested before the output is looked at, so a run that was stopped early is reported by its
    // cause and not as a bad reply.
    if (!run.started)
        return failed (EngineStartFailure::notStarted);
    if (run.cancelled)
        return failed (EngineStartFailure::cancelled);
    if (run.timedOut)
        return failed (EngineStartFailure::timeOut);
    if (run.outputOverflow)
        return failed (EngineStartFailure::badReply);

    return parseLauncherReply (run.output, run.exitCode);
}

EngineStartResult parseLauncherReply (const juce::String& output, int exitCode)
{
    // Checked on the raw bytes first: the text functions below step past the end of invalid UTF-8.
    const auto* bytes = output.toRawUTF8();
    if (!juce::CharPointer_UTF8::isValidString (bytes, (int) std::strlen (bytes)) ||
        output.length() > maximumReplyCharacters)
        return failed (EngineStartFailure::badReply);

    const auto lines = juce::StringArray::fromLines (output);
    juce::var reply;

    // Searches from the last line up, so other output may surround the reply. With the lines
    // "starting", "{...}" and an empty one, the empty line is skipped and the second is taken. A
    // line that opens with a brace but does not parse is passed over.
    for (int i = lines.size(); --i >= 0;)
    {
        if (!lines[i].trim().startsWithChar ('{'))
            continue;

        const auto parsed = tonekiln::parseJson (lines[i]);
        if (parsed.isObject())
        {
            reply = parsed;
            break;
        }
    }

    if (!reply.isObject())
        return failed (EngineStartFailure::badReply);

    // Judged before the exit code: a reply in another protocol is reported as wrongProtocol even
    // when the launcher also failed.
    if (jsonToInt64 (reply.getProperty ("protocolVersion", 0)) != 1)
        return failed (EngineStartFailure::wrongProtocol);

    if (exitCode != 0 || reply.getProperty ("error", {}).isObject())
        return failed (EngineStartFailure::launcherFailure);

    // A launcher that exits with 0 but names no absolute path still counts as failed, so a result
    // with ok set carries a usable path text.
    const auto discovery = reply.getProperty ("discovery", {}).toString();
    if (!isAbsolutePathText (discovery))
        return failed (EngineStartFailure::badReply);

    EngineStartResult result;
    result.ok = true;
    result.discovery = juce::File (discovery);
    return result;
}
} // namespace tonekiln
