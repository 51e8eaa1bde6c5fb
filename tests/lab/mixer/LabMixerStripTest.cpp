// Mixer strips inside the mixer view, driven with real events, with the workspace's side played by
// a host that edits a real project and rebuilds the live mix.
#include "MixerFixture.h"

#include "lab/mixer/logic/GainText.h"
#include "lab/mixer/views/LabFader.h"
#include "lab/mixer/views/LabPanKnob.h"

using namespace tktest;

namespace
{
LabFader& faderOf (LabMixerStrip& strip)
{
    return *dynamic_cast<LabFader*> (findTitled (strip, "Gain fader"));
}

LabPanKnob& knobOf (LabMixerStrip& strip)
{
    return *dynamic_cast<LabPanKnob*> (findTitled (strip, "Pan"));
}

juce::Point<int> capOf (LabFader& fader)
{
    return fader.capBounds().getCentre().toInt();
}

juce::Point<int> centreOf (juce::Rectangle<float> area)
{
    return area.getCentre().toInt();
}

void expectOutput (std::pair<float, float> actual, std::pair<float, float> expected, const char* what)
{
    EXPECT_NEAR (actual.first, expected.first, 1e-5f) << what;
    EXPECT_NEAR (actual.second, expected.second, 1e-5f) << what;
}

/** Opens the gain field's editor with a double-click, gives it the text and presses Return. The text
    goes in at once: an editor that has not got the keyboard focus takes every change as final and
    closes, so typing into it key by key would go on into a closed field. */
void typeGain (LabMixerStrip& strip, const juce::String& text)
{
    auto& field = strip.getGainField();
    doubleClickAt (field, field.getLocalBounds().getCentre());
    auto* editor = field.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr) << text;
    editor->setText (text, false);
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    flushMessages(); // the editor hands Return on through a posted message
}

/** The gain field's open editor once it has the keyboard focus; null when it never gets it. */
juce::TextEditor* focusedGainEditor (LabMixerStrip& strip)
{
    auto& field = strip.getGainField();
    doubleClickAt (field, field.getLocalBounds().getCentre());
    const juce::Component::SafePointer<juce::TextEditor> editor (field.getCurrentTextEditor());
    pumpUntil (
        [&]
        {
            if (editor != nullptr && !editor->hasKeyboardFocus (false))
                editor->grabKeyboardFocus();
            return editor == nullptr || editor->hasKeyboardFocus (false);
        },
        3000);
    return editor != nullptr && editor->hasKeyboardFocus (false) ? editor.getComponent() : nullptr;
}
} // namespace

TEST (LabMixerStrip, AFaderDragMovesTheLiveMixAndRecordsOneEdit)
{
    MixerFixture f (3);
    const auto original = f.mix.project;
    auto& strip = f.strip (1);
    auto& fader = faderOf (strip);
    const auto start = capOf (fader);

    pressAt (fader, start);
    dragTo (fader, start + juce::Point<int> (0, 40));
    ASSERT_FALSE (f.calls.empty());
    const auto during = f.calls.back();
    EXPECT_EQ (during.what, "gain");
    EXPECT_EQ (during.channel, "track-1");
    EXPECT_FALSE (during.final);
    EXPECT_LT (during.value, 0.0);
    EXPECT_EQ (f.recordedCommits, 0);
    EXPECT_GE (f.liveCommits, 1);
    EXPECT_EQ (strip.getGainField().getText(), gainDbText (fader.getValue()));

    // The live mix already plays the gain the drag has reached.
    auto expected = original;
    expected.tracks[1].gainDb = during.value;
    expectOutput (f.liveOutput(), f.outputOf (expected), "during the drag");

    // Down to the bottom the track falls silent.
    dragTo (fader, start + juce::Point<int> (0, 600));
    expected.tracks[1].mute = true;
    expectOutput (f.liveOutput(), f.outputOf (expected), "at the bottom");
    EXPECT_EQ (f.mix.project.tracks[1].gainDb, -120.0);

    releaseAt (fader, start + juce::Point<int> (0, 600));
    const auto gains = f.callsOf ("gain");
    const auto finals = std::count_if (gains.begin(), gains.end(), [] (const HostCall& c) { return c.final; });
    EXPECT_EQ (finals, 1);
    EXPECT_TRUE (gains.back().final);
    EXPECT_EQ (gains.back().value, -120.0);
    EXPECT_EQ (f.recordedCommits, 1);
    EXPECT_EQ (strip.getGainField().getText(), juce::String::fromUTF8 ("-\xe2\x88\x9e dB"));

    // A double-click is one recorded edit back to 0 dB.
    doubleClickAt (fader, capOf (fader));
    EXPECT_EQ (f.recordedCommits, 2);
    EXPECT_EQ (f.mix.project.tracks[1].gainDb, 0.0);
    expectOutput (f.liveOutput(), f.outputOf (original), "after the double-click");
}

TEST (LabMixerStrip, TypedGains)
{
    MixerFixture f (2);
    auto& strip = f.strip (0);
    const auto minusInfinity = juce::String::fromUTF8 ("-\xe2\x88\x9e dB");
    struct Case
    {
        const char* typed;
        double dB;
        juce::String shown;
    };
    const Case cases[] = {
        {"-inf", -120.0, minusInfinity},   {"inf dB", -120.0, minusInfinity}, {"\xe2\x88\x9e", -120.0, minusInfinity},
        {"-200", -120.0, minusInfinity},   {"+20", 12.0, "+12.0 dB"},         {"-72.34", -72.3, "-72.3 dB"},
        {"-3.14159", -3.14159, "-3.1 dB"}, {"4 db", 4.0, "+4.0 dB"},
    };
    for (const auto& c : cases)
    {
        const auto before = f.calls.size();
        typeGain (strip, juce::String::fromUTF8 (c.typed));
        ASSERT_EQ (f.calls.size(), before + 1) << c.typed;
        EXPECT_NEAR (f.calls.back().value, c.dB, 1e-9) << c.typed;
        EXPECT_TRUE (f.calls.back().final) << c.typed;
        EXPECT_EQ (strip.getGainField().getText(), c.shown) << c.typed;
        EXPECT_NEAR (faderOf (strip).getValue(), c.dB, 1e-9) << c.typed;
    }

    // Text without a digit changes nothing and shows the gain again.
    const auto before = f.calls.size();
    typeGain (strip, "abc");
    EXPECT_EQ (f.calls.size(), before);
    EXPECT_EQ (strip.getGainField().getText(), "+4.0 dB");

    // MASTER's gain reaches the host as "MASTER" and stops at +12 dB.
    typeGain (f.view().getMasterStrip(), "+20");
    EXPECT_EQ (f.calls.back().channel, "MASTER");
    EXPECT_EQ (f.mix.project.masterGainDb, 12.0);

    // Leaving the field keeps what was typed; a field loses the keyboard focus only where it had it.
    auto* editor = focusedGainEditor (strip);
    if (editor == nullptr)
        GTEST_SKIP() << "the test display gave the window no keyboard focus";
    editor->setText ("-9", false);
    clickAt (f.strip (1), centreOf (f.strip (1).getLayout().header));
    EXPECT_EQ (f.mix.project.tracks[0].gainDb, -9.0);
}

TEST (LabMixerStrip, SoloMuteAndPanChangeTheRenderedMix)
{
    MixerFixture f (3);
    const auto original = f.mix.project;
    auto* solo1 = findButton (f.strip (1), "S");
    auto* mute0 = findButton (f.strip (0), "M");
    ASSERT_NE (solo1, nullptr);
    ASSERT_NE (mute0, nullptr);

    click (*solo1);
    ASSERT_EQ (f.callsOf ("muteSolo").size(), 1u);
    EXPECT_EQ (f.calls.back().channel, "track-1");
    EXPECT_EQ (f.calls.back().value, 1.0);
    EXPECT_TRUE (solo1->getToggleState());
    auto onlyTrack1 = original;
    onlyTrack1.tracks[0].mute = onlyTrack1.tracks[2].mute = true;
    expectOutput (f.liveOutput(), f.outputOf (onlyTrack1), "track 2 solo");

    click (*solo1);
    EXPECT_FALSE (solo1->getToggleState());
    expectOutput (f.liveOutput(), f.outputOf (original), "solo off");

    click (*mute0);
    EXPECT_EQ (f.calls.back().value, 0.0);
    EXPECT_TRUE (mute0->getToggleState());
    auto expected = original;
    expected.tracks[0].mute = true;
    expectOutput (f.liveOutput(), f.outputOf (expected), "track 1 muted");
    EXPECT_EQ (f.recordedCommits, 3);

    // Track 3 turned fully left leaves the right side to track 2 alone.
    auto& knob = knobOf (f.strip (2));
    const auto centre = knob.getLocalBounds().getCentre();
    dragFromTo (knob, centre, centre - juce::Point<int> (160, 0));
    const auto pans = f.callsOf ("pan");
    ASSERT_GE (pans.size(), 2u);
    EXPECT_FALSE (pans.front().final);
    EXPECT_TRUE (pans.back().final);
    EXPECT_EQ (pans.back().value, -1.0);
    EXPECT_EQ (f.recordedCommits, 4);
    expected.tracks[2].pan = -1.0;
    expectOutput (f.liveOutput(), f.outputOf (expected), "track 3 full left");
    auto track2Only = expected;
    track2Only.tracks[2].mute = true;
    EXPECT_NEAR (f.liveOutput().second, f.outputOf (track2Only).second, 1e-6f);
    EXPECT_GT (f.liveOutput().first, f.outputOf (track2Only).first + 0.1f);

    // A right-click on the knob asks for the typed pan of that track and moves nothing.
    juce::StringArray typedPans;
    f.view().onTypePan = [&] (const juce::String& trackId) { typedPans.add (trackId); };
    rightClickAt (knob, centre);
    EXPECT_EQ (typedPans, juce::StringArray ("track-2"));
    EXPECT_EQ (f.callsOf ("pan").size(), pans.size());
}

TEST (LabMixerStrip, PressesSelectOpenChannelsAskForTheMenuAndDragStems)
{
    MixerFixture f (2);
    auto& strip = f.strip (1);
    const auto& layout = strip.getLayout();
    juce::StringArray menus;
    juce::Array<juce::Rectangle<int>> menuAreas;
    f.view().onTrackMenu = [&] (const juce::String& trackId, juce::Rectangle<int> area)
    {
        menus.add (trackId);
        menuAreas.add (area);
    };
    int stemDrags = 0;
    f.view().onStemDrag = [&] (const juce::String& trackId)
    {
        EXPECT_EQ (trackId, "track-1");
        ++stemDrags;
    };

    // A press on the name selects the track; the strip then shows it selected.
    clickAt (strip, centreOf (layout.nameArea()));
    EXPECT_EQ (f.selectedTrack, "track-1");
    EXPECT_EQ (f.callsOf ("select").size(), 1u);

    // The right button or the chevron corner of the header ask for the menu under the header.
    rightClickAt (strip, centreOf (layout.nameArea()));
    clickAt (strip, {(int) layout.header.getRight() - 4, (int) layout.header.getCentreY()});
    EXPECT_EQ (menus, juce::StringArray ({"track-1", "track-1"}));
    EXPECT_EQ (menuAreas[0], strip.localAreaToGlobal (layout.header.toNearestInt()));
    EXPECT_EQ (f.callsOf ("select").size(), 1u);

    // "..." asks for it under the button.
    auto* more = findButton (strip, "...");
    ASSERT_NE (more, nullptr);
    click (*more);
    EXPECT_EQ (menus.size(), 3);
    EXPECT_EQ (menuAreas[2], more->getScreenBounds());

    // The FX badge selects the track and opens its channel; MASTER's opens MASTER without a selection.
    clickAt (f.strip (0), centreOf (f.strip (0).getLayout().fxBadge()));
    EXPECT_EQ (f.selectedTrack, "track-0");
    EXPECT_EQ (f.calls.back().what, "open");
    EXPECT_EQ (f.calls.back().channel, "track-0");
    auto& master = f.view().getMasterStrip();
    const auto selects = f.callsOf ("select").size();
    clickAt (master, centreOf (master.getLayout().fxBadge()));
    doubleClickAt (master, centreOf (master.getLayout().header));
    const auto opens = f.callsOf ("open");
    ASSERT_EQ (opens.size(), 3u);
    EXPECT_EQ (opens[1].channel, "MASTER");
    EXPECT_EQ (opens[2].channel, "MASTER");
    EXPECT_EQ (f.callsOf ("select").size(), selects);

    // A clip latches the light until the meter is clicked, which also drops the holds.
    MeterStore store;
    f.view().updateMeters (store, true); // the first tick after new strips drops what the store held
    store.raise (2, 1.01f);
    store.raise (3, 0.5f);
    f.view().updateMeters (store, true);
    EXPECT_TRUE (strip.getMeter().clipped);
    EXPECT_GT (strip.getMeter().hold[1], -7.0f);
    clickAt (strip, centreOf (layout.meterColumn));
    EXPECT_FALSE (strip.getMeter().clipped);
    EXPECT_EQ (strip.getMeter().hold[0], MeterState::floorDb);
    EXPECT_EQ (strip.getMeter().hold[1], MeterState::floorDb);

    // A drag that starts on the circle starts one stem drag per press; one that starts beside it none.
    const auto circle = centreOf (strip.trackCircleBounds());
    dragFromTo (strip, circle, circle + juce::Point<int> (40, 60));
    EXPECT_EQ (stemDrags, 1);
    dragFromTo (strip, circle, circle + juce::Point<int> (5, 5));
    EXPECT_EQ (stemDrags, 1);
    const auto beside = juce::Point<int> ((int) layout.header.getX() + 2, (int) layout.header.getBottom() - 3);
    dragFromTo (strip, beside, beside + juce::Point<int> (80, 80));
    EXPECT_EQ (stemDrags, 1);
}

TEST (LabMixerStrip, CompactAndMasterStripsLeaveControlsOut)
{
    struct Case
    {
        bool master;
        int width, height;
        bool more, panKnob;
        int knobSize;
    };
    const Case cases[] = {
        {false, 139, 340, true, true, 32}, {false, 140, 339, false, true, 26}, {true, 200, 500, false, false, 0}};
    for (const auto& c : cases)
    {
        ViewWindow window (std::make_unique<LabMixerStrip> (c.master), c.width, c.height);
        auto& strip = window.content();
        auto* knob = findTitled (strip, "Pan");
        EXPECT_EQ (findButton (strip, "...") != nullptr, c.more) << c.width << "x" << c.height;
        EXPECT_EQ (knob != nullptr, c.panKnob) << c.width << "x" << c.height;
        if (knob != nullptr)
        {
            EXPECT_EQ (knob->getWidth(), c.knobSize);
        }
        EXPECT_EQ (findButton (strip, "S") != nullptr, !c.master);
        EXPECT_EQ (findButton (strip, "M") != nullptr, !c.master);
    }
}
