/*
 * Turns clicks in the window header into calls on the screen host and the parts it gives access
 * to, and draws the lines, wordmark and status dot around the buttons. The open, save, undo and
 * redo handlers read the mode at the moment of the click, so one button serves both the LAB
 * project and the other screens. refresh shows the session's state but leaves those commands alone
 * in LAB, where showLabCommands sets them. showScreenCommands restores the descriptions without
 * the enabled states of save and undo, which the next refresh outside LAB sets. paint measures
 * from the placed buttons, so place has to run before it.
 */
#include "app/header/WorkbenchHeader.h"

#include "app/ScreenHost.h"
#include "app/ScreenWidgets.h"
#include "app/SoundLookups.h"
#include "app/generation/GenerationScreens.h"
#include "app/library/SoundActions.h"
#include "lab/workspace/LabWorkspace.h"
#include "session/SessionController.h"
#include "visual/Appearance.h"
#include "visual/Style.h"
#include "visual/Wordmark.h"

namespace tonekiln
{
namespace
{
const juce::Colour readyDot{0xFF76AD97};
} // namespace

void WorkbenchHeader::addTo (juce::Component& screen)
{
    visual::makeIconButton (openButton, "folder", "Open source WAV");
    visual::makeIconButton (saveButton, "save", "Export selected WAV");
    visual::makeIconButton (undoButton, "undo", "Undo prompt edit");
    visual::makeIconButton (redoButton, "redo", "Redo prompt edit");
    visual::makeIconButton (settingsButton, "settings", "Settings");
    engineChip.setComponentID ("engine");
    // The order is that of the mode numbers: a tab's index is passed to setMode as the mode and
    // compared with it in refresh.
    const char* tabNames[] = {"PLAY", "KILN", "LIBRARY", "LAB"};
    for (size_t i = 0; i < modeTabs.size(); ++i)
    {
        modeTabs[i].setButtonText (tabNames[i]);
        modeTabs[i].setComponentID ("nav");
    }
    reviewButton.setComponentID ("text");
    addScreenButtons (screen, {&engineChip, &openButton, &saveButton, &undoButton, &redoButton, &settingsButton,
                               &modeTabs[0], &modeTabs[1], &modeTabs[2], &modeTabs[3], &reviewButton});
    // Redo exists only for the LAB project, so the button starts hidden and showLabCommands brings
    // it out.
    redoButton.setVisible (false);

    engineChip.onClick = [this] { engineChipClicked(); };
    settingsButton.onClick = [this] { owner.showAppMenu(); };
    for (size_t i = 0; i < modeTabs.size(); ++i)
        modeTabs[i].onClick = [this, i] { modeTabClicked ((int) i); };
    openButton.onClick = [this] { openClicked(); };
    saveButton.onClick = [this] { saveClicked(); };
    undoButton.onClick = [this] { undoClicked(); };
    redoButton.onClick = [this] { redoClicked(); };
    reviewButton.onClick = [this] { reviewClicked(); };
}

//==============================================================================
// What the buttons do.

void WorkbenchHeader::engineChipClicked()
{
    const auto& session = owner.getSession();
    // A click connects only while the engine is not ready and no job runs; otherwise, or without a
    // controller, it does nothing.
    if (auto* controller = owner.getController(); controller != nullptr && !session.ready && !session.jobActive)
        controller->connect();
}

void WorkbenchHeader::modeTabClicked (int mode)
{
    owner.setMode (mode);
    // The library is asked for again at each click on its tab, even when LIBRARY already shows.
    if (mode == mode::library)
        if (auto* controller = owner.getController())
            controller->refreshLibrary();
}

void WorkbenchHeader::openClicked()
{
    if (owner.getMode() == mode::lab)
    {
        owner.getLabWorkspace().chooseProjectToOpen();
        return;
    }
    // The file chooser opens only when showKilnSourceOperation returns true.
    if (owner.showKilnSourceOperation())
        owner.getGeneration().chooseSourceWav();
}

void WorkbenchHeader::saveClicked()
{
    if (owner.getMode() == mode::lab)
        owner.getLabWorkspace().saveProject();
    else
        owner.getSoundActions().exportSelected();
}

void WorkbenchHeader::undoClicked()
{
    if (owner.getMode() == mode::lab)
        owner.getLabWorkspace().undo();
    else
        owner.getGeneration().undoPromptEdit();
}

void WorkbenchHeader::redoClicked()
{
    if (owner.getMode() == mode::lab)
        owner.getLabWorkspace().redo();
}

void WorkbenchHeader::reviewClicked()
{
    const auto& session = owner.getSession();
    // front() on an empty list is undefined, so a click without results ends here.
    if (session.results.empty())
        return;
    // The id is a copy taken before setMode, so it stays valid whatever the mode change does to
    // the session's results.
    const auto id = session.results.front().artifactId;
    owner.setMode (session.jobSurface == "play" ? mode::play : mode::kiln);
    owner.pickSound (id);
}

//==============================================================================
// On screen.

void WorkbenchHeader::refresh()
{
    const auto& session = owner.getSession();
    const auto mode = owner.getMode();
    for (size_t i = 0; i < modeTabs.size(); ++i)
        modeTabs[i].setToggleState (mode == (int) i, juce::dontSendNotification);

    engineChip.setEnabled (!session.jobActive);
    // Ready is tested first: LOADING means connected but not yet ready, and OFFLINE means neither.
    engineChip.setButtonText (session.ready ? "ENGINE READY" : session.connected ? "LOADING" : "ENGINE OFFLINE");
    reviewButton.setButtonText ("REVIEW " + juce::String ((int) session.results.size()) + " NEW SOUNDS");
    // LAB sets its own commands (showLabCommands) and hides REVIEW.
    if (mode == mode::lab)
        return;
    saveButton.setEnabled (owner.getSoundActions().canExport());
    // Outside LAB this button takes back prompt edits, and in LIBRARY it stays disabled even when
    // the prompt has some.
    undoButton.setEnabled (mode != mode::library && owner.getGeneration().canUndoPrompt());
    redoButton.setVisible (false);
    reviewButton.setVisible (session.reviewPending && !session.results.empty());
}

void WorkbenchHeader::showLabCommands (int undoIndex, size_t historySize)
{
    openButton.setEnabled (true);
    saveButton.setEnabled (true);
    describe (openButton, "Open LAB project");
    describe (saveButton, "Save LAB project (Ctrl+S)");
    // undoIndex is the place of the current state in the history. With 3 states, index 2 allows
    // undo only, index 0 redo only, and index 1 both.
    undoButton.setEnabled (undoIndex > 0);
    describe (undoButton, "Undo LAB edit (Ctrl+Z)");
    redoButton.setVisible (true);
    // The sign is tested before the cast: -1 as size_t plus 1 wraps to 0, which would enable redo
    // for any history that isn't empty.
    redoButton.setEnabled (undoIndex >= 0 && (size_t) undoIndex + 1 < historySize);
    describe (redoButton, "Redo LAB edit (Ctrl+Shift+Z)");
}

void WorkbenchHeader::showScreenCommands()
{
    // These three descriptions repeat the ones given in addTo, since showLabCommands replaced
    // them; a change of wording belongs in both places.
    describe (openButton, "Open source WAV");
    describe (saveButton, "Export selected WAV");
    describe (undoButton, "Undo prompt edit");
    redoButton.setVisible (false);
}

bool WorkbenchHeader::staysInLab (const juce::Component* child) const
{
    // Widgets are matched by address, so a new header button has to be listed here to stay in LAB;
    // a null child gives false.
    const juce::Component* kept[] = {&engineChip,     &openButton,  &saveButton,  &undoButton,  &redoButton,
                                     &settingsButton, &modeTabs[0], &modeTabs[1], &modeTabs[2], &modeTabs[3]};
    return std::find (std::begin (kept), std::end (kept), child) != std::end (kept);
}

void WorkbenchHeader::place (const WorkbenchGeometry& g)
{
    for (size_t i = 0; i < modeTabs.size(); ++i)
        modeTabs[i].setBounds (g.modeTabs[i]);
    openButton.setBounds (g.openButton);
    saveButton.setBounds (g.saveButton);
    undoButton.setBounds (g.undoButton);
    redoButton.setBounds (g.redoButton);
    settingsButton.setBounds (g.settingsButton);
    engineChip.setBounds (g.engineChip);
    reviewButton.setBounds (g.reviewButton);
}

void WorkbenchHeader::paint (juce::Graphics& g, const WorkbenchGeometry& geometry, int width) const
{
    const auto& p = visual::currentPalette();
    const auto& session = owner.getSession();
    const auto mode = owner.getMode();
    const auto W = (float) width;
    const auto sx = geometry.scaleX, sy = geometry.scaleY;
    const auto library = mode == mode::library, lab = mode == mode::lab;

    // Figures multiplied by sx or sy are positions in the unscaled layout; plain ones, such as the
    // 48 below, are pixels that don't grow with the window.
    const auto inset = (library || lab ? 88.0f : 102.0f) * sx;
    g.setColour (p.hair);
    g.drawHorizontalLine ((int) ((lab ? 80.0f : library ? 91.0f : 117.0f) * sy), inset, W - inset);

    const auto& shapes = visual::wordmarkPaths();
    const auto shapeBounds = shapes.letters.getBounds().getUnion (shapes.accent.getBounds());
    const auto e = library ? 22.0f : 27.0f;
    // The width follows from the height e and the proportions of the shapes: shapes of 200 by 50
    // at height 27 give 108. Empty paths have height 0 and give width 0 instead of a division by
    // zero.
    const auto markWidth = shapeBounds.getHeight() > 0.0f ? e * shapeBounds.getWidth() / shapeBounds.getHeight() : 0.0f;
    const auto t = lab ? 14.0f : library ? 27.0f : 43.0f;
    // The mark is centred across the window and within a band 48 high that starts at t * sy. The
    // rules beside it use the middle of that band, t * sy + 24, and so meet the mark at half its
    // height.
    const juce::Rectangle<float> mark (W / 2.0f - markWidth / 2.0f, (48.0f - e) / 2.0f + t * sy, markWidth, e);
    visual::drawWordmark (g, mark, p.wordmark);

    const auto ruleY = (int) (t * sy + 24.0f);
    // The rules take 11.5 percent of the width up to 205: 184 in a window 1600 wide, 205 in one
    // 1920 wide.
    const auto length = juce::jmin (0.115f * W, 205.0f);
    g.setColour (p.rule);
    g.drawHorizontalLine (ruleY, mark.getX() - 34.0f - length, mark.getX() - 34.0f);
    const auto chipLeft = (float) engineChip.getX();
    // The right-hand rule gives way to the engine chip. With the chip 100 past the mark it runs
    // from 34 to 88 at most, and with the chip within 42 it is left out.
    if (chipLeft > mark.getRight() + 42.0f)
    {
        const auto start = mark.getRight() + 34.0f;
        g.drawHorizontalLine (ruleY, start, juce::jmin (chipLeft - 12.0f, start + length));
    }

    const auto E = lab ? 22.0f : library ? 30.0f : 50.0f;
    g.setColour (p.hair);
    g.drawVerticalLine (openButton.getRight() + 56, E * sy + 5.0f, E * sy + 26.0f);

    // The dot's three colours follow the same order of tests as the chip's text in refresh.
    g.setColour (session.ready ? readyDot : session.connected ? p.yellow : p.muted);
    g.fillEllipse ((float) engineChip.getX() + 1.0f, (float) engineChip.getY() + 13.0f, 5.0f, 5.0f);

    const auto strip = geometry.modeTabStrip;
    g.setColour (p.hair);
    const auto centre = (int) strip.getCentreY();
    g.drawHorizontalLine (centre, 110.0f * sx, strip.getX() - 46.0f);
    g.drawHorizontalLine (centre, strip.getRight() + 46.0f, W - 110.0f * sx);
    g.setColour (p.band);
    g.fillRoundedRectangle (strip, 13.0f);
    g.setColour (juce::Colour (visual::isDarkAppearance() ? 0xFF333639 : 0xFFDBD7D1));
    g.drawRoundedRectangle (strip, 13.0f, 1.0f);
}
} // namespace tonekiln
