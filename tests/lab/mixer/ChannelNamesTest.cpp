/*
 * Checks how a mixer channel, given as a track id or the word MASTER, is turned into labels,
 * chooser entries, neighbours and shelf positions. Most tests build a small project, call free
 * functions on it and compare the result with literal text or rectangles. Some of them then add
 * tracks or inserts to the same project, so later expectations depend on what earlier lines
 * pushed. Ids that match no track are tried on purpose, since the functions differ in what they
 * fall back to. Layout and search are tested without a project.
 */
#include "lab/mixer/logic/ChannelDisplayName.h"
#include "lab/mixer/logic/ChannelStepping.h"
#include "lab/mixer/logic/ChannelWidth.h"
#include "lab/mixer/logic/EffectBrowserFilter.h"
#include "lab/mixer/logic/FxBadge.h"
#include "lab/mixer/logic/InsertChainRoom.h"
#include "lab/mixer/logic/ProcessShelfLayout.h"
#include "lab/model/ProjectFixture.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
// The expected texts contain the middle dot as two UTF-8 bytes. juce::String's plain char
// constructor is meant for ASCII, so such literals have to go through fromUTF8 to compare equal.
juce::String utf8 (const char* text)
{
    return juce::String::fromUTF8 (text);
}

// Tracks 1 and 3 share the name Kick, so a lookup by name instead of by id would be caught.
Project threeTracks()
{
    auto project = tktest::makeProject ({tktest::makeTrack (1), tktest::makeTrack (2), tktest::makeTrack (3)});
    project.tracks[0].name = "Kick";
    project.tracks[1].name = "Bass";
    project.tracks[2].name = "Kick";
    return project;
}
} // namespace

TEST (ChannelNames, DisplayNamesAndTheChooser)
{
    auto project = threeTracks();
    EXPECT_EQ (channelDisplayName (project, tktest::fixedId (3), true), utf8 ("TRACK 03 \xc2\xb7 KICK"));
    EXPECT_EQ (channelDisplayName (project, tktest::fixedId (2), false), "TRACK 02");
    EXPECT_EQ (channelDisplayName (project, "MASTER", true), "MASTER");
    // An id without a track gives an empty name; it does not fall back to MASTER as the chooser
    // does for large ids.
    EXPECT_EQ (channelDisplayName (project, tktest::fixedId (9), true), "");
    // Growing the project to twelve tracks shows that the number is padded to two digits, not
    // prefixed with a fixed zero: 2 gives 02 while 12 stays 12.
    for (int i = 4; i <= 12; ++i)
        project.tracks.push_back (tktest::makeTrack (i));
    EXPECT_EQ (channelDisplayName (project, tktest::fixedId (12), false), "TRACK 12");

    const auto three = threeTracks();
    const auto items = channelChooserItems (three);
    ASSERT_EQ (items.size(), 4);
    EXPECT_EQ (items[0], utf8 ("TRACK 01 \xc2\xb7 KICK"));
    EXPECT_EQ (items[3], "MASTER");
    EXPECT_EQ (channelChooserItems (tktest::makeProject()), juce::StringArray ("MASTER"));

    // Chooser ids are track positions counted from 1, with MASTER directly after the last track,
    // here 3 + 1 = 4. Larger ids also read as MASTER, while 0, which a JUCE combo box uses for no
    // selection, gives an empty channel.
    EXPECT_EQ (channelChooserId (three, "MASTER"), 4);
    EXPECT_EQ (channelChooserId (three, tktest::fixedId (2)), 2);
    EXPECT_EQ (channelForChooserId (three, 2), tktest::fixedId (2));
    EXPECT_EQ (channelForChooserId (three, 4), "MASTER");
    EXPECT_EQ (channelForChooserId (three, 9), "MASTER");
    EXPECT_EQ (channelForChooserId (three, 0), "");
}

TEST (ChannelNames, ArrowsStepThroughEveryChannelAndWrap)
{
    const auto project = threeTracks();
    const auto first = tktest::fixedId (1);
    EXPECT_EQ (steppedChannel (project, first, -1), "MASTER"); // previous from the first track
    EXPECT_EQ (steppedChannel (project, "MASTER", 1), first);  // next from MASTER
    EXPECT_EQ (steppedChannel (project, first, 1), tktest::fixedId (2));
    EXPECT_EQ (steppedChannel (project, tktest::fixedId (3), 1), "MASTER");
    EXPECT_EQ (steppedChannel (project, "gone", 1), tktest::fixedId (2)); // a missing channel counts as the first
    // With no tracks MASTER is the sole stop, so a step in either direction comes back to it.
    const auto empty = tktest::makeProject();
    EXPECT_EQ (steppedChannel (empty, "MASTER", 1), "MASTER");
    EXPECT_EQ (steppedChannel (empty, "MASTER", -1), "MASTER");

    // A channel that still exists is kept. Otherwise the first track takes its place, or MASTER
    // when there are no tracks.
    EXPECT_EQ (existingChannel (project, tktest::fixedId (2)), tktest::fixedId (2));
    EXPECT_EQ (existingChannel (project, "gone"), first);
    EXPECT_EQ (existingChannel (empty, "gone"), "MASTER");
    EXPECT_EQ (existingChannel (empty, "MASTER"), "MASTER");
}

TEST (ChannelNames, ShelfHeaderBadgeAndRoomForInserts)
{
    auto project = threeTracks();
    const auto bass = tktest::fixedId (2);
    const auto suffix = utf8 (" \xc2\xb7 SIGNAL FLOWS LEFT TO RIGHT");
    EXPECT_EQ (processShelfHeader (project, bass), utf8 ("TRACK 02 \xc2\xb7 BASS \xc2\xb7 NO INSERTS") + suffix);
    project.tracks[1].inserts.push_back (tktest::makeInsert (100, "chorus"));
    EXPECT_EQ (processShelfHeader (project, bass), utf8 ("TRACK 02 \xc2\xb7 BASS \xc2\xb7 1 INSERT") + suffix);
    project.tracks[1].inserts.push_back (tktest::makeInsert (101, "delay"));
    EXPECT_EQ (processShelfHeader (project, bass), utf8 ("TRACK 02 \xc2\xb7 BASS \xc2\xb7 2 INSERTS") + suffix);

    EXPECT_EQ (fxBadgeText (0), "+ FX");
    EXPECT_EQ (fxBadgeText (3), "FX 3");

    // Two inserts are already in the chain, so adding 102 to 106 makes seven. The one pushed after
    // that is the eighth and fills it.
    for (int i = 2; i < 7; ++i)
        project.tracks[1].inserts.push_back (tktest::makeInsert (100 + i, "reverb"));
    EXPECT_TRUE (chainHasRoom (project, bass)); // seven
    project.tracks[1].inserts.push_back (tktest::makeInsert (107, "reverb"));
    EXPECT_FALSE (chainHasRoom (project, bass)); // eight
    EXPECT_TRUE (chainHasRoom (project, "MASTER"));
    EXPECT_TRUE (chainHasRoom (project, "gone")); // a missing chain counts as empty
}

TEST (ProcessShelfLayout, ButtonsCardsAndHits)
{
    // The buttons are placed from the right: 1200 - 190 = 1010, then 1010 - 8 - 150 = 852. Cards
    // are 156 wide with 8 px gaps, so they start at 0 and 164, and the EQ card follows at 328.
    const auto tall = layoutProcessShelf (1200.0f, 120.0f, true, 2);
    EXPECT_EQ (tall.channelSettings, juce::Rectangle<float> (1010.0f, 2.0f, 190.0f, 34.0f));
    EXPECT_EQ (tall.addEffect, juce::Rectangle<float> (852.0f, 2.0f, 150.0f, 34.0f));
    ASSERT_EQ (tall.cards.size(), 2u);
    EXPECT_EQ (tall.cards[1], juce::Rectangle<float> (164.0f, 40.0f, 156.0f, 60.0f)); // at most 60 high
    EXPECT_EQ (tall.eqCard, juce::Rectangle<float> (328.0f, 40.0f, 120.0f, 60.0f));
    EXPECT_EQ (tall.itemAt ({170.0f, 50.0f}), 1);
    EXPECT_EQ (tall.itemAt ({160.0f, 50.0f}), -1); // the gap between cards
    // The EQ card answers with -2, which keeps it apart from insert indices and from -1 for a
    // miss.
    EXPECT_EQ (tall.itemAt ({400.0f, 50.0f}), -2);
    // The first card spans x 0 to 156 and starts at y 40, so the hit box reaches 1 px past its top
    // and right edges.
    EXPECT_EQ (ProcessShelfLayout::removeHitBox (tall.cards[0]), juce::Rectangle<float> (129.0f, 39.0f, 28.0f, 28.0f));

    const auto low = layoutProcessShelf (1200.0f, 60.0f, true, 0);
    EXPECT_FLOAT_EQ (low.addEffect.getHeight(), 28.0f);
    EXPECT_EQ (low.eqCard, juce::Rectangle<float> (0.0f, 34.0f, 120.0f, 40.0f)); // only the EQ card, at x 0

    // Without a track the insert count of 3 is ignored, and a point where the first card would be
    // hits nothing.
    const auto noTrack = layoutProcessShelf (1200.0f, 120.0f, false, 3);
    EXPECT_TRUE (noTrack.cards.empty());
    EXPECT_EQ (noTrack.itemAt ({10.0f, 50.0f}), -1);
}

TEST (EffectBrowserFilter, SearchesLabelsCategoriesDescriptionsAndKeys)
{
    struct Case
    {
        const char* search;
        juce::StringArray kinds;
    };
    // StringArray equality includes order, so the empty search also pins the listing order, and
    // the three hits for stereo must keep it. Case and surrounding spaces do not matter.
    const Case cases[] = {
        {"", {"rampart", "stereo-filter", "distortion", "chorus", "reverb", "delay"}},
        {"dyn", {"rampart"}},
        {"filter", {"stereo-filter"}},
        {"pass", {"stereo-filter"}},
        {"ping", {"delay"}},
        {"mod", {"chorus"}},
        {"Tape", {"distortion"}},
        {"  DELAY  ", {"delay"}},
        {"stereo", {"stereo-filter", "chorus", "delay"}},
        {"zzz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (effectKindsMatching (c.search), c.kinds) << c.search;
}

TEST (ChannelNames, TheInspectorNamesATracksWidthFromItsClipsMedia)
{
    auto mono = tktest::makeAsset ('b');
    mono.channels = 1;
    auto monoClip = tktest::makeClip (11, 0, 100);
    monoClip.assetSha256 = mono.sha256;
    auto project = tktest::makeProject ({tktest::makeTrack (1), tktest::makeTrack (2, {monoClip}),
                                         tktest::makeTrack (3, {monoClip, tktest::makeClip (12, 200, 100)})});
    // Clips refer to their media by hash, so the mono asset has to be in the project before a
    // width can be looked up.
    project.assets.push_back (mono);
    EXPECT_EQ (channelWidthText (project, tktest::fixedId (1)), "EMPTY");
    EXPECT_EQ (channelWidthText (project, tktest::fixedId (2)), "MONO");
    EXPECT_EQ (channelWidthText (project, tktest::fixedId (3)), "STEREO") << "one stereo clip is enough";
    EXPECT_EQ (channelWidthText (project, tktest::fixedId (9)), "");
}
