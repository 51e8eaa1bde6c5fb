/*
 * The first check that fails picks the sentence, and files are judged by their extension alone,
 * not their contents.
 */
#include "app/FileDropRefusal.h"

#include "app/WorkbenchMode.h"

namespace tonekiln
{
namespace
{
bool isWav (const juce::String& path)
{
    return path.endsWithIgnoreCase (".wav");
}
} // namespace

juce::String fileDropRefusal (const juce::StringArray& files, int mode)
{
    if (files.isEmpty())
        return "Drop a WAV file.";
    if (mode == mode::lab)
    {
        for (const auto& file : files)
            if (!isWav (file))
                return "Only WAV files can be added to LAB.";
        return {};
    }
    // Counted before the type is checked, so two text files get this sentence.
    if (files.size() > 1)
        return "Drop one WAV file at a time to use it as the source.";
    return isWav (files[0]) ? juce::String() : juce::String ("Only WAV files can be used as a source.");
}
} // namespace tonekiln
