/*
 * Picks the drag text by the sound's kind alone, so a Library sound that also has a file still
 * travels by its id.
 */
#include "lab/workspace/sources/SourceDragDescription.h"

namespace tonekiln::lab
{
juce::String dragDescriptionForSource (const SourceItem& item)
{
    if (item.kind == SourceItem::librarySound || item.kind == SourceItem::generationResult)
        return "lab-artifact:" + item.id;
    return "lab-file:" + item.file.getFullPathName();
}
} // namespace tonekiln::lab
