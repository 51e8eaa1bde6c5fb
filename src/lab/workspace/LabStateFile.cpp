/*
 * Writes and reads back the path of one project folder. The reader checks everything again,
 * because the folder may have moved or gone since it was written, and each failure ends in an
 * empty File.
 */
#include "lab/workspace/LabStateFile.h"

#include "base/AtomicFile.h"
#include "base/JsonReader.h"
#include "base/JsonWriter.h"

namespace tonekiln::lab
{
juce::String labStateText (const juce::File& projectFolder)
{
    // The juce::var below takes shared ownership of this reference-counted object, so it is not
    // deleted here.
    auto* object = new juce::DynamicObject();
    object->setProperty ("schema", labStateSchema);
    object->setProperty ("lastProject", projectFolder.getFullPathName());

    JsonFormat format;
    format.newLine = "\r\n";
    return toJson (juce::var (object), format);
}

bool writeLabStateFile (const juce::File& labRoot, const juce::File& projectFolder)
{
    if (labRoot == juce::File() || !labRoot.isDirectory() || projectFolder == juce::File())
        return false;
    return writeAtomically (labRoot.getChildFile (labStateFileName), labStateText (projectFolder), ".tmp").ok;
}

juce::File lastProjectFolder (const juce::File& labRoot)
{
    if (labRoot == juce::File())
        return {};

    juce::MemoryBlock bytes;
    if (!readFileCapped (labRoot.getChildFile (labStateFileName), maximumLabStateBytes, bytes))
        return {};

    // Without the member this is a void var, which the isString test rejects. The path is checked
    // before a juce::File is made, as that class expects absolute paths.
    const auto path = parseJson (bytes.toString()).getProperty ("lastProject", {});
    // Absolute means a leading "/" here; "~" and relative paths never name a project.
    if (!path.isString() || !path.toString().startsWithChar ('/'))
        return {};

    const juce::File folder (path.toString());
    if (!folder.isDirectory() || !folder.getChildFile ("project.json").existsAsFile())
        return {};
    return folder;
}
} // namespace tonekiln::lab
