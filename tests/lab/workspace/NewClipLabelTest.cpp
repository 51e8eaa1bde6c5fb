/*
 * Checks where a new clip's label comes from: the item's label, else the render's revision, else
 * the file name with separators as spaces.
 */
#include "lab/workspace/timeline/NewClipLabel.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

TEST (NewClipLabel, LabelThenRenderRevisionThenFileName)
{
    SourceItem item;
    item.file = juce::File ("/sounds/kick_layer-2.wav");
    Asset plain;
    EXPECT_EQ (newClipLabel (item, plain), "kick layer 2");

    Asset render;
    render.kind = "render";
    // The var takes shared ownership of this object, so nothing deletes it here.
    auto* extras = new juce::DynamicObject();
    extras->setProperty ("projectRevision", 14);
    render.provenanceExtras = juce::var (extras);
    EXPECT_EQ (newClipLabel (item, render), "Bounce r14");

    item.label = "Snare";
    EXPECT_EQ (newClipLabel (item, render), "Snare");
}
