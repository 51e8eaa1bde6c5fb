/*
 * Builds the engine's settings in layers: built-in defaults, then environment variables, then
 * command-line arguments, so the last one to name a setting wins. One table of integer options
 * drives both passes, which gives a variable and its flag the same range check. The first bad
 * value ends loading with a message, and ok turns true only at the very end.
 */
#include "refengine/engine/EngineConfig.h"

#include "base/RuntimeConfig.h"
#include "refengine/engine/EnginePaths.h"

namespace tonekiln::refengine
{
namespace
{
// One row ties a flag and a variable to the field they set, through a pointer to member. A null
// environment means that the option has no variable.
struct IntegerOption
{
    const char* flag;
    const char* environment;
    int EngineConfig::*field;
    int minimum, maximum;
};

const IntegerOption integerOptions[] = {
    {"--port", nullptr, &EngineConfig::port, 0, 65535},
    {"--loading-ms", "TK_REFENGINE_LOADING_MS", &EngineConfig::loadingMs, 0, 600000},
    {"--variant-delay-ms", "TK_REFENGINE_VARIANT_DELAY_MS", &EngineConfig::variantDelayMs, 0, 600000},
    {"--queue-capacity", "TK_REFENGINE_QUEUE_CAPACITY", &EngineConfig::queueCapacity, 1, 1000},
    {"--lease-ttl-ms", "TK_REFENGINE_LEASE_TTL_MS", &EngineConfig::leaseTtlMs, 100, 86400000},
    {"--idle-exit-sec", "TK_REFENGINE_IDLE_EXIT_SEC", &EngineConfig::idleExitSec, 0, 86400},
};

// Nine digits at most keep the number below 2147483647, so getIntValue cannot overflow. Signs and
// spaces fail the digit test. A number out of range is still stored in out, so callers must give
// up on false.
bool parseInteger (const juce::String& text, int minimum, int maximum, int& out)
{
    if (text.isEmpty() || !text.containsOnly ("0123456789") || text.length() > 9)
        return false;
    out = text.getIntValue();
    return out >= minimum && out <= maximum;
}

bool isOn (const juce::String& text)
{
    return text == "1" || text == "true";
}
} // namespace

juce::String engineUsage()
{
    return "usage: tk-refengine [--port N] [--handoff FILE] [--data-dir DIR] [--loading-ms N] [--variant-delay-ms N]\n"
           "                    [--queue-capacity N] [--lease-ttl-ms N] [--idle-exit-sec N] [--strict-leases] "
           "[--faults]";
}

EngineConfigResult loadEngineConfig (const juce::StringArray& arguments)
{
    EngineConfigResult result;
    auto& config = result.config;
    config.dataDirectory = defaultDataDirectory();
    // These switches can be turned on by a variable or a flag, but no argument turns them off
    // again.
    config.strictLeases = isOn (environmentValue ("TK_REFENGINE_STRICT_LEASES"));
    config.faultsEnabled = isOn (environmentValue ("TK_REFENGINE_FAULTS"));

    for (const auto& option : integerOptions)
    {
        if (option.environment == nullptr)
            continue;
        const auto text = environmentValue (option.environment);
        // An empty variable counts as unset and leaves the default in place.
        if (text.isNotEmpty() && !parseInteger (text, option.minimum, option.maximum, config.*option.field))
        {
            result.error = juce::String (option.environment) + " must be an integer from " +
                           juce::String (option.minimum) + " to " + juce::String (option.maximum) + ".";
            return result;
        }
    }

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // The two switches take no value, so they are handled before the check that a value
        // follows.
        if (argument == "--strict-leases")
        {
            config.strictLeases = true;
            continue;
        }
        if (argument == "--faults")
        {
            config.faultsEnabled = true;
            continue;
        }
        // Every option from here on needs a value, so "--port" as the last argument stops here.
        if (i + 1 >= arguments.size())
        {
            result.error = "Unknown or incomplete option " + argument + ".";
            return result;
        }
        // This steps onto the value, and the loop's own step then passes it: for "--port 8080" at
        // 0, i becomes 1 and then 2.
        const auto& value = arguments[++i];
        if (argument == "--handoff" || argument == "--data-dir")
        {
            if (!isAbsolutePathText (value))
            {
                result.error = argument + " needs an absolute path.";
                return result;
            }
            (argument == "--handoff" ? config.handoffFile : config.dataDirectory) = juce::File (value);
            continue;
        }
        bool known = false;
        for (const auto& option : integerOptions)
        {
            if (argument != option.flag)
                continue;
            known = true;
            if (!parseInteger (value, option.minimum, option.maximum, config.*option.field))
            {
                result.error = argument + " must be an integer from " + juce::String (option.minimum) + " to " +
                               juce::String (option.maximum) + ".";
                return result;
            }
        }
        if (!known)
        {
            result.error = "Unknown option " + argument + ".";
            return result;
        }
    }

    // Checked last, since --data-dir may supply a folder where the environment gave none.
    if (config.dataDirectory == juce::File())
    {
        result.error = "No data folder: set TK_ENGINE_DATA_DIR, TK_CLIENT_STATE_DIR or HOME, or pass --data-dir.";
        return result;
    }
    result.ok = true;
    return result;
}
} // namespace tonekiln::refengine
