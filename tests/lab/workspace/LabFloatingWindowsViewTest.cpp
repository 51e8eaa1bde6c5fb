// The LAB's floating windows against the main window on the test display: each keeps its native
// window through the program leaving the front and coming back, removals, undo and the appearance
// switch; the effect browser comes to the front with its search field taking the keys; and the keys
// go where the user clicked when a click or the program activates another window.
#include "LabHost.h"
#include "WorkspaceFixture.h"

#include "lab/mixer/LabFader.h"
#include "lab/mixer/LabParamControl.h"
#include "support/DisplayWindows.h"
#include "visual/Appearance.h"
#include "visual/PendingInputDispatch.h"

#include <algorithm>

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
void* nativeHandle (juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer != nullptr ? peer->getNativeHandle() : nullptr;
}

/** Whether the first window stands above the second on the display. */
bool standsAbove (juce::Component& upper, juce::Component& lower)
{
    const auto order = shownWindowsBottomToTop();
    const auto a = std::find (order.begin(), order.end(), nativeHandle (upper));
    const auto b = std::find (order.begin(), order.end(), nativeHandle (lower));
    return a != order.end() && b != order.end() && a > b;
}

/** Everything the display has to say so far has reached the program, and the messages it led to ran. */
void settle()
{
    visual::takeDisplayEventsNow();
    flushMessages();
    visual::takeDisplayEventsNow();
    flushMessages();
}

class LabFloatingWindows : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
        window = std::make_unique<ViewWindow> (std::make_unique<LabHost> (makeWorkspace()), 1440, 800);
        addTracks (lab(), {"Hit", "Pad"}, env.root());
        mainWindow().toFront (true);
        settle();
    }

    void TearDown() override
    {
        visual::applyAppearance (labHost(), visual::lightAppearance, false);
        window.reset();
        WorkspaceTest::TearDown();
    }

    LabHost& labHost() { return window->as<LabHost>(); }
    LabWorkspace& lab() { return *labHost().workspace; }
    juce::DocumentWindow& mainWindow() { return window->window(); }
    const LabMixerHost& host() { return lab().getChannelCallbacks(); }
    juce::String track (size_t index) { return trackId (lab(), index); }
    juce::String insert (size_t index) { return lab().getProject().tracks[0].inserts[index].instanceId; }

    /** A click on the LAB's own surface beside the floating windows: the main window becomes active. */
    void activateMainWindow()
    {
        clickAt (lab(), {8, lab().getHeight() / 2});
        settle();
        ASSERT_TRUE (mainWindow().isActiveWindow() || pumpUntil ([&] { return mainWindow().isActiveWindow(); }));
    }

    static bool floatingWindowsAbove (const juce::Array<juce::DocumentWindow*>& windows, bool above)
    {
        for (auto* w : windows)
            if (dynamic_cast<LabWorkspace::FloatingWindow*> (w)->isKeptAbove() != above)
                return false;
        return true;
    }

    visual::PendingInputDispatch pendingInput; // as the program runs
    std::unique_ptr<ViewWindow> window;
};
} // namespace

TEST_F (LabFloatingWindows, floatingWindowsKeepTheirNativeWindowsAndTheirPlaceInTheStack)
{
    host().openChannelSettings (track (0), {});
    host().addEffect (track (0), "delay");
    host().addEffect (track (0), "reverb");
    auto* channelWindow = lab().getChannelWindow();
    auto* delayWindow = lab().findEffectWindow (insert (0));
    ASSERT_TRUE (channelWindow != nullptr && delayWindow != nullptr && lab().findEffectWindow (insert (1)) != nullptr);
    settle();
    ASSERT_TRUE (pumpUntil ([&] { return floatingWindowsAbove (lab().floatingWindows(), true); }));
    const auto channelNative = nativeHandle (*channelWindow), delayNative = nativeHandle (*delayWindow);
    const auto unchanged = [&]
    { return nativeHandle (*channelWindow) == channelNative && nativeHandle (*delayWindow) == delayNative; };

    // Another program comes to the front, then a click brings this one back: the windows stop and start
    // standing above the LAB without new native windows.
    EXPECT_TRUE (focusLeavesProgram());
    EXPECT_TRUE (pumpUntil ([&] { return floatingWindowsAbove (lab().floatingWindows(), false); }));
    EXPECT_TRUE (unchanged()) << "leaving the front";
    activateMainWindow();
    EXPECT_TRUE (pumpUntil ([&] { return floatingWindowsAbove (lab().floatingWindows(), true); }));
    EXPECT_TRUE (unchanged()) << "coming back";

    // Delete in an effect window and Ctrl+Z in another leave the remaining windows as they were.
    auto* reverbWindow = lab().findEffectWindow (insert (1));
    reverbWindow->bringToFront();
    settle();
    pressKeyOn (reverbWindow->getEditor(), juce::KeyPress (juce::KeyPress::deleteKey));
    settle();
    EXPECT_EQ (lab().getProject().tracks[0].inserts.size(), 1u);
    EXPECT_TRUE (unchanged()) << "Delete";
    EXPECT_TRUE (lab().getChannelSettings().hasKeyboardFocus (false)) << "the keys go back to Channel Settings";
    delayWindow->bringToFront();
    settle();
    pressKeyOn (delayWindow->getEditor(), juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    settle();
    EXPECT_EQ (lab().getProject().tracks[0].inserts.size(), 2u);
    EXPECT_TRUE (unchanged()) << "Ctrl+Z";

    // The appearance switch repaints them in place.
    visual::applyAppearance (labHost(), visual::darkAppearance, false);
    settle();
    EXPECT_TRUE (unchanged()) << "appearance switch";
    EXPECT_TRUE (floatingWindowsAbove (lab().floatingWindows(), true));
}

TEST_F (LabFloatingWindows, theEffectBrowserComesToTheFrontWithItsSearchTakingTheKeys)
{
    // Inside Channel Settings, behind the effect window opened over it.
    host().openChannelSettings (track (0), {});
    host().addEffect (track (0), "stereo-filter");
    auto* channelWindow = lab().getChannelWindow();
    auto* filterWindow = lab().findEffectWindow (insert (0));
    ASSERT_NE (filterWindow, nullptr);
    settle();
    ASSERT_TRUE (standsAbove (*filterWindow, *channelWindow));

    auto* add = findButton (lab().getChannelSettings(), "+");
    ASSERT_NE (add, nullptr);
    click (*add);
    settle();
    auto& browser = lab().getEffectBrowser();
    ASSERT_TRUE (browser.isShowing());
    EXPECT_TRUE (standsAbove (*channelWindow, *filterWindow));
    EXPECT_TRUE (browser.searchField().hasKeyboardFocus (false));
    pressKey (*channelWindow, juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_EQ (lab().getProject().tracks[0].inserts.size(), 2u);
    EXPECT_EQ (lab().getProject().tracks[0].inserts[1].kind, "rampart") << "the first kind is picked";
    settle();
    EXPECT_TRUE (lab().findEffectWindow (insert (1))->hasKeyboardFocus (true))
        << "the new effect's window has the keys";

    // Over the LAB, which the effect windows would cover: they stand aside until the browser closes.
    lab().closeChannelSettings();
    auto* rampartWindow = lab().findEffectWindow (insert (1));
    ASSERT_NE (rampartWindow, nullptr);
    const auto rampartNative = nativeHandle (*rampartWindow);
    settle();
    host().openEffectBrowser (track (1));
    settle();
    ASSERT_TRUE (browser.isShowing());
    EXPECT_EQ (browser.getParentComponent(), &lab());
    EXPECT_FALSE (rampartWindow->isVisible());
    EXPECT_FALSE (filterWindow->isVisible());
    EXPECT_TRUE (browser.searchField().hasKeyboardFocus (false));
    typeInto (browser.searchField(), "ping");
    pressKey (mainWindow(), juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_EQ (lab().getProject().tracks[1].inserts.size(), 1u);
    EXPECT_EQ (lab().getProject().tracks[1].inserts[0].kind, "delay");
    settle();
    EXPECT_TRUE (rampartWindow->isVisible() && filterWindow->isVisible()) << "back in their places";
    EXPECT_EQ (nativeHandle (*rampartWindow), rampartNative);
    EXPECT_TRUE (standsAbove (*rampartWindow, mainWindow()));
    EXPECT_TRUE (lab().findEffectWindow (lab().getProject().tracks[1].inserts[0].instanceId)->isVisible());
}

TEST_F (LabFloatingWindows, keysGoWhereTheUserClickedWhenAWindowBecomesActive)
{
    // A right-click in an inactive effect window opens a value editor that keeps the keys.
    host().addEffect (track (0), "delay");
    auto* delayWindow = lab().findEffectWindow (insert (0));
    ASSERT_NE (delayWindow, nullptr);
    settle();
    activateMainWindow();
    auto* mix = dynamic_cast<LabParamControl*> (findTitled (delayWindow->getEditor(), "Mix"));
    ASSERT_NE (mix, nullptr);
    rightClickAt (*mix, mix->getLocalBounds().getCentre());
    settle();
    auto* editor = mix->valueEditor();
    ASSERT_NE (editor, nullptr) << "the value editor stays open";
    EXPECT_TRUE (editor->hasKeyboardFocus (false));
    editor->selectAll();
    for (auto c : juce::String ("50"))
        pressKey (*delayWindow, juce::KeyPress (c, 0, c));
    pressKey (*delayWindow, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_FLOAT_EQ (lab().getProject().tracks[0].inserts[0].parameters[6], 0.5f);

    // The Channel Settings fader takes the keys at the first click while its window is not active.
    host().openChannelSettings (track (0), {});
    settle();
    activateMainWindow();
    auto& fader = lab().getChannelSettings().getFader();
    clickAt (fader, fader.capBounds().getCentre().toInt());
    settle();
    EXPECT_TRUE (fader.hasKeyboardFocus (false));
    pressKey (fader, juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_DOUBLE_EQ (lab().getProject().tracks[0].gainDb, 0.5);

    // Ctrl+Z right after clicking Play in the main window undoes, twice.
    auto* play = findButton (lab(), "Play");
    ASSERT_NE (play, nullptr);
    lab().getChannelWindow()->bringToFront();
    settle();
    click (*play);
    settle();
    pressKey (mainWindow(), juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_DOUBLE_EQ (lab().getProject().tracks[0].gainDb, 0.0);
    pressKey (mainWindow(), juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0));
    EXPECT_EQ (lab().getProject().tracks[0].inserts[0].parameters[6], 0.3f);
    click (*play);

    // A gain typed into a strip right after Esc closed Channel Settings.
    lab().setMixerVisible (true);
    host().openChannelSettings (track (1), {});
    settle();
    pressKeyOn (lab().getChannelSettings(), juce::KeyPress (juce::KeyPress::escapeKey));
    settle();
    ASSERT_FALSE (lab().getChannelWindow()->isVisible());
    EXPECT_TRUE (labHost().hasKeyboardFocus (false)) << "the keys go back to the LAB";
    auto& gain = lab().getMixerView().getStrip (1)->getGainField();
    doubleClickAt (gain, gain.getLocalBounds().getCentre());
    settle();
    ASSERT_NE (gain.getCurrentTextEditor(), nullptr);
    EXPECT_TRUE (gain.getCurrentTextEditor()->hasKeyboardFocus (false));
    gain.getCurrentTextEditor()->selectAll();
    for (auto c : juce::String ("-6"))
        pressKey (gain, juce::KeyPress (c, 0, c));
    pressKey (gain, juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_DOUBLE_EQ (lab().getProject().tracks[1].gainDb, -6.0);
}

TEST_F (LabFloatingWindows, aDialogOfTheLabTakesTheKeysInItsFieldAndItsClicksOverAFloatingWindow)
{
    host().addEffect (track (0), "delay");
    auto* delayWindow = lab().findEffectWindow (insert (0));
    ASSERT_NE (delayWindow, nullptr);
    settle();
    lab().typePan (track (0));
    settle();
    auto* dialog = findShowingOnDesktop<juce::AlertWindow> ([] (juce::AlertWindow& w) { return w.getName() == "Pan"; });
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (standsAbove (*dialog, *delayWindow));

    // The prefilled "C" is typed over.
    for (auto c : juce::String ("R 40"))
        pressKey (*dialog, juce::KeyPress (c, 0, c));
    EXPECT_EQ (dialog->getTextEditorContents ("pan"), "R 40");

    // A click on the effect window, which the dialog blocks, leaves the dialog in front of it.
    clickAt (delayWindow->getEditor(), {20, 20});
    settle();
    auto* set = findButton (*dialog, "Set");
    ASSERT_NE (set, nullptr);
    ASSERT_TRUE (delayWindow->getScreenBounds().contains (set->getScreenBounds().getCentre())) << "over the window";
    click (*set);
    ASSERT_TRUE (pumpUntil ([&] { return lab().getProject().tracks[0].pan == 0.4; }));
}
