/*
 * Chooses an asset's provenance from the kind of source or, for other kinds, from the file's
 * location and its record. The asset's sha256 must be filled in before the call, because a render
 * is recognised by comparing it with the recorded hash.
 */
#include "RenderProvenanceOfAsset.h"

#include "RenderProvenance.h"
#include "base/JsonValues.h"

namespace tonekiln::lab
{
void setAssetProvenance (Asset& asset, int sourceKind, const juce::String& sourceId, const juce::String& sourceLabel,
                         const juce::File& sourceFile, const juce::File& projectFolder)
{
    if (sourceKind == sourceLibrarySound || sourceKind == sourceGenerationResult)
    {
        asset.kind = "tonekiln-artifact";
        asset.artifactId = sourceId;
        if (sourceLabel.isNotEmpty())
            asset.sourceName = sourceLabel;

        auto* extras = new juce::DynamicObject();
        extras->setProperty ("kept", sourceKind == sourceLibrarySound);
        asset.provenanceExtras = juce::var (extras);
        return;
    }

    // The location decides here, not sourceKind: a local file picked from anywhere below "renders"
    // is examined as well.
    if (sourceFile == juce::File() || !sourceFile.isAChildOf (projectFolder.getChildFile ("renders")))
        return;

    const auto record = readRenderProvenance (sourceFile);
    // A WAV whose content differs from its record stops here, before anything is assigned. Two
    // empty texts would compare equal, hence the separate test for an empty hash.
    if (!record.isObject() || jsonToText (record["output"]["sha256"]) != asset.sha256 || asset.sha256.isEmpty())
        return;

    const auto project = record["project"];
    auto* extras = new juce::DynamicObject();
    extras->setProperty ("projectId", project["projectId"]);
    extras->setProperty ("projectRevision", project["revision"]);
    extras->setProperty ("mixer", record["mixer"]);
    asset.kind = "render";
    asset.provenanceExtras = juce::var (extras);
}
} // namespace tonekiln::lab
