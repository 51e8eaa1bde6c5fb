/*
 * Tries the item's label, the render revision and the file name in turn; a render stops at the
 * second, whose text is never empty.
 */
#include "lab/workspace/timeline/NewClipLabel.h"

#include "base/JsonValues.h"

namespace tonekiln::lab
{
juce::String newClipLabel (const SourceItem& item, const Asset& asset)
{
    auto label = item.label;
    if (label.isEmpty() && asset.kind == "render")
        label = "Bounce r" + jsonToText (asset.provenanceExtras["projectRevision"]);
    if (label.isEmpty())
        label = item.file.getFileNameWithoutExtension().replaceCharacters ("_-", "  ");
    return label;
}
} // namespace tonekiln::lab
