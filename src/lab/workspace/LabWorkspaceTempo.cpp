// The LAB's tempo commands: the project tempo and time-signature boxes, follow tempo and the sound's own tempo,
// fit to bars, the timeline's stretch and reversing clips. Each changes the project by one operation and one
// recorded commit; the processed audio they need is rendered afterwards in the background.
#include "lab/workspace/LabWorkspace.h"

#include "lab/model/PitchTimeEntry.h"
#include "lab/model/TempoEdit.h"
#include "lab/model/TempoEditBpmFromName.h"
#include "lab/workspace/BpmText.h"
#include "lab/workspace/LabViewSettings.h"
#include "lab/workspace/TimeFormats.h"
#include "lab/workspace/menus/ClipMenu.h"
#include "lab/workspace/menus/FitToBarsMenu.h"
#include "lab/workspace/pitchtime/PitchTimePanelText.h"

namespace tonekiln::lab
{
namespace
{
// Gives 4/4 for a project without a time signature, so typing 4/4 there counts as no change of
// meter.
std::pair<int, int> meterOf (const Project& project)
{
    return project.hasTimeSignature ? std::pair (project.numerator, project.denominator) : std::pair (4, 4);
}
} // namespace

// Finishes an edit the caller has already made on the project, typically inside the argument list.
// The error is taken by reference, so it holds the operation's message by the time this body reads
// it. A false result means nothing was committed and the caller must stop; a caller that goes on
// sets its own status text.
bool LabWorkspace::commitLengthEdit (bool succeeded, const juce::String& error)
{
    if (!succeeded)
    {
        setStatus (error, true);
        updateControls();
        return false;
    }
    syncPitchTimePanel (true);
    commitEdit (true);
    return true;
}

void LabWorkspace::applyTempoFromBoxes()
{
    const auto tempoText = tempoBox.getText().trim();
    const auto meterText = timeSignatureBox.getText().trim();

    std::optional<double> tempo;
    // An empty box or text starting with "not" in any case, such as "Not set", leaves the tempo
    // without a value, which clears it. Other text must begin with a positive number: "128.000
    // BPM" gives 128, while "abc" or "0" is refused here.
    if (tempoText.isNotEmpty() && !tempoText.startsWithIgnoreCase ("not"))
    {
        tempo = leadingNumber (tempoText);
        if (!(tempo.value_or (0.0) > 0.0))
        {
            setStatus ("Type a tempo from 10 to 400 BPM, or choose Not set.", true);
            updateControls();
            return;
        }
    }
    // Text without a slash keeps the present meter. With one, "3/4" gives 3 and 4; a part that is
    // no number becomes 0 and is left for setProjectTempo to judge.
    auto [numerator, denominator] = meterOf (project);
    if (meterText.containsChar ('/'))
    {
        numerator = meterText.upToFirstOccurrenceOf ("/", false, false).trim().getIntValue();
        denominator = meterText.fromFirstOccurrenceOf ("/", false, false).trim().getIntValue();
    }

    const auto hadTempo = project.tempoBpm.has_value();
    // The operation runs on a copy, so a refused tempo or meter leaves the project as it was, and
    // the old values stay at hand for the comparison below.
    auto changed = project;
    juce::String error;
    if (!setProjectTempo (changed, tempo, numerator, denominator, error))
    {
        setStatus (error, true);
        updateControls();
        return;
    }
    // Confirming the boxes without a real change makes no commit. The controls are still
    // refreshed, since the typed text may be written differently from the stored value.
    if (changed.tempoBpm == project.tempoBpm && std::pair (numerator, denominator) == meterOf (project))
    {
        updateControls();
        return;
    }

    // Counts the clips that follow the tempo, for the status text alone.
    int following = 0;
    for (const auto& track : project.tracks)
        for (const auto& clip : track.clips)
            if (const auto settings = pitchTimeSettingsOf (clip); settings.has_value() && settings->followTempo)
                ++following;
    project = std::move (changed);
    // Going from no tempo to a tempo turns on the bars ruler; a change from 120 to 128 leaves the
    // chosen ruler alone. It is stored before the commit, so the commit already sees it.
    if (!hadTempo && project.tempoBpm.has_value())
        storeRulerMode (project.uiState, true);
    commitEdit (true);

    if (!project.tempoBpm.has_value())
    {
        setStatus ("Tempo cleared: time ruler and time-based snapping. No audio moved.", false);
        return;
    }
    auto text = "Tempo " + formatBpm (*project.tempoBpm) + " BPM  " + juce::String (numerator) + "/" +
                juce::String (denominator) + ": the ruler and grid follow. ";
    if (following == 0)
        text << "No audio moved or stretched.";
    else
        text << juce::String (following) << (following == 1 ? " clip follows" : " clips follow")
             << " the tempo (bar position and musical length kept); other audio did not move.";
    setStatus (text, false);
}

// Goes through the boxes so that values set from code meet the same checks as typed ones. The text
// must stay readable by applyTempoFromBoxes: 128 is written as "128.000 BPM" and no value as "Not
// set". The tempo is therefore rounded to three decimals. Both boxes are filled silently, and the
// one call at the end applies them together.
void LabWorkspace::enterTempoAndMeter (std::optional<double> bpm, int numerator, int denominator)
{
    tempoBox.setText (bpm.has_value() ? juce::String (*bpm, 3) + " BPM" : juce::String ("Not set"),
                      juce::dontSendNotification);
    timeSignatureBox.setText (juce::String (numerator) + "/" + juce::String (denominator), juce::dontSendNotification);
    applyTempoFromBoxes();
}

void LabWorkspace::setFollowTempo (juce::String clipId, bool follow)
{
    const auto* clip = project.findClip (clipId);
    if (clip == nullptr)
        return;
    const auto stored = pitchTimeSettingsOf (*clip);
    std::optional<double> bpm;
    if (stored.has_value() && stored->sourceBpm > 0.0)
        bpm = stored->sourceBpm;
    juce::String origin;
    // A source tempo is looked for just when following is turned on and none is stored. The typed
    // text belongs to the clip shown in the pitch and time panel, so it counts for that clip
    // alone; a failed attempt leaves bpm empty and the next source is tried.
    if (follow && !bpm.has_value())
    {
        const auto* asset = project.findAsset (clip->assetSha256);
        if (clipId == pitchTime.getClipId() && (bpm = typedSourceTempo()).has_value())
            origin = "typed";
        else if (asset != nullptr && (bpm = parseBpmFromName (asset->sourceName)).has_value())
            origin = "from its name";
        else if (project.tempoBpm.has_value())
        {
            bpm = *project.tempoBpm / project.stretchRatioOf (*clip);
            origin = "assumed from its current length; type the real one if you know it";
        }
    }

    juce::String error;
    if (!commitLengthEdit (project.setClipFollowTempo (clipId, bpm, follow, error), error))
        return;
    if (!follow)
    {
        setStatus ("Follow tempo off: the clip keeps its current length.", false);
        return;
    }
    // The clip is looked up again because the edit and commit may have changed the project since
    // the first lookup, and the percentage must come from the new state.
    const auto* followed = project.findClip (clipId);
    setStatus ("Follows the tempo: source " + juce::String (bpm.value_or (0.0), 2) + " BPM" +
                   (origin.isNotEmpty() ? " (" + origin + ")" : juce::String()) + ", now " +
                   juce::String (project.stretchRatioOf (*followed) * 100.0, 1) + " %, pitch kept.",
               false);
}

// Empty text, text without a leading number, zero and negative numbers all count as no source
// tempo.
std::optional<double> LabWorkspace::typedSourceTempo() const
{
    const auto typed = leadingNumber (pitchTime.getSourceTempoText());
    if (typed.has_value() && *typed > 0.0)
        return typed;
    return std::nullopt;
}

void LabWorkspace::onSourceTempoChanged()
{
    const auto* clip = selectedClip();
    // While the panel is being filled from the project its controls change too; without this check
    // that would come back as an edit by the user.
    if (pitchTime.isSyncingControls() || clip == nullptr)
        return;
    const auto clipId = clip->clipId;
    const auto typed = typedSourceTempo();
    const auto stored = pitchTimeSettingsOf (*clip);
    const auto storedBpm = stored.has_value() ? stored->sourceBpm : 0.0;
    // With 120 stored, typing 120 again does nothing, and emptying the box clears it. With nothing
    // stored and nothing typed, the next test returns before any commit.
    const auto changes = !stored.has_value() || !typed.has_value() || storedBpm != *typed;
    if (!changes || !(typed.has_value() || storedBpm > 0.0))
        return;

    // Clearing the source tempo also turns following off, as there is no tempo left to follow
    // from.
    const auto follow = typed.has_value() && stored.has_value() && stored->followTempo;
    juce::String error;
    if (!commitLengthEdit (project.setClipFollowTempo (clipId, typed, follow, error), error))
        return;
    if (!typed.has_value())
        setStatus ("Source tempo cleared.", false);
    else
        setStatus ("Source tempo " + juce::String (*typed, 2) + " BPM" +
                       (follow ? ": the clip follows the project tempo from it."
                               : ". Turn on Follow tempo to match the project tempo."),
                   false);
}

void LabWorkspace::showFitToBarsMenu (const juce::String& clipId, juce::Rectangle<int> screenArea)
{
    const auto* clip = project.findClip (clipId);
    if (clip == nullptr)
        return;
    auto menu = toPopupMenu (fitMenuItems (project, *clip));
    menu.setLookAndFeel (&getLookAndFeel());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (screenArea),
                        [safe = juce::Component::SafePointer<LabWorkspace> (this), clipId] (int result)
                        {
                            // The menu answers later, when the workspace may be gone, hence the
                            // weak pointer. Result 0 means dismissed; item ids start at 1 and
                            // choices at 0, so result 3 is choice 2.
                            if (safe != nullptr && result > 0)
                                safe->fitClipToBars (clipId, result - 1);
                        });
}

void LabWorkspace::fitClipToBars (juce::String clipId, int choice)
{
    const auto* clip = project.findClip (clipId);
    if (clip == nullptr)
        return;
    // The bar count is worked out from the project as it is now, not as it was when the menu
    // opened. A choice that gives no positive count is ignored.
    const auto bars = fitBarsForChoice (project, *clip, choice);
    if (!bars.has_value() || !(*bars > 0.0))
        return;
    juce::String error;
    if (!project.fitClipToBars (clipId, *bars, error))
    {
        setStatus (error, true);
        return;
    }
    syncPitchTimePanel (true);
    commitEdit (true);
    setStatus (fitToBarsStatus (project, *project.findClip (clipId), *bars), false);
}

void LabWorkspace::stretchClip (juce::String clipId, juce::int64 newLength)
{
    juce::String error;
    if (!commitLengthEdit (project.setClipLength (clipId, newLength, error), error))
        return;
    // Read after the edit, so the percentage is the clip's new one: a ratio of 1.25 shows as 125.0
    // %. The length is in frames at the project rate, 96000 at 48000 Hz being two seconds.
    const auto* clip = project.findClip (clipId);
    setStatus ("Stretched to " + juce::String (project.stretchRatioOf (*clip) * 100.0, 1) + " % (" +
                   formatTime (newLength, project.projectSampleRate) +
                   "), pitch kept. Rendering in the background; Ctrl+Z undoes.",
               false);
}

void LabWorkspace::reverseSelectedClips()
{
    const auto selection = project.uiState.selectedClipIds;
    if (selection.isEmpty())
        return;
    // A mixed selection is reversed as a whole; it turns forward again just when all its clips are
    // already reversed.
    const auto reverse = !allSelectedReversed (project);
    // The clips are changed in a copy, so if one is refused, those before it are dropped too and
    // the project stays untouched. Success gives one commit for the whole selection.
    auto changed = project;
    for (const auto& id : selection)
    {
        juce::String error;
        if (!changed.setClipReverse (id, reverse, error))
        {
            setStatus (error, true);
            return;
        }
    }
    project = std::move (changed);
    commitEdit (true);
    setStatus ((reverse ? "Reversed " : "Forward again: ") + juce::String (selection.size()) +
                   " clip(s). The source audio is not changed.",
               false);
}
} // namespace tonekiln::lab
