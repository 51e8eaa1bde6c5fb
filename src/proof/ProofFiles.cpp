/*
 * Builds result objects and writes them, or component snapshots, to disk. Copies of a var from
 * newProofObject() share one reference-counted object, so a key set through one copy shows in the
 * others.
 */
#include "proof/ProofFiles.h"

#include "base/JsonWriter.h"

namespace tonekiln
{
bool writeProofJson (const juce::File& file, const juce::var& object)
{
    JsonFormat format;
    format.newLine = "\r\n";
    // The null line ending leaves the CRLFs already in the text untouched.
    return file.replaceWithText (toJson (object, format), false, false, nullptr);
}

void writeComponentPng (juce::Component& component, const juce::File& file, float scale)
{
    // A FileOutputStream starts at the end of an existing file, so without this the new PNG would
    // follow the old one.
    file.deleteFile();
    juce::FileOutputStream stream (file, 16384);
    if (!stream.openedOk())
        return;
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

juce::String sizedSnapshotName (const juce::String& prefix, int width, int height)
{
    return prefix + "-" + juce::String (width) + "x" + juce::String (height) + ".png";
}

void setProofKey (juce::var& object, const juce::Identifier& key, const juce::var& value)
{
    if (auto* dynamic = object.getDynamicObject())
        dynamic->setProperty (key, value);
}

juce::var newProofObject()
{
    return juce::var (new juce::DynamicObject());
}
} // namespace tonekiln
