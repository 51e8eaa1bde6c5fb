/*
 * Checks which parts of the LAB show for a given view state, and how lower panel tabs map to their
 * stored texts and back. Each state is flattened into one line of text, so a single comparison
 * covers all the flags, the fold button's text and the editor's growth, and a failure names the
 * parts that differ.
 */
#include "lab/workspace/LabVisibility.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

namespace
{
// The shown parts by name, the fold button's text and the editor's growth.
juce::String shownText (const LabViewState& state)
{
    const auto shown = labVisibility (state);
    juce::StringArray parts;
    const std::pair<bool, const char*> flags[] = {
        {shown.timeline, "timeline"},
        {shown.mixer, "mixer"},
        {shown.inspector, "inspector"},
        {shown.headerMasterMeter, "meter"},
        {shown.candidatesShelf, "shelf"},
        {shown.lowerPanelTabs, "tabs"},
        {shown.clipControls, "clip"},
        {shown.pitchTimeControls, "pitch"},
        {shown.processShelf, "process"},
        {shown.lowerPanelPainted, "painted"},
        {shown.pitchTimePanelPainted, "pitchPainted"},
        {shown.foldButton, "fold"},
    };
    // Names are added in the order of the table above, so the expected texts must list them in
    // that order too.
    for (const auto& [on, name] : flags)
        if (on)
            parts.add (name);
    // The button's text is included even when the button is hidden: the shelf cases expect "HIDE
    // PANEL" or "SHOW CLIP PANEL" without "fold".
    return parts.joinIntoString (" ") + " | " + shown.foldButtonText + " | " + juce::String (editorGrowth (state));
}

LabViewState viewState (bool mix, bool inspector, bool folded, bool shelf, LowerPanelTab tab = LowerPanelTab::clip)
{
    LabViewState state;
    state.mixShown = mix;
    state.inspectorToggleOn = inspector;
    state.lowerPanelFolded = folded;
    state.candidatesShelfShown = shelf;
    state.tab = tab;
    return state;
}
} // namespace

TEST (LabVisibility, ByViewState)
{
    using Tab = LowerPanelTab;
    struct Case
    {
        LabViewState state;
        const char* shown;
    };
    // Two rules are easy to miss here. With the mixer shown, the inspector stays hidden although
    // its toggle is on. Folding grows the editor by 150 only while the candidates shelf is closed;
    // with the shelf open, the growth is 0.
    const Case cases[] = {
        {viewState (false, false, false, false), "timeline meter tabs clip painted fold | HIDE PANEL | 0"},
        {viewState (false, true, false, false), "timeline inspector meter tabs clip painted fold | HIDE PANEL | 0"},
        {viewState (true, true, false, false), "mixer tabs clip painted fold | HIDE PANEL | 0"},
        {viewState (false, false, false, false, Tab::pitchTime),
         "timeline meter tabs pitch painted pitchPainted fold | HIDE PANEL | 0"},
        {viewState (false, false, false, false, Tab::process),
         "timeline meter tabs process painted fold | HIDE PANEL | 0"},
        {viewState (false, false, true, false, Tab::pitchTime), "timeline meter fold | SHOW CLIP PANEL | 150"},
        {viewState (false, false, false, true), "timeline meter shelf | HIDE PANEL | 0"},
        {viewState (false, false, true, true), "timeline meter shelf | SHOW CLIP PANEL | 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (shownText (c.state), c.shown);
}

TEST (LabVisibility, ShelfTabs)
{
    EXPECT_EQ (lowerPanelTabOf ("pitch_time"), LowerPanelTab::pitchTime);
    EXPECT_EQ (lowerPanelTabOf ("process"), LowerPanelTab::process);
    EXPECT_EQ (lowerPanelTabOf ("clip"), LowerPanelTab::clip);
    EXPECT_EQ (lowerPanelTabOf ("PITCH_TIME"), LowerPanelTab::clip); // any other text is the CLIP tab
    // The round trip covers just the tabs listed here, so a new one has to be added by hand.
    for (const auto tab : {LowerPanelTab::clip, LowerPanelTab::pitchTime, LowerPanelTab::process})
        EXPECT_EQ (lowerPanelTabOf (shelfTabOf (tab)), tab);
    EXPECT_EQ (shelfTabOf (LowerPanelTab::pitchTime), "pitch_time");
}
