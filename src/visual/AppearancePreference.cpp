/*
 * Stores the dark or light choice as a small JSON object and turns it back into an appearance code
 * at start-up. Loading treats each failed check as light, so applyStoredAppearance always has a
 * value to pass to setAppearance.
 */
#include "visual/AppearancePreference.h"

#include "base/AtomicFile.h"
#include "base/JsonReader.h"
#include "base/JsonWriter.h"
#include "base/RuntimeConfig.h"
#include "visual/Appearance.h"

namespace tonekiln::visual
{
namespace
{
constexpr const char* schemaName = "tonekiln.ui_preferences.v1";
// A size cap of 65536 bytes; a read that fails under it counts as no preference.
constexpr juce::int64 maximumPreferenceBytes = 64 * 1024;
} // namespace

bool loadDarkAppearancePreference()
{
    const auto file = uiPreferencesFile();
    if (file == juce::File() || !file.existsAsFile())
        return false;

    juce::MemoryBlock bytes;
    if (!readFileCapped (file, maximumPreferenceBytes, bytes))
        return false;

    juce::var parsed;
    if (tonekiln::parseJson (bytes.toString(), parsed).failed())
        return false;

    const auto* object = parsed.getDynamicObject();
    if (object == nullptr)
        return false;

    const auto schema = object->getProperty ("schema");
    const auto appearance = object->getProperty ("appearance");
    // Both values must be JSON strings and match exactly, so "Dark" or another schema name yields
    // light.
    return schema.isString() && schema.toString() == schemaName && appearance.isString() &&
           appearance.toString() == "dark";
}

bool saveAppearancePreference (int appearance)
{
    const auto file = uiPreferencesFile();
    if (file == juce::File())
        return false;

    const auto folder = file.getParentDirectory();
    if (!folder.isDirectory() && !folder.createDirectory().wasOk())
        return false;

    // The juce::var built below takes a counted reference to this object and frees it.
    auto* object = new juce::DynamicObject();
    object->setProperty ("schema", schemaName);
    // Codes other than 1 are written as "light", so 7 comes back as 0 on the next start.
    object->setProperty ("appearance", appearance == darkAppearance ? "dark" : "light");

    return writeAtomically (file, toJson (juce::var (object)) + "\n").ok;
}

void applyStoredAppearance()
{
    setAppearance (loadDarkAppearancePreference() ? darkAppearance : lightAppearance);
}
} // namespace tonekiln::visual
