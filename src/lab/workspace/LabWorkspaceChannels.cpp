// What the channel views ask of the workspace: the record of stored functions they call, and behind
// it the channel edits (gain, pan, mute and solo, channel EQ, insert effects and their parameters),
// Channel Settings and the effect browser, and the insert menu.
#include "lab/workspace/LabWorkspace.h"

#include "lab/effects/catalogue/EffectCatalogue.h"
#include "lab/mixer/logic/ChannelDisplayName.h"
#include "lab/mixer/logic/GainText.h"
#include "lab/mixer/logic/InsertMenu.h"
#include "lab/mixer/logic/TextMarks.h"
#include "lab/workspace/menus/LabMenuItem.h"

namespace tonekiln::lab
{
namespace
{
// A kind the catalogue doesn't list falls back to the caller's word, so a status line still reads
// as a sentence: the add message passes "effect" for mid-sentence use, the remove message passes
// "Effect".
juce::String effectLabel (const juce::String& kind, const char* unknown)
{
    const auto* spec = findEffectSpec (kind);
    return spec != nullptr ? juce::String (spec->label) : juce::String (unknown);
}

// The item ids pass through unchanged, because showInsertMenu hands the chosen id back to
// insertMenuAction to find out what was picked.
LabMenu toLabMenu (const InsertMenu& menu)
{
    LabMenu items{LabMenuItem::sectionHeader (menu.header)};
    for (const auto& item : menu.items)
    {
        if (item.separatorBefore)
            items.push_back (LabMenuItem::separatorLine());
        items.push_back (LabMenuItem::command (item.id, item.text, item.enabled));
    }
    return items;
}
} // namespace

// Fills the callback record with lambdas that capture this, then adds the overlay views hidden.
// The views and the workspace's own code both call through this record, so a menu pick and a
// button press take the same path.
void LabWorkspace::wireChannelCallbacks()
{
    auto& c = channelCallbacks;
    // The explicit return type is needed: a deduced one would drop the reference and return a copy
    // of the project.
    c.project = [this]() -> const Project& { return project; };
    c.takeEffectMeters = [this] (const juce::String& insertId) { return liveStaging.takeMeters (insertId); };
    // The displayed levels live in the mixer view's strips; a channel without a strip has none.
    c.meterFor = [this] (const juce::String& channelId) { return mixerView.meterFor (channelId); };
    c.addEffect = [this] (const juce::String& channelId, const juce::String& kind)
    { addEffectToChannel (channelId, kind); };
    c.removeEffect = [this] (const juce::String& insertId) { removeEffect (insertId); };
    c.moveEffect = [this] (const juce::String& insertId, int newIndex)
    {
        juce::String error;
        commitOrWarn (project.moveEffect (insertId, newIndex, error), error);
    };
    c.setEffectBypass = [this] (const juce::String& insertId, bool bypass)
    {
        juce::String error;
        commitOrWarn (project.setEffectBypass (insertId, bypass, error), error);
    };
    c.effectParameterChanged = [this] (const juce::String& insertId, const juce::String& key, double value, bool final)
    { onEffectParameterChanged (insertId, key, value, final); };
    c.channelEqChanged = [this] (const juce::String& channelId, const ChannelEq& eq, bool final)
    { onChannelEqChanged (channelId, eq, final); };
    c.gainChanged = [this] (const juce::String& channelId, double db, bool final)
    { setChannelGain (channelId, db, final); };
    c.panChanged = [this] (const juce::String& trackId, double pan, bool final) { setTrackPan (trackId, pan, final); };
    c.toggleMuteSolo = [this] (const juce::String& trackId, bool solo) { toggleMuteSolo (trackId, solo); };
    c.openChannelSettings = [this] (const juce::String& channelId, const juce::String& insertId)
    { openChannel (channelId, insertId); };
    c.openEffectBrowser = [this] (const juce::String& channelId) { openEffectBrowser (channelId); };
    c.openEffect = [this] (const juce::String& insertId) { openEffectWindow (insertId); };
    c.selectChannel = [this] (const juce::String& trackId) { selectChannel (trackId); };
    c.showInsertMenu = [this] (const juce::String& insertId, juce::Point<int> at) { showInsertMenu (insertId, at); };

    // One click closes one layer: the effect browser if it is visible, otherwise Channel Settings.
    shade.onClick = [this]
    {
        if (fxBrowser.isVisible())
            closeFxBrowser();
        else
            closeChannelSettings();
    };
    timeline.onOpenChannel = [this] (const juce::String& channelId) { openChannelSettingsFor (channelId); };

    // Later children are drawn in front, so this order puts the shade over the inspector and the
    // browser over the shade.
    addChildComponent (inspector);
    addChildComponent (shade);
    addChildComponent (fxBrowser);
    wireChannelViews();

    inspectorButton.setComponentID ("mode");
    inspectorButton.setWantsKeyboardFocus (false);
    inspectorButton.setTooltip ("Channel Inspector (I): the selected track's level, EQ, inserts and pan beside the "
                                "timeline");
    inspectorButton.onClick = [this] { setInspectorVisible (!inspectorVisible); };
    addAndMakeVisible (inspectorButton);
}

// Shared ending for edits that report an error text. Callers pass the edit itself as the first
// argument and the string it fills as the second; that works because error is a reference, read
// only after the edit has run. The result is passed on so that callers can add a message or stop.
bool LabWorkspace::commitOrWarn (bool succeeded, const juce::String& error)
{
    if (succeeded)
        commitEdit (true);
    else
        setStatus (error, true);
    return succeeded;
}

void LabWorkspace::addEffectToChannel (const juce::String& channelId, const juce::String& kind)
{
    juce::String error, insertId;
    if (!commitOrWarn (project.addEffect (channelId, kind, -1, &insertId, error), error))
        return;
    // Set after commitOrWarn has committed the edit, and before the window opens for the insertId
    // that project.addEffect filled in.
    setStatus ("Added " + effectLabel (kind, "effect") + " to " + channelDisplayName (project, channelId, true) +
                   ". Ctrl+Z takes it out again.",
               false);
    openEffectWindow (insertId);
}

void LabWorkspace::removeEffect (const juce::String& insertId)
{
    const auto* instance = project.locateEffect (insertId);
    if (instance == nullptr)
        return;
    // Copied out before the removal, since instance points at the effect that is about to be taken
    // out of the project.
    const auto label = effectLabel (instance->kind, "Effect");
    juce::String error;
    if (commitOrWarn (project.removeEffect (insertId, error), error))
        setStatus ("Removed " + label + ". Ctrl+Z brings it back with its settings.", false);
}

// Each step of a drag writes the value to the project, but only the final one commits. Earlier
// steps are staged for the sound and refresh just the views that show the parameter. A refused
// value shows its error and neither commits nor stages.
void LabWorkspace::onEffectParameterChanged (const juce::String& insertId, const juce::String& key, double value,
                                             bool final)
{
    juce::String error;
    if (!project.setEffectParameter (insertId, key, value, error))
    {
        setStatus (error, true);
        return;
    }
    if (final)
    {
        commitEdit (true);
        return;
    }
    stageLiveEdit (LiveTarget::effect, insertId);
    if (channelSettings.isShowing())
        channelSettings.getEq().refresh();
    syncEffectWindows();
}

// Stores the new EQ, then chooses between a commit and a live edit. With final false, a moved band
// whose on flag stays the same is staged, while a flipped on flag calls commitEdit (false). An id
// with no channel EQ is ignored.
void LabWorkspace::onChannelEqChanged (const juce::String& channelId, const ChannelEq& eq, bool final)
{
    const auto* current = project.channelEqOf (channelId);
    if (current == nullptr)
        return;
    // Read before setChannelEq, because current points at the project's stored EQ, which that call
    // may overwrite. The later comparison looks the EQ up again for the same reason.
    const auto wasOn = current->on;
    juce::String error;
    if (!project.setChannelEq (channelId, eq, error))
    {
        setStatus (error, true);
        return;
    }

    // Switching the EQ on or off changes the signal path, so it always rebuilds the mix.
    if (final || project.channelEqOf (channelId)->on != wasOn)
        commitEdit (final);
    else
        stageLiveEdit (LiveTarget::channelEq, channelId);
}

// Takes tracks and the master alike. When the project returns false nothing is staged, committed
// or reported.
void LabWorkspace::setChannelGain (const juce::String& channelId, double db, bool final)
{
    if (!project.setChannelGain (channelId, db))
        return;
    if (!final)
    {
        stageLiveEdit (LiveTarget::channelMix, channelId);
        return;
    }
    commitEdit (true);
    // The text is built from the gain held in the project, not from the db argument, so it shows
    // what was actually stored.
    if (channelId == masterChannelId)
        setStatus (masterGainStatusText (project.masterGainDb), false);
}

void LabWorkspace::setTrackPan (const juce::String& trackId, double pan, bool final)
{
    if (!project.setTrackPan (trackId, pan))
        return;
    if (final)
        commitEdit (true);
    else
        stageLiveEdit (LiveTarget::channelMix, trackId);
}

// Makes an uncommitted edit audible. If liveStaging can't take the change, a whole mix snapshot is
// pushed instead. Only channelMix edits redraw here; the effect path refreshes its own views after
// this returns.
void LabWorkspace::stageLiveEdit (LiveTarget target, const juce::String& id)
{
    if (!liveStaging.stage (project, target, id))
        pushMixSnapshot();
    if (target == LiveTarget::channelMix)
        showChannelValues (id);
}

// Updates just the places that show this channel's gain and pan, so a drag doesn't refresh the
// whole workspace at each step. The inspector follows only if the channel is the selected one, and
// Channel Settings only if it is open on it.
void LabWorkspace::showChannelValues (const juce::String& channelId)
{
    const auto selected = getSelectedTrackId();
    mixerView.showChannel (project, channelId, selected);
    if (inspector.isVisible() && channelId == selected)
        inspector.getContent().setTrack (selected);
    if (channelSettings.isShowing() && channelSettings.getChannelId() == channelId)
        channelSettings.refresh();
    // A channel with no timeline lane gives a negative index and has no slider to repaint.
    if (const auto lane = project.trackIndex (channelId); lane >= 0)
    {
        const auto header = timeline.view.trackHeader (lane);
        // Repaints the slider with an 8 pixel margin at each end and 8 above and below its line. A
        // slider at left 100, y 40, width 60 repaints x 92 to 168 and y 32 to 48. Rounding outward
        // keeps fractional edges inside the area.
        timeline.repaint (juce::Rectangle<float> (header.gainSliderLeft - 8.0f, header.gainSliderY - 8.0f,
                                                  header.gainSliderWidth + 16.0f, 16.0f)
                              .getSmallestIntegerContainer());
    }
}

// The new state is the opposite of what the track holds now, so callers say only which of the two
// switches to flip.
void LabWorkspace::toggleMuteSolo (const juce::String& trackId, bool solo)
{
    const auto* track = project.findTrack (trackId);
    if (track == nullptr)
        return;
    if (solo ? project.setTrackSolo (trackId, !track->solo) : project.setTrackMute (trackId, !track->mute))
        commitEdit (true);
}

void LabWorkspace::selectChannel (const juce::String& trackId)
{
    if (project.findTrack (trackId) == nullptr)
        return;
    lastSelectedTrackId = trackId;
    updateControls();
}

// Selects the track, shows its settings page and, if insertId names an effect, opens that effect's
// window last so that it comes up after Channel Settings. The master is shown without changing the
// track selection.
void LabWorkspace::openChannel (const juce::String& channelId, const juce::String& insertId)
{
    if (channelId != masterChannelId && project.findTrack (channelId) != nullptr)
    {
        lastSelectedTrackId = channelId;
        updateControls();
    }
    if (fxBrowser.isVisible())
        closeFxBrowser();

    // Must come before the lines below, which use channelWindow without a null check.
    openChannelSettings();
    channelSettings.setChannel (channelId);
    channelSettings.refresh();
    shownChannelId = channelSettings.getChannelId();
    channelSettings.setVisible (true);
    channelSettings.toFront (true);
    channelSettings.startMeters();
    updateChannelWindowTitle();
    channelWindow->bringToFront();
    focusKeeper.keep (channelSettings);

    if (project.locateEffect (insertId) != nullptr)
        openEffectWindow (insertId);
}

// Ids without an insert list are ignored. The rest go through the callback record and so reach
// openChannel, as requests from the channel views do.
void LabWorkspace::openChannelSettingsFor (const juce::String& channelId)
{
    if (project.insertsOf (channelId) != nullptr)
        channelCallbacks.openChannelSettings (channelId, {});
}

// The one browser component has two homes: inside Channel Settings when that window is showing,
// otherwise over the workspace with the shade behind it and the effect windows set aside.
// closeFxBrowser tells the two apart by the browser's parent.
void LabWorkspace::openEffectBrowser (const juce::String& channelId)
{
    fxBrowserChannel = channelId;
    const auto insideChannelSettings = channelWindow != nullptr && channelWindow->isShowing();
    if (insideChannelSettings)
    {
        // Adding the browser here also removes it from its previous parent. Placement follows,
        // since placeFxBrowser measures the current parent.
        channelSettings.addChildComponent (fxBrowser);
        placeFxBrowser();
        // Effect windows opened later stand above Channel Settings.
        channelWindow->bringToFront();
    }
    else
    {
        // Remembered only on the first opening. If the browser is already up, focus may be in its
        // own search field, which is no place to return to.
        if (!fxBrowser.isVisible())
            focusBeforeFxBrowser = juce::Component::getCurrentlyFocusedComponent();
        setEffectWindowsAside (true);
        addChildComponent (fxBrowser);
        shade.setVisible (true);
        resized();
        shade.toFront (false);
        getTopLevelComponent()->toFront (true);
    }
    const auto heading = "ADD EFFECT" + dotSeparator() + channelDisplayName (project, channelId, true);
    fxBrowser.setTitle (heading);
    fxBrowser.open (heading);
    focusKeeper.keep (fxBrowser.searchField());
}

void LabWorkspace::placeFxBrowser()
{
    const auto* owner = fxBrowser.getParentComponent();
    if (owner == nullptr)
        return;
    fxBrowser.setBounds (LabFxBrowser::boundsIn (owner->getLocalBounds()));
}

void LabWorkspace::closeFxBrowser()
{
    // Worked out before hiding, because the test depends on the browser still being visible.
    // Closing an already hidden browser therefore leaves the effect windows and the saved focus
    // alone.
    const auto wasOverLab = fxBrowser.isVisible() && fxBrowser.getParentComponent() == this;
    fxBrowser.setVisible (false);
    shade.setVisible (false);
    if (wasOverLab)
    {
        setEffectWindowsAside (false);
        // The remembered component may have been deleted or hidden in the meantime; then the
        // top-level window is brought forward instead.
        if (auto* previous = focusBeforeFxBrowser.get(); previous != nullptr && previous->isShowing())
            focusKeeper.keep (*previous);
        else
            getTopLevelComponent()->toFront (true);
        focusBeforeFxBrowser = nullptr;
    }
    // Runs last, so a showing Channel Settings window gets the focus even over the remembered
    // component.
    if (channelWindow != nullptr && channelWindow->isShowing())
        focusKeeper.keep (channelSettings);
}

void LabWorkspace::pickFromFxBrowser (const juce::String& kind)
{
    const auto channelId = fxBrowserChannel;
    // Closing comes first, so the effect windows are back and focus is settled before addEffect
    // opens the new effect's window.
    closeFxBrowser();
    channelCallbacks.addEffect (channelId, kind);
}

void LabWorkspace::showInsertMenu (const juce::String& insertId, juce::Point<int> screenPosition)
{
    juce::String channelId;
    int index = -1;
    const auto* instance = project.locateEffect (insertId, &channelId, &index);
    if (instance == nullptr)
        return;
    const auto chainLength = (int) project.insertsOf (channelId)->size();

    auto menu = toPopupMenu (toLabMenu (insertMenuFor (*instance, index, chainLength)));
    menu.setLookAndFeel (&getLookAndFeel());
    // The menu returns at once and its answer comes later, so the lambda holds copies of the id,
    // index and bypass state instead of the instance pointer, and a SafePointer in case the
    // workspace is gone by then. The 1 by 1 target area anchors the menu at the given screen
    // point.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({screenPosition.x, screenPosition.y, 1, 1}),
                        [safe = juce::Component::SafePointer<LabWorkspace> (this), insertId, index,
                         wasBypassed = instance->bypass] (int result)
                        {
                            // Bypass is judged by the state the menu was opened with, so the
                            // action matches the text the user saw. A result that maps to no
                            // action ends here.
                            const auto action = insertMenuAction (result, index, wasBypassed);
                            if (safe == nullptr || !action)
                                return;
                            const auto& c = safe->channelCallbacks;
                            switch (action->kind)
                            {
                                case InsertMenuAction::open:
                                    c.openEffect (insertId);
                                    break;
                                case InsertMenuAction::setBypass:
                                    c.setEffectBypass (insertId, action->bypass);
                                    break;
                                case InsertMenuAction::move:
                                    c.moveEffect (insertId, action->newIndex);
                                    break;
                                case InsertMenuAction::remove:
                                    c.removeEffect (insertId);
                                    break;
                            }
                        });
}
} // namespace tonekiln::lab
