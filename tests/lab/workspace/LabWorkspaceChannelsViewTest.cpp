// The channel views' record as the views will call it, with the workspace on the test display: Channel
// Settings and effect windows (placement, remembered bounds, keys, closing), the effect browser over the
// Shade or inside Channel Settings, the insert menu, the inspector toggle and the selection operations.
#include "WorkspaceFixture.h"

#include "lab/mixer/TextMarks.h"

using namespace tonekiln;
using namespace tonekiln::lab;
using namespace tktest;

namespace
{
class LabWorkspaceChannels : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (juce::String (std::getenv ("DISPLAY")).isNotEmpty()) << "view tests need an X server";
        window = std::make_unique<ViewWindow> (makeWorkspace(), 1440, 800);
        addTracks (lab(), {"Hit", "Pad"}, env.root());
    }

    void TearDown() override
    {
        window.reset();
        WorkspaceTest::TearDown();
    }

    LabWorkspace& lab() { return window->as<LabWorkspace>(); }
    const LabMixerHost& host() { return lab().getChannelCallbacks(); }
    juce::String track (size_t index) { return trackId (lab(), index); }
    juce::String insert (size_t track, size_t index)
    {
        return lab().getProject().tracks[track].inserts[index].instanceId;
    }

    static juce::String dot() { return dotSeparator(); }

    std::unique_ptr<ViewWindow> window;
};
} // namespace

TEST_F (LabWorkspaceChannels, channelSettingsOpensOnTheChannelAndCloses)
{
    host().openChannelSettings (track (1), {});
    auto* channelWindow = lab().getChannelWindow();
    ASSERT_NE (channelWindow, nullptr);
    EXPECT_TRUE (channelWindow->isVisible());
    EXPECT_TRUE (lab().getChannelSettings().isVisible());
    EXPECT_EQ (channelWindow->getName(), "TRACK 02" + dot() + "PAD  -  Channel Settings");
    EXPECT_EQ (lab().getSelectedTrackId(), track (1));
    EXPECT_EQ (channelWindow->getBounds().getWidth(), 1320);
    EXPECT_EQ (channelWindow->getBounds().getHeight(), 820);
    EXPECT_TRUE (
        juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.contains (channelWindow->getBounds()));
    const auto* limits = channelWindow->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 940);
    EXPECT_EQ (limits->getMinimumHeight(), 600);
    EXPECT_EQ (limits->getMaximumWidth(), 6000);

    // MASTER leaves the selected track alone; the window is reused.
    host().openChannelSettings (masterChannelId, {});
    EXPECT_EQ (lab().getChannelWindow(), channelWindow);
    EXPECT_EQ (channelWindow->getName(), "MASTER  -  Channel Settings");
    EXPECT_EQ (lab().getSelectedTrackId(), track (1));

    // The window passes on the LAB's keys and keeps the others.
    host().panChanged (track (0), 0.5, true);
    EXPECT_TRUE (channelWindow->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (lab().getStatusText().startsWith ("Undone")) << lab().getStatusText();
    EXPECT_FALSE (channelWindow->keyPressed (juce::KeyPress ('s', 0, 0)));

    channelWindow->closeButtonPressed();
    EXPECT_FALSE (channelWindow->isVisible());
    EXPECT_FALSE (lab().getChannelSettings().isVisible());
    EXPECT_EQ (lab().getChannelWindow(), channelWindow) << "kept for the next opening";

    // Opening on an insert opens its window too; an unknown channel opens nothing from the timeline.
    host().addEffect (track (0), "chorus");
    lab().closeEffectWindow (insert (0, 0));
    host().openChannelSettings (track (0), insert (0, 0));
    EXPECT_TRUE (channelWindow->isVisible());
    EXPECT_NE (lab().findEffectWindow (insert (0, 0)), nullptr);
    lab().closeChannelSettings();
    lab().openChannelSettingsFor ("no such track");
    EXPECT_FALSE (channelWindow->isVisible());
}

TEST_F (LabWorkspaceChannels, effectWindowsCascadeRememberTheirKindsBoundsAndCloseWithTheirInsert)
{
    const auto labArea = lab().getScreenBounds();
    host().addEffect (track (0), "reverb");
    const auto reverb = insert (0, 0);
    auto* first = lab().findEffectWindow (reverb);
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getName(), "Reverb  -  TRACK 01" + dot() + "HIT  -  insert 1");
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (900, 600).withCentre (labArea.getCentre()));
    EXPECT_NE (lab().findEffectEditor (reverb), nullptr);

    host().addEffect (track (1), "rampart");
    const auto rampart = insert (1, 0);
    auto* second = lab().findEffectWindow (rampart);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getBounds(),
               juce::Rectangle<int> (1000, 680).withCentre (labArea.getCentre()).translated (28, 28));
    EXPECT_EQ (lab().floatingWindows().size(), 2);

    // Moved and closed, a RAMPART window leaves its bounds for the next RAMPART insert.
    const juce::Rectangle<int> moved (300, 120, 1100, 700);
    second->setBounds (moved);
    lab().closeEffectWindow (rampart);
    EXPECT_EQ (lab().findEffectWindow (rampart), nullptr);
    EXPECT_FALSE (second->isVisible());
    const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();
    ASSERT_TRUE (flushMessages());
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), desktopWindows - 1) << "deleted after the message";

    host().addEffect (track (0), "rampart");
    const auto another = insert (0, 1);
    ASSERT_NE (lab().findEffectWindow (another), nullptr);
    EXPECT_EQ (lab().findEffectWindow (another)->getBounds(), moved.translated (28, 28)) << "one other window open";
    EXPECT_EQ (lab().findEffectWindow (reverb)->getName(), "Reverb  -  TRACK 01" + dot() + "HIT  -  insert 1");

    // Escape closes a window; Delete removes its effect, and the window goes with it.
    auto* reverbWindow = lab().findEffectWindow (reverb);
    EXPECT_TRUE (reverbWindow->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (lab().findEffectWindow (reverb), nullptr);
    auto* anotherWindow = lab().findEffectWindow (another);
    EXPECT_TRUE (anotherWindow->keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (lab().getStatusText(), "Removed RAMPART. Ctrl+Z brings it back with its settings.");
    EXPECT_EQ (lab().getProject().tracks[0].inserts.size(), 1u);
    EXPECT_EQ (lab().findEffectWindow (another), nullptr);

    // A window whose effect an undo takes away closes without leaving bounds behind.
    host().addEffect (track (1), "delay");
    const auto delay = insert (1, 1);
    lab().findEffectWindow (delay)->setBounds (10, 10, 800, 520);
    lab().undo();
    EXPECT_EQ (lab().findEffectWindow (delay), nullptr);
    host().addEffect (track (1), "delay");
    EXPECT_EQ (lab().findEffectWindow (insert (1, 1))->getBounds().getWidth(), 900);
    ASSERT_TRUE (flushMessages());
}

TEST_F (LabWorkspaceChannels, theEffectBrowserOpensOverTheShadeOrInsideChannelSettings)
{
    host().openEffectBrowser (track (0));
    const auto& browser = lab().getEffectBrowser();
    EXPECT_TRUE (browser.isVisible());
    EXPECT_EQ (browser.getParentComponent(), &lab());
    EXPECT_TRUE (lab().getShade().isVisible());
    EXPECT_EQ (lab().getShade().getBounds(), lab().getLocalBounds());
    EXPECT_EQ (browser.getTitle(), "ADD EFFECT" + dot() + "TRACK 01" + dot() + "HIT");
    EXPECT_EQ (browser.getBounds(), lab().getLocalBounds().withSizeKeepingCentre (640, 6 * 64 + 148));
    EXPECT_EQ (lab().getEffectBrowserChannel(), track (0));

    // A click on the Shade closes only the browser.
    clickAt (const_cast<LabWorkspace::Shade&> (lab().getShade()), {20, 20});
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FALSE (lab().getShade().isVisible());

    // With Channel Settings showing, the browser opens inside it; a pick adds the effect there.
    host().openChannelSettings (track (1), {});
    host().openEffectBrowser (track (1));
    EXPECT_EQ (browser.getParentComponent(), &lab().getChannelSettings());
    EXPECT_TRUE (browser.isVisible());
    EXPECT_FALSE (lab().getShade().isVisible());
    lab().pickFromFxBrowser ("distortion");
    EXPECT_FALSE (browser.isVisible());
    ASSERT_EQ (lab().getProject().tracks[1].inserts.size(), 1u);
    EXPECT_EQ (lab().getProject().tracks[1].inserts[0].kind, "distortion");
    EXPECT_EQ (lab().getStatusText(), "Added Distortion to TRACK 02" + dot() + "PAD. Ctrl+Z takes it out again.");
    EXPECT_NE (lab().findEffectWindow (insert (1, 0)), nullptr);

    // Closing Channel Settings hands the browser back to the workspace; opening a channel closes it.
    host().openEffectBrowser (track (1));
    lab().closeChannelSettings();
    EXPECT_EQ (browser.getParentComponent(), &lab());
    EXPECT_FALSE (browser.isVisible());
    host().openEffectBrowser (masterChannelId);
    EXPECT_EQ (browser.getTitle(), "ADD EFFECT" + dot() + "MASTER");
    host().openChannelSettings (masterChannelId, {});
    EXPECT_FALSE (browser.isVisible());
    EXPECT_FALSE (lab().getShade().isVisible());
}

TEST_F (LabWorkspaceChannels, theInsertMenuEditsTheInsertItWasOpenedFor)
{
    host().addEffect (track (0), "reverb");
    host().addEffect (track (0), "delay");
    const auto reverb = insert (0, 0), delay = insert (0, 1);
    // The effect windows stay on top of the LAB, where the menus open.
    lab().closeEffectWindow (reverb);
    lab().closeEffectWindow (delay);
    const auto at = lab().getScreenBounds().getCentre();
    const auto choose = [&] (const juce::String& id, const juce::String& item)
    {
        EXPECT_TRUE (tktest::chooseFromMenu ([&] { host().showInsertMenu (id, at); }, item)) << item;
        flushMessages();
    };

    choose (reverb, "Move down");
    EXPECT_EQ (insert (0, 0), delay);
    choose (reverb, "Bypass");
    EXPECT_TRUE (lab().getProject().tracks[0].inserts[1].bypass);
    choose (reverb, "Turn on");
    EXPECT_FALSE (lab().getProject().tracks[0].inserts[1].bypass);
    lab().closeEffectWindow (delay);
    choose (delay, "Edit");
    EXPECT_NE (lab().findEffectWindow (delay), nullptr);
    lab().closeEffectWindow (delay);
    window->window().toFront (true);
    choose (delay, "Remove");
    EXPECT_EQ (lab().getStatusText(), "Removed Delay. Ctrl+Z brings it back with its settings.");
    EXPECT_EQ (lab().getProject().tracks[0].inserts.size(), 1u);

    // Dismissed, nothing happens; an unknown kind is named "Effect" when it goes.
    const auto index = lab().getUndoIndex();
    host().showInsertMenu (reverb, at);
    juce::PopupMenu::dismissAllActiveMenus();
    flushMessages();
    EXPECT_EQ (lab().getUndoIndex(), index);
    live (lab()).tracks[0].inserts[0].kind = "vintage";
    host().removeEffect (reverb);
    EXPECT_EQ (lab().getStatusText(), "Removed Effect. Ctrl+Z brings it back with its settings.");
}

TEST_F (LabWorkspaceChannels, selectionInspectorMetersAndTheFloatingWindowsStateFollowTheWorkspace)
{
    const auto& project = lab().getProject();
    EXPECT_EQ (&host().project(), &project);
    const auto silent = host().meterFor (track (0));
    ASSERT_TRUE (silent.has_value()) << "every track has a mixer strip";
    EXPECT_EQ (*silent, LabMixerHost::MeterLevels (-120.0f, -120.0f));
    EXPECT_FALSE (host().meterFor ("no such track").has_value());

    // Selection: not an edit; the selected track falls back to the first selected clip's track.
    const auto hit = track (0), pad = track (1);
    const auto index = lab().getUndoIndex();
    lab().selectClip (project.tracks[1].clips[0].clipId);
    EXPECT_EQ (lab().getSelectedTrackId(), pad);
    EXPECT_EQ (lab().getTimeline().getSelectedTrackId(), pad);
    lab().selectTrack (hit);
    EXPECT_EQ (lab().getSelectedTrackId(), hit);
    host().selectChannel (pad);
    EXPECT_EQ (lab().getSelectedTrackId(), pad);
    live (lab()).removeTrack (pad);
    live (lab()).uiState.selectedClipIds = {project.tracks[0].clips[0].clipId};
    lab().selectTrack ("gone");
    EXPECT_EQ (lab().getSelectedTrackId(), hit);
    lab().selectClip ({});
    EXPECT_TRUE (project.uiState.selectedClipIds.isEmpty());
    EXPECT_EQ (lab().getSelectedTrackId(), "") << "the last selected track is gone";
    EXPECT_EQ (lab().getUndoIndex(), index);

    // The INSPECTOR toggle.
    auto* toggle = findButton (lab(), "INSPECTOR");
    ASSERT_NE (toggle, nullptr);
    EXPECT_EQ (toggle->getComponentID(), "mode");
    toggle->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return lab().isInspectorVisible(); }));
    EXPECT_TRUE (toggle->getToggleState());
    EXPECT_TRUE (lab().getInspector().isVisible());
    EXPECT_EQ (lab().getStatusText(),
               "Channel Inspector: the selected track's channel. I hides it; E opens Channel Settings.");
    toggle->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return !lab().isInspectorVisible(); }));
    EXPECT_EQ (lab().getStatusText(), "");

    // The floating windows stay on top exactly while this program is in front.
    host().openChannelSettings (masterChannelId, {});
    host().addEffect (masterChannelId, "chorus");
    // The display may hand the focus elsewhere meanwhile: the windows follow within a tick or two.
    auto* effectWindow = lab().findEffectWindow (project.masterInserts[0].instanceId);
    ASSERT_NE (effectWindow, nullptr);
    EXPECT_TRUE (pumpUntil (
        [&]
        {
            const auto inFront = juce::Process::isForegroundProcess();
            return lab().getChannelWindow()->isKeptAbove() == inFront && effectWindow->isKeptAbove() == inFront;
        }));
}
