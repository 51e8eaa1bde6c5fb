/*
 * Checks that the LAB view settings survive the trip through the extras of a UiState: the defaults
 * of an untouched state, values stored and read back, then values the store functions did not
 * write. One UiState runs through all the stages, so each starts from what the last one left
 * there.
 */
#include "lab/workspace/LabViewSettings.h"

#include <gtest/gtest.h>

using namespace tonekiln::lab;

TEST (LabViewSettings, DefaultsStoredValuesAndOddTexts)
{
    UiState ui;
    auto settings = viewSettingsOf (ui);
    EXPECT_FALSE (settings.barsRuler);
    EXPECT_EQ (settings.gridResolution, "BEAT");
    EXPECT_FALSE (settings.wideMixer);
    EXPECT_FALSE (settings.lowerPanelFolded);

    storeRulerMode (ui, true);
    storeGridResolution (ui, "1/16");
    storeMixDensity (ui, true);
    storeLowerPanelFolded (ui, true);
    EXPECT_EQ (ui.extras["rulerMode"].toString(), "bars");
    EXPECT_EQ (ui.extras["mixDensity"].toString(), "wide");
    EXPECT_EQ (ui.extras["lowerPanel"].toString(), "hidden");
    settings = viewSettingsOf (ui);
    EXPECT_TRUE (settings.barsRuler);
    EXPECT_EQ (settings.gridResolution, "1/16");
    EXPECT_TRUE (settings.wideMixer);
    EXPECT_TRUE (settings.lowerPanelFolded);

    storeRulerMode (ui, false);
    storeMixDensity (ui, false);
    storeLowerPanelFolded (ui, false);
    // Switching off writes the opposite word rather than removing the key.
    EXPECT_EQ (ui.extras["rulerMode"].toString(), "time");
    EXPECT_EQ (ui.extras["mixDensity"].toString(), "narrow");
    EXPECT_EQ (ui.extras["lowerPanel"].toString(), "open");
    EXPECT_FALSE (viewSettingsOf (ui).barsRuler);

    // Read from a file as they were written: only the exact texts switch.
    ui.extras.set ("rulerMode", "BARS");
    // A number where a text is expected: it replaces the "open" stored above and must not count as
    // "hidden", so the panel stays unfolded.
    ui.extras.set ("lowerPanel", 1);
    ui.extras.set ("gridResolution", "1/12");
    settings = viewSettingsOf (ui);
    EXPECT_FALSE (settings.barsRuler);
    EXPECT_FALSE (settings.lowerPanelFolded);
    EXPECT_EQ (settings.gridResolution, "1/12"); // kept; the snap grid treats it as the beat
}
